/*
 * Answers the door event for its own transform by unlocking the door if needed and pushing its
 * body with an impulse. The parts it works on are gathered once, by Start or by the first event.
 * With LockAgain set, an unlock also starts a chain of a delayed call, a turn back to the start
 * rotation and the lock at the end of that turn.
 */
#include "interactables/DoorOpenByKiller.h"

#include "core/hub/Message.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "interactables/InteractableSeams.h"
#include "interactables/MoveInteractable.h"

namespace OrsolinClone {

NH_REGISTER(DoorOpenByKiller, "DoorOpenByKiller")
    .Field("LockAgain", &DoorOpenByKiller::LockAgain)
    .Op("ChangeLockBehavior", &DoorOpenByKiller::ChangeLockBehavior);

void DoorOpenByKiller::OnEnable() {
    if (listening_) return;
    listening_ = true;
    Message::DoorOpenEvent.Add(this, &DoorOpenByKiller::DoorOpen);
}

void DoorOpenByKiller::OnDisable() {
    if (!listening_) return;
    listening_ = false;
    Message::DoorOpenEvent.Remove(this, &DoorOpenByKiller::DoorOpen);
}

void DoorOpenByKiller::Start() { TakeParts(); }

void DoorOpenByKiller::TakeParts() {
    // The guard protects initalRotation above all: a second pass after the door had swung would
    // record the swung angle as the one to return to.
    if (started_) return;
    started_ = true;
    door = &transform();
    rigidbody = GetComponent<nh::Rigidbody>();
    moveInteractable = GetComponent<MoveInteractable>();
    initalRotation = transform().rotation();
    physicsAudioMoving = GetComponent<MovableScrapeSound>();
}

void DoorOpenByKiller::DoorOpen(nh::Transform* const& doorHit, const nh::Vector3& direction, const float& force) {
    if (doorHit != &transform()) return;
    TakeParts(); // an event may come before this component's first frame
    if (MovableScrapeSound* audio = physicsAudioMoving.Get()) audio->AlertRadiusZero();
    MoveInteractable* movable = moveInteractable.Get();
    // A door without a MoveInteractable counts as unlocked and is simply pushed. Once unlocked,
    // the door skips this block on the events of the following frames, so they push it without
    // repeating the sound or starting another relock timer.
    if (movable && !movable->CanMove()) {
        Message::DoorUnlockAudioEvent.Raise();
        movable->SetCanMove(true);
        if (LockAgain) {
            nh::Ref<DoorOpenByKiller> self(this);
            nh::Scheduler::CallDelayed(RelockDelay, [self] {
                // Looked up afresh here and again when the turn completes, since the door may be
                // gone by either time.
                DoorOpenByKiller* opener = self.Get();
                if (!opener) return;
                nh::Transform& own = opener->transform();
                // Stops a tween still running on the door, which would compete with the turn back.
                nh::Tweens::KillTarget(own);
                nh::TweenRotateQuaternion(own, opener->initalRotation, RelockTurnSeconds).OnComplete([self] {
                    if (DoorOpenByKiller* done = self.Get())
                        if (MoveInteractable* lock = done->moveInteractable.Get()) lock->SetCanMove(false);
                });
            });
        }
    }
    // A body turns about its object's origin, which for a door is the hinge: the push goes in at the middle
    // of the leaf (its colliders' centre), or it would only press on the hinge.
    if (nh::Rigidbody* body = rigidbody.Get()) {
        const nh::Collider* leaf = GetComponent<nh::Collider>();
        // Without a collider the push goes in at the body's position. A direction of (0, 0, 1)
        // with a force of 3 gives an impulse of (0, 0, 3).
        body->AddForceAtPosition(direction * force, leaf ? leaf->bounds().center : body->position(),
                                 nh::ForceMode::Impulse);
    }
}

} // namespace OrsolinClone
