#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Transform;
}

// A wall clock that keeps its own time from the scene's `hour` and `minutes`, `clockSpeed` times as fast
// as game time, and sets its hands (the children "rotation_axis_pointer_seconds", "..._minutes" and
// "..._hour", each turning about its local z axis): 6 degrees a second, 6 a minute, and 30 an hour plus
// half a degree a minute. The hours run 0 to 23.
class Clock : public nh::Component {
public:
    int minutes = 0;
    int hour = 0;
    float clockSpeed = 1.0f;
    int seconds = 0;
    float msecs = 0;
    nh::Ref<nh::Transform> secondHand, minuteHand, hourHand;

    // Moves the time on by `deltaTime` game seconds and sets the hands.
    void Advance(float deltaTime);

protected:
    void Start() override;
    void Update() override;

private:
    void SetHands();
};
