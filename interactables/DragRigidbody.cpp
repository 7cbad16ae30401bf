#include "interactables/DragRigidbody.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/input/MobileController.h"
#include "core/tables/InputNames.h"
#include "engine/base/Log.h"
#include "engine/input/InputPlayer.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"

namespace OrsolinClone {

NH_REGISTER(DragRigidbody, "DragRigidbody")
    .Field("interactRange", &DragRigidbody::interactRange)
    .Field("spring", &DragRigidbody::spring)
    .Field("damper", &DragRigidbody::damper)
    .Field("drag", &DragRigidbody::drag)
    .Field("angularDrag", &DragRigidbody::angularDrag)
    .Field("distance", &DragRigidbody::distance)
    .Field("attachToCenterOfMass", &DragRigidbody::attachToCenterOfMass)
    .Field("dragLayers", &DragRigidbody::dragLayers)
    .Field("player", &DragRigidbody::player)
    .Op("ForceDefaultPhysics", &DragRigidbody::ForceDefaultPhysics);

namespace {

bool NameSaysDoor(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find("door") != std::string::npos;
}

void SwitchGrabOff() {
    if (MobileController* overlay = MobileController::instance.Get())
        overlay->ForceChangeGrab(false);
    else
        MobileController::Grab = false;
}

} // namespace

void DragRigidbody::Start() {
    if (!player)
        if (nh::GameObject* tagged = nh::GameObject::FindWithTag("Player")) player = &tagged->transform();
}

bool DragRigidbody::ActionHeld() const {
    nh::World* world = &gameObject().world();
    nh::InputPlayer* input = world ? nh::InputSystem::Of(*world).GetPlayer(0) : nullptr;
    return input && input->GetButton(InputNames::Action);
}

nh::Camera* DragRigidbody::FindCamera() {
    if (nh::Camera* cached = mainCameraFound.Get()) return cached;
    nh::Camera* camera = GetComponent<nh::Camera>();
    if (!camera) camera = nh::Camera::main();
    mainCameraFound = camera;
    return camera;
}

float DragRigidbody::PlayerDistanceToObject() const {
    nh::GameObject* held = obj.Get();
    nh::Transform* body = player.Get();
    if (!held || !body) return 0;
    return (held->transform().position() - body->position()).magnitude();
}

void DragRigidbody::Update() {
    // A hold whose routine stopped without ending it (the object was switched off mid-drag) lets go now:
    // else the body stayed on the anchor and no drag could start again.
    if (holding_ && !nh::Scheduler::IsRunning(dragRoutine_)) EndHold(holdDrag_, holdAngularDrag_);
    // A touch grab has no Action release to clear the latch: the toggle turning off does. Nor does a hold
    // cut off while the look-at interaction was switched off: Action no longer held does.
    if (dragging && !holding_ && MobileController::isTouchControls && !MobileController::Grab) dragging = false;
    if (dragging && !holding_ && !MobileController::isTouchControls && !ActionHeld()) dragging = false;
    if (dragging || holding_) return;
    if (MobileController::isTouchControls) {
        if (!MobileController::Grab) {
            nh::Log::Info("Not grabbing");
            obj = nullptr;
            return;
        }
    } else if (!ActionHeld()) {
        return;
    }
    nh::Camera* camera = FindCamera();
    if (!camera) return;
    nh::RaycastHit hit;
    const nh::Transform& eye = camera->transform();
    if (!nh::Physics::Raycast(eye.position(), eye.forward(), hit, interactRange, dragLayers)) return;
    nh::Rigidbody* body = hit.rigidbody();
    if (!body || body->isKinematic()) return;

    obj = &body->gameObject();
    nh::SpringJoint* joint = springJoint.Get();
    if (!joint) {
        nh::GameObject& anchor = world().CreateObject(AnchorName);
        anchor.AddComponent<nh::Rigidbody>().SetIsKinematic(true);
        joint = &anchor.AddComponent<nh::SpringJoint>();
        springJoint = joint;
    }
    joint->transform().SetPosition(attachToCenterOfMass ? hit.collider->bounds().center : hit.point);
    joint->SetAnchor(nh::Vector3::zero());
    joint->autoConfigureConnectedAnchor = true;
    joint->spring = spring;
    joint->damper = damper;
    joint->maxDistance = distance;
    joint->SetConnectedBody(body);
    lastBody = body;
    if (dragRoutine_) StopRoutine(dragRoutine_);
    dragRoutine_ = StartRoutine(DragObject(hit.distance));
}

nh::Routine DragRigidbody::DragObject(float hitDistance) {
    dragging = true;
    holding_ = true;
    float ownDrag = 0, ownAngularDrag = 0.05f;
    if (nh::SpringJoint* joint = springJoint.Get())
        if (nh::Rigidbody* body = joint->connectedBody()) {
            // The body's own drags are kept whatever they are: a body whose drag already equals the drag
            // value would otherwise be handed back the previous body's drag when let go.
            oldDrag = ownDrag = holdDrag_ = body->drag();
            oldAngularDrag = ownAngularDrag = holdAngularDrag_ = body->angularDrag();
            body->SetDrag(drag);
            body->SetAngularDrag(angularDrag);
        }
    auto followView = [&] {
        nh::SpringJoint* joint = springJoint.Get();
        nh::Camera* camera = FindCamera(); // looked up each frame: the camera may go during a long drag
        if (!joint || !camera) return;
        const nh::Transform& eye = camera->transform();
        joint->transform().SetPosition(eye.position() + eye.forward() * hitDistance);
    };
    if (MobileController::isTouchControls) {
        while (obj && MobileController::Grab) {
            followView();
            const float away = PlayerDistanceToObject();
            nh::Log::Info("Distance from the player to ", obj->name(), ": ", away);
            if (away >= LetGoDistance) SwitchGrabOff();
            co_await nh::NextFrame();
        }
    } else {
        while (ActionHeld() && obj && PlayerDistanceToObject() <= LetGoDistance) {
            followView();
            co_await nh::NextFrame();
        }
    }
    // The Action release that usually ends the hold has already run ForceDefaultPhysics, which resets the
    // stored drags: the body gets back the drags it had when this drag began.
    EndHold(ownDrag, ownAngularDrag);
    co_await nh::NextFrame();
}

void DragRigidbody::EndHold(float ownDrag, float ownAngularDrag) {
    if (obj && MobileController::IsMobile() && PlayerDistanceToObject() >= LetGoDistance) SwitchGrabOff();
    if (nh::SpringJoint* joint = springJoint.Get())
        if (nh::Rigidbody* body = joint->connectedBody()) {
            isDoor = NameSaysDoor(body->gameObject().name());
            if (isDoor) {
                body->SetDrag(DoorDrag);
                nh::Log::Info("is door, drag 3");
            } else {
                body->SetDrag(ownDrag);
                nh::Log::Info("not door, drag = ", ownDrag);
            }
            body->SetAngularDrag(ownAngularDrag);
            joint->SetConnectedBody(nullptr);
        }
    holding_ = false;
    // The latch only has work while Action is still held down (the hold ended by distance): without it the
    // same press would grab again at once. A touch grab or a released Action has nothing to guard against.
    if (MobileController::isTouchControls || !ActionHeld()) dragging = false;
}

void DragRigidbody::ForceDefaultPhysics() {
    if (nh::Rigidbody* body = lastBody.Get()) {
        body->SetDrag(oldDrag);
        body->SetAngularDrag(oldAngularDrag);
        lastBody = nullptr;
        isDoor = false;
        oldDrag = 0;
        oldAngularDrag = 0.05f;
    }
    dragging = false;
}

} // namespace OrsolinClone
