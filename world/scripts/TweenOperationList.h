#pragma once

#include <vector>

#include "core/util/MinMaxPair.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/tween/Ease.h"

// Moves, turns or scales its own transform through a list of timed steps, after a random start delay,
// once or over and over. Nothing of it is saved.
class TweenOperationList : public nh::Component {
public:
    struct tweenOperation {
        enum class OperationType { Postion, Rotation, Scale };
        OperationType Type = OperationType::Postion;
        // The step's target, whatever the type: a world position, world Euler angles or a local scale.
        nh::Vector3 Rotate;
        float Delay = 0.0f;
        float Duration = 0.0f;
        // Kept for scene data: the steps play with the tweens' default ease.
        nh::Ease EaseType = nh::Ease::Unset;
        // The target is an offset from the value at the step's start.
        bool Reletive = false;
    };

    bool loop = false;
    bool playOnEnable = false;
    MinMaxPair startDelay;
    std::vector<tweenOperation> operations;

    // Starts a run of the steps; a second call while one runs starts a second run beside it. The start
    // delay is waited once a run; each step waits its delay, tweens over its duration and waits that
    // long; a frame passes after the last step before a loop starts again. Runs end with the component.
    void Play();

protected:
    void OnEnable() override;
};
