/*
 * Handles the pointer work of loading: spare bullets dragged into empty chambers, spent cases
 * clicked out, and the cylinder dragged between its two end points. A bullet drag raises
 * `Message::GrabBullet`, which opens the Empty chambers; the overlap that follows ends the drag
 * through `AddToSlot`, and `Fill` takes one round from the shared reserve. A click on a Stale
 * chamber runs `EmptyOut`, which makes it Empty once its case has left. The cylinder moves during
 * a drag but reports through its scene events only on press and release.
 */
#include "interactables/RevolverReloadView.h"

#include <algorithm>

#include "core/hub/Message.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"

namespace OrsolinClone {

NH_REGISTER_ENUM(bulletState, {"Empty", bulletState::Empty}, {"Full", bulletState::Full},
                 {"Stale", bulletState::Stale});
NH_REGISTER_ENUM(dragDirection, {"none", dragDirection::none}, {"up", dragDirection::up}, {"down", dragDirection::down},
                 {"left", dragDirection::left}, {"right", dragDirection::right}, {"ignore", dragDirection::ignore});

NH_REGISTER(BulletGrab, "BulletGrab")
    .Base<PointerTrackedClickable>()
    .Field("ScreenPointReference", &BulletGrab::ScreenPointReference)
    .Field("screenPoint", &BulletGrab::screenPoint)
    .Field("defaultPosition", &BulletGrab::defaultPosition)
    .Field("isDragging", &BulletGrab::isDragging)
    .Field("restScale", &BulletGrab::restScale)
    .Field("dragScale", &BulletGrab::dragScale)
    .Op("AddToSlot", &BulletGrab::AddToSlot);

NH_REGISTER(BulletSlot, "BulletSlot")
    .Base<ClickableObject>()
    .Field("state", &BulletSlot::state)
    .Field("full", &BulletSlot::full)
    .Field("originalParent", &BulletSlot::originalParent)
    .Field("collider", &BulletSlot::collider)
    .Field("childCollider", &BulletSlot::childCollider)
    .Field("bulletInsertSFX", &BulletSlot::bulletInsertSFX)
    .Field("emptySFX", &BulletSlot::emptySFX)
    .Op("Setup", &BulletSlot::Setup);

NH_REGISTER(GrabReloadCylinder, "GrabReloadCylinder")
    .Base<PointerTrackedClickable>()
    .Field("screenPoint", &GrabReloadCylinder::screenPoint)
    .Field("prevPos", &GrabReloadCylinder::prevPos)
    .Field("targetPt", &GrabReloadCylinder::targetPt)
    .Field("startPt", &GrabReloadCylinder::startPt)
    .Field("targetDir", &GrabReloadCylinder::targetDir)
    .Field("progress", &GrabReloadCylinder::progress)
    .Field("ReachedTarget", &GrabReloadCylinder::ReachedTarget)
    .Field("ReachedStart", &GrabReloadCylinder::ReachedStart)
    .Field("StartMoving", &GrabReloadCylinder::StartMoving)
    .Field("dragSFX", &GrabReloadCylinder::dragSFX)
    .Field("playDragSFX", &GrabReloadCylinder::playDragSFX)
    .Field("collider", &GrabReloadCylinder::collider)
    .Op("ForceReachTarget", &GrabReloadCylinder::ForceReachTarget);

namespace {
// Local positions of `full` within its chamber: seated, slid out for a spent case, then the two
// ejection steps. The first step moves along z alone, so the case is drawn out before it goes
// sideways.
constexpr nh::Vector3 FullRest{0, 0, 0.009f};
constexpr nh::Vector3 StaleOut{0, 0, -0.02f};
constexpr nh::Vector3 EjectFirst{0, 0, -0.05f};
constexpr nh::Vector3 EjectSecond{-0.09f, -0.1f, -0.05f};
constexpr float EjectStepSeconds = 0.5f;
constexpr float StaleOutSeconds = 0.25f;
constexpr float StaleScale = 1.25f;

// A source that is not assigned stays silent, so the sounds are optional.
void Play(const nh::Ref<nh::AudioSource>& source) {
    if (nh::AudioSource* audio = source.Get()) audio->Play();
}
} // namespace

// The rest place is read anew on every enable: moving the bullet while it is disabled also moves
// the place it returns to.
void BulletGrab::OnEnable() {
    defaultPosition = transform().localPosition();
    ReturnToDefault();
}

void BulletGrab::ReturnToDefault() {
    transform().SetLocalPosition(defaultPosition);
    transform().SetLocalScale(nh::Vector3::one() * restScale);
    transform().SetLocalRotation(nh::Quaternion::Euler(-90, 0, 0));
}

void BulletGrab::MouseDown(nh::Vector2 mouse) {
    ClickableObject::MouseDown(mouse);
    nh::Camera* camera = nh::Camera::main();
    nh::GameObject* reference = ScreenPointReference.Get();
    const nh::Vector3 at = reference ? reference->transform().position() : transform().position();
    // Only the z of this point is used by `MouseDrag`: it fixes the depth at which the bullet
    // follows the pointer for the whole drag.
    screenPoint = camera ? camera->WorldToScreenPoint(at) : nh::Vector3::zero();
    isDragging = true;
}

void BulletGrab::MouseDrag(nh::Vector2 mouse, bool convertFromScreen) {
    ClickableObject::MouseDrag(mouse, convertFromScreen);
    // Raised on every drag step rather than on the press, so a press without movement leaves the
    // chambers closed.
    Message::GrabBullet.Raise(true);
    // `AddToSlot` clears the flag while the button may still be down. The remaining drag steps
    // then hold the bullet at rest, and one press loads at most one round.
    if (!isDragging) {
        ReturnToDefault();
        return;
    }
    transform().SetLocalScale(nh::Vector3::one() * dragScale);
    const nh::Vector3 target{mouse.x, mouse.y, screenPoint.z};
    nh::Camera* camera = nh::Camera::main();
    // Without conversion the pointer values are taken as world coordinates as they are.
    transform().SetPosition(convertFromScreen && camera ? camera->ScreenToWorldPoint(target) : target);
}

void BulletGrab::MouseUp(nh::Vector2 mouse) {
    ClickableObject::MouseUp(mouse);
    // Cleared before the bullet moves back, because a chamber accepts only a dragged bullet: one
    // it touches on the way to its rest place is not loaded.
    isDragging = false;
    ReturnToDefault();
    Message::GrabBullet.Raise(false);
}

void BulletGrab::AddToSlot() {
    ReturnToDefault();
    isDragging = false;
}

void BulletSlot::Awake() {
    // Must be taken while the chamber still sits in the cylinder, since `Interactable` moves it
    // out and later needs this parent to put it back.
    if (!originalParent) originalParent = transform().parent();
    if (!collider) collider = gameObject().GetComponent<nh::BoxCollider>();
    if (!childCollider && transform().childCount() > 0)
        childCollider = transform().GetChild(0)->gameObject().GetComponent<nh::BoxCollider>();
}

void BulletSlot::OnEnable() { Message::GrabBullet.Add(this, &BulletSlot::ToggleInteractable_BulletGrab); }

void BulletSlot::OnDisable() {
    ClickableObject::OnDisable();
    ejecting_ = false; // a view closed mid-ejection may have stopped its motion
    Message::GrabBullet.Remove(this, &BulletSlot::ToggleInteractable_BulletGrab);
}

void BulletSlot::OnGunEquipped() {
    if (nh::GameObject* shown = full.Get()) shown->SetLayer(nh::LayerMask::NameToLayer("UI"));
}

// Both destinations are worked out from `originalParent`, not from the current parent, so repeated
// calls with the same value do not climb further up the hierarchy.
void BulletSlot::Interactable(bool value) {
    nh::Transform* home = originalParent.Get();
    if (value) {
        if (home) transform().SetParent(home->parent(), true);
    } else if (home) {
        transform().SetParent(home, true);
    }
    if (nh::BoxCollider* own = collider.Get()) own->SetEnabled(value);
    if (nh::BoxCollider* child = childCollider.Get()) child->SetEnabled(value);
}

// True on a chamber that is not Stale counts as false and puts it back, whereas the bullet version
// below leaves a chamber that is not Empty as it was.
void BulletSlot::ToggleInteractable(bool value) { Interactable(value && state == bulletState::Stale); }

void BulletSlot::ToggleInteractable_BulletGrab(bool value) {
    if (state == bulletState::Empty) Interactable(value);
}

void BulletSlot::MouseDown(nh::Vector2 mouse) {
    ClickableObject::MouseDown(mouse);
    if (state == bulletState::Stale) EmptyOut();
}

// The chamber stays Stale for the whole ejection, two steps of 0.5 s, and becomes Empty only in
// the final callback. Until then it takes no bullet.
void BulletSlot::EmptyOut() {
    // A second click during the ejection would start another one from the tilted pose and leave the
    // chamber tilted for good.
    if (ejecting_) return;
    // Read before the tilt of 30 degrees, so that the callback can restore the exact pose.
    const nh::Quaternion rotation = transform().localRotation();
    transform().SetLocalRotation(nh::Quaternion::Euler(0, 0, 30));
    transform().SetLocalScale(nh::Vector3::one());
    Play(emptySFX);
    nh::GameObject* shown = full.Get();
    if (!shown) {
        state = bulletState::Empty;
        Interactable(false);
        return;
    }
    ejecting_ = true;
    // The chamber or its case may be destroyed during the second the motion takes, so the callback
    // holds references and looks both up again.
    nh::Ref<BulletSlot> self(this);
    nh::Ref<nh::GameObject> caseObject(shown);
    nh::Sequence::Create()
        .Append(nh::TweenLocalMove(shown->transform(), EjectFirst, EjectStepSeconds))
        .Append(nh::TweenLocalMove(shown->transform(), EjectSecond, EjectStepSeconds))
        .AppendCallback([self, caseObject, rotation] {
            BulletSlot* slot = self.Get();
            if (!slot) return;
            if (nh::GameObject* spent = caseObject.Get()) {
                spent->SetActive(false);
                // The same object shows the next round. It goes back to its seat while hidden;
                // otherwise `Fill` would show the new round at the end of the ejection path.
                spent->transform().SetLocalPosition(FullRest);
            }
            slot->transform().SetLocalRotation(rotation);
            slot->state = bulletState::Empty;
            slot->ejecting_ = false;
            slot->Interactable(false);
        })
        .SetTarget(shown);
}

// Only a bullet still in the hand loads, and only while a round is left: two chambers touched in the
// same step take one round between them, and the reserve never goes below 0.
void BulletSlot::OnTriggerEnter(nh::Collider& other) {
    if (state != bulletState::Empty || !other.gameObject().CompareTag("ScenarioPuzzle")) return;
    BulletGrab* bullet = other.gameObject().GetComponent<BulletGrab>();
    if (!bullet || !bullet->isDragging || RevolverInteractable::Bullets <= 0) return;
    Play(bulletInsertSFX);
    // Ends the drag before the round is counted, so the next chamber touched by this bullet finds
    // `isDragging` false.
    bullet->AddToSlot();
    Fill();
}

void BulletSlot::Fill() {
    state = bulletState::Full;
    RevolverInteractable::Bullets -= 1;
    // Raised after the state and the reserve have changed, so listeners read the new values: with
    // 6 spare rounds they see 5 and a Full chamber.
    Message::BulletCountChange.Raise();
    if (nh::GameObject* shown = full.Get()) shown->SetActive(true);
}

// Brings the visible object in line with `state`, for use after the state was set directly. Full
// and Stale both show it.
void BulletSlot::Setup() {
    if (nh::GameObject* shown = full.Get()) shown->SetActive(state != bulletState::Empty);
}

// Undoes the offset and scale of `StaleChange` and lifts the ejection lock. The state and the
// rotation are left alone.
void BulletSlot::ResetDefaultPosition() {
    ejecting_ = false;
    if (nh::GameObject* shown = full.Get()) shown->transform().SetLocalPosition(FullRest);
    transform().SetLocalScale(nh::Vector3::one());
}

void BulletSlot::StaleChange() {
    if (state != bulletState::Stale) return;
    if (nh::GameObject* shown = full.Get()) nh::TweenLocalMove(shown->transform(), StaleOut, StaleOutSeconds);
    // Set outright rather than multiplied, so calling this twice still gives 1.25.
    transform().SetLocalScale(nh::Vector3::one() * StaleScale);
}

void GrabReloadCylinder::Awake() {
    if (!collider) collider = gameObject().GetComponent<nh::BoxCollider>();
}

void GrabReloadCylinder::IsReloading(bool value) {
    // The revolver may ask before this piece has woken: take the collider now.
    if (!collider) collider = gameObject().GetComponent<nh::BoxCollider>();
    if (nh::BoxCollider* box = collider.Get()) box->SetEnabled(value);
}

void GrabReloadCylinder::MouseDown(nh::Vector2 mouse) {
    ClickableObject::MouseDown(mouse);
    nh::Camera* camera = nh::Camera::main();
    screenPoint = camera ? camera->WorldToScreenPoint(transform().position()) : nh::Vector3::zero();
    // This stays the press point for the whole drag; `MouseDrag` compares against it and does not
    // move it along.
    prevPos = {mouse.x, mouse.y, 0};
    StartMoving.Invoke();
    playDragSFX = true;
}

void GrabReloadCylinder::MouseDrag(nh::Vector2 mouse, bool convertFromScreen) {
    ClickableObject::MouseDrag(mouse, convertFromScreen);
    nh::Vector3 d = prevPos - nh::Vector3{mouse.x, mouse.y, 0};
    // A pointer still on the press point has no direction to normalize. The zero vector matches no
    // side, so the travel then runs back.
    d = d.magnitude() > 0.00001f ? d.normalized() : nh::Vector3::zero();
    // d points from the pointer back to the press point: the pointer is left of it when d.x > 0.
    const bool outward = (d.x > 0 && targetDir == dragDirection::left) ||
                         (d.x < 0 && targetDir == dragDirection::right) ||
                         (d.y > 0 && targetDir == dragDirection::up) || (d.y < 0 && targetDir == dragDirection::down);
    playDragSFX = false;
    const float step = nh::Time::deltaTime() * TravelPerSecond;
    // The travel depends on time held, not on distance: a frame of 0.02 s adds 0.06, and 0.2 s on
    // the outward side reaches the 0.6 of `SnapOutAt`. With `none` or `ignore` no side is outward,
    // so progress only falls.
    progress += outward ? step : -step;
    SetPosition();
}

// The end points are read at each call, so the result fits wherever the gun is now. Only the
// position is clamped; `progress` itself may run outside 0 to 1 until the release sets it.
void GrabReloadCylinder::SetPosition() {
    nh::Transform* start = startPt.Get();
    nh::Transform* target = targetPt.Get();
    if (!start || !target) return;
    const float t = std::clamp(progress, 0.0f, 1.0f);
    transform().SetPosition(start->position() + (target->position() - start->position()) * t);
}

// The release settles the cylinder at one end: 0.6 goes to 1, 0.59 goes to 0. Progress and
// position are final before the event, which is invoked on every release, even when the cylinder
// ends where it began.
void GrabReloadCylinder::MouseUp(nh::Vector2 mouse) {
    ClickableObject::MouseUp(mouse);
    if (progress >= SnapOutAt) {
        progress = 1;
        SetPosition();
        ReachedTarget.Invoke();
    } else {
        progress = 0;
        SetPosition();
        ReachedStart.Invoke();
    }
    nh::Log::Info("Cylinder Mouse Up");
}

// Moves the cylinder out without invoking `ReachedTarget`, so its listeners do not run.
void GrabReloadCylinder::ForceReachTarget() {
    progress = 1;
    SetPosition();
}

} // namespace OrsolinClone
