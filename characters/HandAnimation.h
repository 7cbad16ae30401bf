#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Animator;
}

namespace Humanoid {

// Blends a character's hands into a holding pose: each pose is an animator state of the same name,
// cross-faded over half a second. Scene and graph events set it.
class HandAnimation : public nh::Component {
public:
    enum class StateType { Bypass = 0, HoldBoth = 1, HoldRight = 2, HoldLeft = 3 };

    StateType State() const { return state_; }
    void SetState(StateType value);
    void StateSet(StateType value) { SetState(value); }

    int handLayer() const { return handLayer_; }

protected:
    void Start() override;

private:
    nh::Ref<nh::Animator> animator_;
    int handLayer_ = -1;
    StateType state_ = StateType::Bypass;
};

} // namespace Humanoid
