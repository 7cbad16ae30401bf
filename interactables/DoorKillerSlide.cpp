/*
 * Opens and closes a door by tweening its scale, for the killer through the door event and for the
 * player through two ops. DoorOpen and OpenClose set isBusy to mark the door open, and
 * openByPlayer records who did it; Update closes by distance only a door the player did not open.
 * OpenCloseManually stays outside this state and shuts the door on a timer.
 */
#include "interactables/DoorKillerSlide.h"

#include "core/hub/Message.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"

namespace OrsolinClone {

NH_REGISTER(DoorKillerSlide, "DoorKillerSlide")
    .Field("killer", &DoorKillerSlide::killer)
    .Field("distAutoClose", &DoorKillerSlide::distAutoClose)
    .Field("doorOpenScale", &DoorKillerSlide::doorOpenScale)
    .Field("doorOpenAudio", &DoorKillerSlide::doorOpenAudio)
    .Field("isBusy", &DoorKillerSlide::isBusy)
    .Field("openByPlayer", &DoorKillerSlide::openByPlayer)
    .Op("OpenClose", &DoorKillerSlide::OpenClose)
    .Op("OpenCloseManually", &DoorKillerSlide::OpenCloseManually);

void DoorKillerSlide::OnEnable() {
    // Keeps the subscription single, so the one Remove in OnDisable undoes it.
    if (listening_) return;
    listening_ = true;
    Message::DoorOpenEvent.Add(this, &DoorKillerSlide::DoorOpen);
}

void DoorKillerSlide::OnDisable() {
    if (!listening_) return;
    listening_ = false;
    Message::DoorOpenEvent.Remove(this, &DoorKillerSlide::DoorOpen);
}

void DoorKillerSlide::Start() {
    if (!killer) killer = nh::GameObject::FindWithTag("Enemy");
    if (!doorOpenAudio) doorOpenAudio = gameObject().GetComponentInChildren<nh::AudioSource>(true);
}

void DoorKillerSlide::Update() {
    if (!isBusy || openByPlayer) return;
    // A scene without a killer has nobody to walk away from the door: it stays as it is.
    nh::GameObject* walker = killer.Get();
    if (!walker) return;
    // Measured from the door's own origin: with the default of 2, a killer 2.0 away leaves it open
    // and one 2.1 away closes it.
    if ((walker->transform().position() - transform().position()).magnitude() > distAutoClose) Close();
}

void DoorKillerSlide::PlaySound() {
    if (nh::AudioSource* audio = doorOpenAudio.Get()) audio->Play();
}

void DoorKillerSlide::ScaleTo(nh::Vector3 scale, float seconds) {
    // A new motion replaces the one under way rather than fighting it over the scale.
    nh::Tweens::KillTarget(transform());
    nh::TweenScale(transform(), scale, seconds);
}

void DoorKillerSlide::DoorOpen(nh::Transform* const& doorHit, const nh::Vector3&, const float&) {
    // Listening doors all get the event, so each picks out its own transform. The isBusy test
    // drops the repeats a probing agent sends each frame, which would restart the sound and the
    // tween.
    if (doorHit != &transform() || isBusy) return;
    isBusy = true;
    PlaySound();
    ScaleTo(doorOpenScale, KillerOpenSeconds);
}

void DoorKillerSlide::Close() {
    // Cleared as the motion starts, not when it ends, so the killer can open the door again while
    // it is still closing.
    isBusy = false;
    openByPlayer = false;
    PlaySound();
    ScaleTo(nh::Vector3::one(), MoveSeconds);
}

void DoorKillerSlide::OpenClose() {
    // Asks only whether the door is open, so the player can also close one the killer opened.
    if (isBusy) {
        Close();
        return;
    }
    isBusy = true;
    openByPlayer = true;
    PlaySound();
    ScaleTo(doorOpenScale, MoveSeconds);
}

// Leaves both flags alone. The door is fully open after 1 s, starts back 2 s after the call and is
// shut at 3 s.
void DoorKillerSlide::OpenCloseManually() {
    PlaySound();
    ScaleTo(doorOpenScale, MoveSeconds);
    nh::Ref<DoorKillerSlide> self(this);
    nh::Scheduler::CallDelayed(ManualOpenSeconds, [self] {
        if (DoorKillerSlide* door = self.Get()) door->ScaleTo(nh::Vector3::one(), MoveSeconds);
    });
}

} // namespace OrsolinClone
