#pragma once

#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "engine/reflect/SceneEvent.h"
#include "engine/tween/Ease.h"
#include "interactables/Interactable.h"

namespace OrsolinClone {

// A bed the player hides under. The killer can flip it over; a flipped bed hides no one.
class HideBedInteractable : public Interactable {
public:
    nh::Ref<nh::Transform> hidePt, exitPt; // where the player lies while hiding, where the player comes out
    nh::Ref<nh::Transform> killerPt;       // where the killer stands to look under it
    nh::Ref<nh::Transform> pivotMine;      // the part moved by the flip
    nh::Ref<nh::Transform> bedFlipGoal;    // the pose of pivotMine once flipped
    float headHeight = 0.15f;
    bool flipped = false;
    nh::Ease flipEase = nh::Ease::OutQuad;
    nh::SceneEvent onFlipEvent, OnHideEvent, OnUnHideEvent;

    void Interact() override;
    // Flips this bed after `delay` when `bed` is its own transform; other beds' flips are ignored.
    void FlipBed(nh::Transform* bed, float delay, float duration);
    void UpdateTranslation() override;

    void OnEnable() override;
    void OnDisable() override;

private:
    void Flip(float duration);
};

} // namespace OrsolinClone
