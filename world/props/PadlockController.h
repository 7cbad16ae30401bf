#pragma once

#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Animator;
}

class PadlockController;

// One number wheel of a padlock, showing 0-9 in steps of 36 degrees about its local z axis. A click on its
// collider (or SetTargetPosition) sets the digit to turn to; it turns one step a second, each step the
// shorter way round (a tie goes down), and tells the padlock when it comes to rest on its target.
class CylinderController : public nh::Component {
public:
    static constexpr float angleBetweenPositions = 36.0f;

    int CurrentPosition = 0;
    int CurrentTarget = 0;
    bool Moving = false;
    bool direction = false; // true: towards lower numbers
    float initialRotation = 0;
    float startRotation = 0, endRotation = 0, startRotationTime = 0;
    nh::Ref<PadlockController> padlockController;

    // Any whole number: its last digit is the target (-3 means 7).
    void SetTargetPosition(int target);
    // Chooses the shorter way from the position to the target.
    void CheckPosition();
    // A click on the wheel: one digit up.
    void OnMouseDown();

protected:
    void Start() override;
    void Update() override;

private:
    void Turn();
};

// A padlock with four number wheels, the children "Cylinder1" to "Cylinder4" of its child "BodyGroup". It
// opens (its animator plays "OpenLock") once every wheel rests on its digit of `Combination`.
class PadlockController : public nh::Component {
public:
    nh::Ref<nh::Animator> anim;
    int unlockHash = 0;
    std::vector<nh::Ref<CylinderController>> Cylinders;
    std::vector<int> Combination; // one digit a wheel, four
    bool opened = false;

    // True (and the lock opens) when no wheel is moving and each shows its digit. A combination of other
    // than four digits never matches: a digit nobody set is not judged.
    bool CheckCombination();

protected:
    void Start() override;
};
