/*
 * Runs a movable object's lock, prompt and door stop. Setup records the rest pose and applies the
 * lock to the body; Interact and InteractionReleased set and clear `ismoving`, which the trigger
 * callbacks read together with `playerCollide` and `moveLimit`. On the door layer, entering a
 * blocker stores the yaw reached, staying holds or frees the door near that yaw, and leaving ends
 * the limit. Setup must run before these callbacks, since they put the door back at the position
 * it recorded.
 */
#include "interactables/MoveInteractable.h"

#include <algorithm>
#include <cctype>

#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Time.h"
#include "interactables/DoorOpenByKiller.h"
#include "interactables/InteractableSeams.h"

namespace OrsolinClone {

NH_REGISTER(MoveInteractable, "MoveInteractable")
    .Base<Interactable>()
    .Field("stationaryStr", &MoveInteractable::stationaryStr)
    .Field("movingStr", &MoveInteractable::movingStr)
    .Field("cantMoveStr", &MoveInteractable::cantMoveStr)
    .Field("stationaryStrGUID", &MoveInteractable::stationaryStrGUID)
    .Field("movingStrGUID", &MoveInteractable::movingStrGUID)
    .Field("cantMoveStrGUID", &MoveInteractable::cantMoveStrGUID)
    .Field("CantMoveEvent", &MoveInteractable::CantMoveEvent)
    .Field("physicsAudioMoving", &MoveInteractable::physicsAudioMoving)
    .Field("rigidbody", &MoveInteractable::rigidbody)
    .Field("canMove", &MoveInteractable::canMove)
    .Field("freezeIfNotDragging", &MoveInteractable::freezeIfNotDragging)
    .Op("CanMoveToggle", &MoveInteractable::CanMoveToggle)
    .Op("SetCanMove", &MoveInteractable::SetCanMove)
    .Op("SetDoorBlockCollide", &MoveInteractable::SetDoorBlockCollide)
    .Op("Setup", &MoveInteractable::Setup);

namespace {

std::string Translate(const std::string& guid) {
    return Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(guid);
}

// Matches the letters anywhere and in any case, so "Trapdoor_2" and "OutdoorBench" both count. The
// unsigned char parameter keeps std::tolower defined for bytes above 127.
bool NameSaysDoor(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("door") != std::string::npos;
}

bool IsPlayerContact(const nh::Collider& other) {
    const int layer = other.gameObject().layer();
    return layer == MoveInteractable::PlayerLayer || layer == MoveInteractable::PlayerDoorSphere;
}

bool IsBlocker(const nh::Collider& other) { return other.gameObject().layer() == MoveInteractable::DoorBlockerLayer; }

} // namespace

void MoveInteractable::Awake() {
    Interactable::Awake();
    Setup();
}

void MoveInteractable::OnEnable() {
    if (listening_) return;
    listening_ = true;
    Message::InteractionReleasePlayer.Add(this, &MoveInteractable::InteractionReleased);
}

void MoveInteractable::OnDisable() {
    if (!listening_) return;
    listening_ = false;
    Message::InteractionReleasePlayer.Remove(this, &MoveInteractable::InteractionReleased);
}

void MoveInteractable::SetCanMove(bool value) {
    // The lookup lets the lock be set before Setup has found the body. Without a body the two
    // flags still change.
    if (!rigidbody) rigidbody = GetComponent<nh::Rigidbody>();
    if (nh::Rigidbody* body = rigidbody.Get()) {
        body->SetIsKinematic(!value);
        body->SetUseGravity(value);
    }
    canMove = value;
    isMoveInteractable = value;
}

void MoveInteractable::SetDoorBlockCollide(bool blocked) {
    if (nh::Rigidbody* body = rigidbody.Get()) {
        body->SetIsKinematic(blocked);
        body->SetUseGravity(!blocked);
    }
}

void MoveInteractable::Setup() {
    rigidbody = GetComponent<nh::Rigidbody>();
    if (nh::Rigidbody* body = rigidbody.Get(); body && NameSaysDoor(gameObject().name())) body->SetDrag(DoorDrag);
    physicsAudioMoving = GetComponent<MovableScrapeSound>();
    SetCanMove(canMove);
    // This second call overrides the first, so `canMove` is false from here on and the LockAgain
    // test below sees the object as locked.
    if (freezeIfNotDragging) SetCanMove(false);
    stationaryStr = Translate(stationaryStrGUID);
    InteractionString = stationaryStr;
    // The rotation is kept in local space and the position in world space, matching how the
    // trigger code writes them back. Running Setup again makes the current pose the new rest pose.
    originalRot = transform().localRotation();
    originalPos = transform().position();
    if (auto* opener = GetComponent<DoorOpenByKiller>(); opener && !canMove) opener->LockAgain = true;
}

void MoveInteractable::Interact() {
    // The scrape calls come before the lock test, so trying a locked object makes them too.
    if (MovableScrapeSound* audio = physicsAudioMoving.Get()) {
        audio->AlertRadiusPlayer();
        audio->CheckAudioMoving();
    }
    if (!canMove) {
        nh::Log::Info("Interaction is cantMoveGUID", cantMoveStrGUID);
        InteractionString = Translate(cantMoveStrGUID);
        CantMoveEvent.Invoke();
        return;
    }
    ismoving = true;
    nh::Log::Info("interaction is movingStrGUID ", movingStrGUID);
    InteractionString = Translate(movingStrGUID);
}

void MoveInteractable::InteractionReleased() {
    ismoving = false;
    if (MovableScrapeSound* audio = physicsAudioMoving.Get()) audio->StopAlertNoise();
    if (InteractionString != stationaryStr) InteractionString = stationaryStr = Translate(stationaryStrGUID);
}

void MoveInteractable::OnCollisionStay(const nh::Collision&) {
    if (MovableScrapeSound* audio = physicsAudioMoving.Get()) audio->CheckAudioMoving();
}

bool MoveInteractable::OnDoorLayer() const { return gameObject().layer() == DoorLayer; }

// The rule lets a door go back to physics only while it is unlocked: a locked door left against a blocker
// would otherwise turn dynamic and could be dragged open.
void MoveInteractable::FreeUnlessLocked() {
    if (canMove) SetDoorBlockCollide(false);
}

// Puts back the position but not the rotation, so a door pushed off its hinge returns without
// losing its swing.
void MoveInteractable::ReturnToHinge() { transform().SetPosition(originalPos); }

void MoveInteractable::OnTriggerEnter(nh::Collider& other) {
    if (!OnDoorLayer()) return;
    if (IsPlayerContact(other)) {
        playerCollide = true;
        player = &other.gameObject();
    }
    if (!IsBlocker(other)) return;
    // A door nobody is dragging is frozen on contact; one being dragged keeps its physics state
    // and is just set back to the hinge with its yaw stored.
    if (!ismoving) {
        SetDoorBlockCollide(true);
        ReturnToHinge();
    }
    moveLimit = true;
    // Euler angles read back in 0..360, so the yaw alone describes the door's swing.
    moveLimitRot = nh::Quaternion::Euler(0, transform().localEulerAngles().y, 0);
    ReturnToHinge();
    transform().SetLocalRotation(moveLimitRot);
}

void MoveInteractable::OnTriggerStay(nh::Collider& other) {
    if (!OnDoorLayer()) return;
    if (IsPlayerContact(other)) playerCollide = true;
    if (!IsBlocker(other) || !moveLimit) return;
    // Contact with the player wins over dragging: the door is pinned at the stored yaw. A door
    // that is dragged without contact is left as it is.
    if (playerCollide) {
        transform().SetLocalRotation(moveLimitRot);
        SetDoorBlockCollide(true);
    } else if (!ismoving) {
        FreeUnlessLocked();
        ReturnToHinge();
        // The blend starts at the stored limit on each call, not at the current rotation. With a
        // limit yaw of 50, a rest yaw of 0 and a 0.02 s step, each call gives about 49.
        newRot = nh::Quaternion::Lerp(moveLimitRot, originalRot, nh::Time::deltaTime());
        transform().SetLocalRotation(newRot);
    }
}

void MoveInteractable::OnTriggerExit(nh::Collider& other) {
    if (!OnDoorLayer()) return;
    if (IsBlocker(other)) {
        moveLimit = false;
        FreeUnlessLocked();
        ReturnToHinge();
    }
    // One flag serves both player layers; if one contact ends while the other lasts, the next
    // OnTriggerStay sets it again.
    if (IsPlayerContact(other)) playerCollide = false;
}

} // namespace OrsolinClone
