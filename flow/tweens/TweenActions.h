#pragma once

#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Vector3.h"
#include "engine/graph/Task.h"
#include "engine/object/Ref.h"
#include "engine/tween/Tween.h"

namespace nh {
class Light;
class Rigidbody;
class Transform;
} // namespace nh

namespace GraphTasks {

// What the tween actions share: each starts its tweens with `delay`, `easeType` and a fresh id, and
// either ends at once (the tweens run on) or waits `duration` + `delay` seconds of game time. A
// waiting action completes its tweens when its time is up and kills them where they stand when the
// graph stops it early; tweens of a destroyed agent end quietly.
class TweenAction : public nh::ActionTask {
public:
    nh::Param<float> delay{0.0f};
    nh::Param<float> duration{0.5f};
    nh::Param<nh::Ease> easeType{nh::Ease::Linear};
    nh::Param<bool> waitActionFinish{true};

    // The ids of the tweens of the current run.
    const std::vector<std::string>& ids() const { return ids_; }

protected:
    void OnExecute() override;
    void OnUpdate() override;
    void OnStop(bool interrupted) override;

    // Starts the member's tweens through Begin; false when none was needed (the action ends at once).
    virtual bool StartTweens() = 0;
    // Gives the tween the shared options and an id of its own.
    void Begin(nh::Tween tween);
    // Speed-based tweens do not end with the wait: they are left where they stand.
    bool completeOnEnd_ = true;

private:
    std::vector<std::string> ids_;
};

template <class T>
class TweenActionOf : public TweenAction {
public:
    T* agent() const { return static_cast<T*>(agentComponent()); }

protected:
    std::type_index agentType() const override { return typeid(T); }
    nh::Component* FindAgent(nh::GameObject& object) const override { return object.GetComponent<T>(); }
};

class TweenLight : public TweenActionOf<nh::Light> {
public:
    nh::Param<float> EndIntensity{1.0f};
    nh::Param<nh::Color> EndColor{nh::Color::white()};
    std::string Summary() const;

protected:
    bool StartTweens() override;
};

class TweenPositionLocal : public TweenActionOf<nh::Transform> {
public:
    nh::Param<nh::Vector3> vector;
    nh::Param<bool> relative{false};
    std::string Summary() const;

protected:
    bool StartTweens() override;
};

// Euler angles in degrees, turning the short way.
class TweenRotationLocal : public TweenActionOf<nh::Transform> {
public:
    nh::Param<nh::Vector3> vector;
    nh::Param<bool> relative{false};
    std::string Summary() const;

protected:
    bool StartTweens() override;
};

// Moves and turns a body with the physics to a target's world position and angles.
class TweenRigidbody : public TweenActionOf<nh::Rigidbody> {
public:
    nh::Param<nh::Ref<nh::Transform>> Target;
    nh::Param<bool> Pos{false};
    nh::Param<bool> Rot{false};
    nh::Param<bool> useSnapping{false};
    std::string Summary() const;

protected:
    bool StartTweens() override;
};

// Moves and turns a transform to a target's position (plus `PosOffset`) and angles, in world or
// local coordinates; with `speedBased` the duration is a speed, while the wait still lasts
// `duration` + `delay` seconds.
class TweenTransform : public TweenActionOf<nh::Transform> {
public:
    nh::Param<nh::Ref<nh::Transform>> Target;
    nh::Param<bool> Pos{false};
    nh::Param<bool> Rot{false};
    nh::Param<nh::Vector3> PosOffset;
    nh::Param<bool> useSnapping{false};
    nh::Param<bool> speedBased{false};
    nh::Param<bool> local{false};
    std::string Summary() const;

protected:
    bool StartTweens() override;
};

} // namespace GraphTasks
