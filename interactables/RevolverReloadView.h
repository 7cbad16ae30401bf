#pragma once

#include "engine/base/Vector3.h"
#include "engine/object/Ref.h"
#include "engine/physics/ContactListener.h"
#include "engine/reflect/SceneEvent.h"
#include "interactables/ClickableObject.h"
#include "interactables/RevolverInteractable.h"

namespace nh {
class AudioSource;
class BoxCollider;
class GameObject;
class Transform;
} // namespace nh

namespace OrsolinClone {

// The pieces of the revolver's close-up reload view: the cylinder dragged out and in, the chambers a
// spent case is clicked out of, and the spare bullets dragged onto an empty chamber to load it. The
// revolver decides which pieces take the pointer; the pieces report back through the hub and the
// cylinder's scene events.

enum class dragDirection { none = 0, up = 1, down = 2, left = 3, right = 4, ignore = 5 };

// One spare bullet. While dragged it follows the pointer at the depth of `ScreenPointReference`, and
// `Message::GrabBullet` tells the chambers to catch it.
class BulletGrab : public PointerTrackedClickable {
public:
    static constexpr float RestScale = 50000;  // model units of the bullet mesh
    static constexpr float DragScale = 500000; // shown larger while in the hand

    nh::Ref<nh::GameObject> ScreenPointReference;
    nh::Vector3 screenPoint;
    nh::Vector3 defaultPosition;
    bool isDragging = false;
    // The scales at rest and while dragged; the defaults fit the bullet's model units.
    float restScale = RestScale;
    float dragScale = DragScale;

    void OnEnable() override;
    void MouseDown(nh::Vector2 mouse) override;
    void MouseDrag(nh::Vector2 mouse, bool convertFromScreen) override;
    void MouseUp(nh::Vector2 mouse) override;
    void ReturnToDefault();
    // The bullet went into a chamber: back to rest, and the drag is over.
    void AddToSlot();
};

// One chamber of the cylinder.
class BulletSlot : public ClickableObject, public nh::ContactListener {
public:
    bulletState state = bulletState::Empty;
    nh::Ref<nh::GameObject> full; // the round or the spent case in the chamber
    nh::Ref<nh::Transform> originalParent;
    nh::Ref<nh::BoxCollider> collider;
    nh::Ref<nh::BoxCollider> childCollider;
    nh::Ref<nh::AudioSource> bulletInsertSFX;
    nh::Ref<nh::AudioSource> emptySFX;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(nh::Collider& other) override;
    void MouseDown(nh::Vector2 mouse) override;

    void OnGunEquipped();
    // Clickable: out of the turning cylinder with its colliders on; otherwise back in it, colliders off.
    void Interactable(bool value);
    void ToggleInteractable(bool value);
    void ToggleInteractable_BulletGrab(bool value);
    void EmptyOut();
    void Fill();
    void Setup();
    void ResetDefaultPosition();
    void StaleChange();
    bool canShoot() const { return state == bulletState::Full; }

protected:
    bool TakesDrags() const override { return false; }

private:
    bool ejecting_ = false; // a spent case on its way out: further clicks wait for it
};

// The cylinder, dragged between `startPt` (closed) and `targetPt` (swung out). The travel moves at 3 a
// second while the pointer is on the outward side of the press point, and back otherwise.
class GrabReloadCylinder : public PointerTrackedClickable {
public:
    static constexpr float TravelPerSecond = 3;
    static constexpr float SnapOutAt = 0.6f;

    nh::Vector3 screenPoint;
    nh::Vector3 prevPos;
    nh::Ref<nh::Transform> targetPt;
    nh::Ref<nh::Transform> startPt;
    dragDirection targetDir = dragDirection::none;
    float progress = 0;
    nh::SceneEvent ReachedTarget, ReachedStart, StartMoving;
    nh::Ref<nh::AudioSource> dragSFX;
    bool playDragSFX = false;
    nh::Ref<nh::BoxCollider> collider;

    void Awake() override;
    void MouseDown(nh::Vector2 mouse) override;
    void MouseDrag(nh::Vector2 mouse, bool convertFromScreen) override;
    void MouseUp(nh::Vector2 mouse) override;
    void IsReloading(bool value);
    void ForceReachTarget();
    void SetPosition();
};

} // namespace OrsolinClone
