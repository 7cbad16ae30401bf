#pragma once

#include <string>

#include "engine/base/Quaternion.h"
#include "engine/base/Vector3.h"
#include "engine/object/Ref.h"
#include "engine/physics/ContactListener.h"
#include "engine/reflect/SceneEvent.h"
#include "interactables/Interactable.h"

namespace nh {
class GameObject;
class Rigidbody;
} // namespace nh

class MovableScrapeSound;

namespace OrsolinClone {

// A door or piece of furniture the player swings or shoves while holding Action (the pulling itself is
// DragRigidbody's). It holds the lock (CanMove), the three prompts, the scrape sound's start when the
// player takes hold, and, for doors (own object on the door layer), the door-stop rule against blocker
// volumes: a swinging door freezes where it meets a blocker and is let go again once the player neither
// touches nor holds it.
//
// Rules callers rely on:
// - CanMove false: kinematic without gravity; true: dynamic with gravity. isMoveInteractable mirrors it.
// - Every enabled movable hears the Action release (Message.InteractionReleasePlayer), whichever object
//   was held: it goes back to its stationary prompt and its scrapes stop raising noise for the rest of
//   the scene (SendAlertNoise is cleared; nothing sets it again).
class MoveInteractable : public Interactable, public nh::ContactListener {
public:
    static constexpr int DoorLayer = 12;
    static constexpr int PlayerLayer = 13;
    static constexpr int DoorBlockerLayer = 14;
    static constexpr int PlayerDoorSphere = 30;
    static constexpr float DoorDrag = 3.0f;

    MoveInteractable() { InteractionDist = 2; }

    std::string stationaryStr;
    std::string movingStr = "Opening";
    std::string cantMoveStr = "Locked";
    std::string stationaryStrGUID, movingStrGUID, cantMoveStrGUID;
    nh::SceneEvent CantMoveEvent;
    nh::Ref<MovableScrapeSound> physicsAudioMoving;
    nh::Ref<nh::Rigidbody> rigidbody;
    bool playerCollide = false;
    nh::Ref<nh::GameObject> player;
    nh::Vector3 originalPos;
    bool moveLimit = false;
    nh::Quaternion moveLimitRot;
    nh::Quaternion originalRot;
    nh::Quaternion newRot;
    bool ismoving = false;
    bool canMove = true;
    bool freezeIfNotDragging = false;

    bool CanMove() const { return canMove; }
    void SetCanMove(bool value);
    void CanMoveToggle(bool value) { SetCanMove(value); }
    // True freezes the body (kinematic, no gravity), false frees it; the lock is left as it is.
    void SetDoorBlockCollide(bool blocked);
    void Setup();

    void Interact() override;
    void Release() override {}

    // The Action release, whichever object was held.
    void InteractionReleased();

    void OnTriggerEnter(nh::Collider& other) override;
    void OnTriggerStay(nh::Collider& other) override;
    void OnTriggerExit(nh::Collider& other) override;
    void OnCollisionStay(const nh::Collision& collision) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ReturnToHinge();
    void FreeUnlessLocked();
    bool OnDoorLayer() const;
    bool listening_ = false;
};

} // namespace OrsolinClone
