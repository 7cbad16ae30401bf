#pragma once

#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/reflect/SceneEvent.h"
#include "engine/time/RoutineHandle.h"
#include "interactables/ClickableObject.h"

class AudioSourceRandom;

namespace nh {
class GameObject;
class GraphOwner;
class Routine;
} // namespace nh

namespace OrsolinClone {

// One number wheel of a combination lock: digits 0-9, one step per press. The wheel's roll shows its
// digit: Number x 36 - 170 degrees.
class CombinationLockCylinder : public ClickableObject {
public:
    static constexpr float StepDegrees = 36.0f;
    static constexpr float ZeroRoll = -170.0f;

    int Number = 0;
    float turnDuration = 0.25f;
    nh::Ref<AudioSourceRandom> audioSourceRandom;
    bool isBusy = false; // a step is turning; presses meanwhile are ignored
    nh::SceneEvent changedEvent;
    int initialValue = 0;

    static float RollOf(int number) { return float(number) * StepDegrees + ZeroRoll; }

    // One step: the next digit (9 wraps to 0), turned over turnDuration; changedEvent when it stands.
    void MouseDown(nh::Vector2 mouse) override;
    void Press() { MouseDown({}); }
    void ResetCylinder();

protected:
    void Awake() override;
};

// A row of number wheels that opens when every wheel shows its digit of the combination. Wheels are
// pressed by pointer, touch or the gamepad cursor; in puzzle mode a gamepad selects a wheel with the stick
// and turns it with a button, on a loop in real time that also ticks the lock's graph by hand.
class CombinationLock : public nh::Component {
public:
    static constexpr float PressSpacing = 0.25f; // real seconds between puzzle-mode steps
    static constexpr float StickThreshold = 0.2f;

    std::vector<int> combination;
    std::vector<nh::Ref<CombinationLockCylinder>> cylinder;
    nh::SceneEvent solvedEvent;
    nh::Ref<CombinationLockCylinder> selectedCylinder;
    nh::Ref<nh::GameObject> arrow;
    int idx = 0;
    nh::Ref<nh::GraphOwner> fsm; // this object's own graph when not set; may stay absent
    float delay = 0;
    bool puzzleOn = false;

    void ActivatePuzzleMode(bool on);
    // Opens the lock when every wheel matches. A combination whose length differs from the wheels never
    // matches: reading past either list would judge a digit nobody set.
    void CheckSolution();
    bool Matches() const;

protected:
    void Start() override;

private:
    nh::Routine PuzzleLoop();
    void PuzzleStep();
    nh::RoutineHandle loop_;
};

} // namespace OrsolinClone
