#pragma once

#include <memory>

#include "engine/base/Vector3.h"
#include "engine/graph/Param.h"
#include "engine/graph/Task.h"
#include "engine/object/Ref.h"

namespace nh {
class AudioClip;
class AudioSource;
class Transform;
} // namespace nh

// Graph tasks and conditions on plain scene objects: their layers, tweens and bodies, and the tests
// scripted moments make on them. Destroyed entries of a list are passed over.
namespace GraphTasks {

// Moves each listed object (not its children) to physics layer `Layer`.
class ChangeObjectsLayers : public nh::ActionTask {
public:
    nh::Param<int> Layer{0};
    nh::Param<nh::Value::List> objs;

protected:
    void OnExecute() override;
};

// Completes every tween on `target` at once (each jumps to its end) and logs it.
class TransformKillTweens : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::Transform>> target;

protected:
    void OnExecute() override;
};

// Wakes each listed body and pushes it with `force` as a continuous force for the next step.
class ActivateRigidbodies : public nh::ActionTask {
public:
    nh::Param<nh::Value::List> rb;
    nh::Param<nh::Vector3> force;

protected:
    void OnExecute() override;
};

class CheckIfTParentHasChild : public nh::ConditionTask {
public:
    nh::Param<nh::Ref<nh::Transform>> parentCheck;

protected:
    bool OnCheck() override;
};

class CheckIfTargetNull : public nh::ConditionTask {
public:
    nh::Param<nh::Ref<nh::Transform>> target;

protected:
    bool OnCheck() override;
};

class CompareAudioClip : public nh::ConditionTask {
public:
    nh::Param<nh::Ref<nh::AudioSource>> audioSource;
    nh::Param<std::shared_ptr<nh::AudioClip>> audioClip;

protected:
    bool OnCheck() override;
};

class CheckIfRigidbody : public nh::ConditionTask {
public:
    nh::Param<nh::Ref<nh::Transform>> target;

protected:
    bool OnCheck() override;
};

} // namespace GraphTasks
