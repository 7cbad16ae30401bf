/*
 * Casts a sphere ahead of a walking agent and raises the door event for what it hits, leaving the
 * opening itself to the listeners. Start hands Probe to the scheduler, and Probe uses IsKiller to
 * decide which doors to leave alone. Separately, the component plays its own unlock sound whenever
 * the unlock event is raised while it is enabled.
 */
#include "interactables/DoorOpener.h"

#include "core/hub/Message.h"
#include "core/toolkit/TickUtil.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"
#include "interactables/DoorKillerSlide.h"
#include "interactables/MoveInteractable.h"

namespace OrsolinClone {

NH_REGISTER(DoorOpener, "DoorOpener")
    .Field("force", &DoorOpener::force)
    .Field("offset", &DoorOpener::offset)
    .Field("castDist", &DoorOpener::castDist)
    .Field("radius", &DoorOpener::radius)
    .Field("layerMask", &DoorOpener::layerMask)
    .Field("doorUnlockAudio", &DoorOpener::doorUnlockAudio)
    .Field("altTag", &DoorOpener::altTag);

void DoorOpener::OnEnable() {
    if (listening_) return;
    listening_ = true;
    Message::DoorUnlockAudioEvent.Add(this, &DoorOpener::PlayUnlockAudio);
}

void DoorOpener::OnDisable() {
    if (!listening_) return;
    listening_ = false;
    Message::DoorUnlockAudioEvent.Remove(this, &DoorOpener::PlayUnlockAudio);
}

void DoorOpener::Start() {
    nh::Scheduler::Run(TickUtil::Update([this] { Probe(); }, *this));
}

bool DoorOpener::IsKiller() const { return CompareTag("Enemy") || (!altTag.empty() && CompareTag(altTag)); }

void DoorOpener::Probe() {
    const nh::Transform& own = transform();
    nh::RaycastHit hit;
    // The offset is turned with the agent: (0, 1, 0) starts the sphere one unit along the agent's
    // own up axis.
    if (!nh::Physics::SphereCast(own.position() + own.TransformDirection(offset), radius, own.forward(), hit, castDist,
                                 layerMask))
        return;
    // The tests below look only at the object carrying the hit collider, so the door's components
    // must sit on that same object.
    nh::GameObject& doorObject = hit.collider->gameObject();
    // The killer skips both tests, which is how a locked door gets as far as DoorOpenByKiller and
    // is unlocked there.
    if (!IsKiller()) {
        if (doorObject.GetComponent<DoorKillerSlide>()) return;
        if (auto* movable = doorObject.GetComponent<MoveInteractable>(); movable && !movable->CanMove()) return;
    }
    // Raised on each probe that hits, so listeners must cope with repeats.
    Message::DoorOpenEvent.Raise(&hit.collider->transform(), own.forward(), force);
}

void DoorOpener::PlayUnlockAudio() {
    if (nh::AudioSource* audio = doorUnlockAudio.Get()) audio->Play();
}

} // namespace OrsolinClone
