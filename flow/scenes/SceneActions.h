#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/graph/GraphOwner.h"
#include "engine/graph/Task.h"
#include "engine/graph/Value.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh {
class AudioSource;
class Transform;
} // namespace nh

namespace GraphTasks {

// Ends `task` when a tween it started completes, unless the task has run again since or its graph is
// gone (these tweens are not stopped with the task).
std::function<void()> EndOnCompletion(nh::ActionTask& task, int& runs);

// Starts a new game: loads the build indexes of `SceneNames` in the background with their activation
// held, waits until every load is nearly ready (0.9), lets them all activate in order, and once they
// have, makes build index 1 the active scene.
class LoadSceneAsync : public nh::ActionTask {
public:
    nh::Param<nh::Value::List> SceneNames; // build indexes, despite the name
    nh::Param<nh::LoadSceneMode> Mode{nh::LoadSceneMode::Single};

    // The loads of the current run; each run starts a fresh list.
    std::vector<std::shared_ptr<nh::AsyncOperation>> loads;

protected:
    void OnExecute() override;
    void OnUpdate() override;

private:
    bool activating_ = false;
};

// Fades a source's volume over `Speed` seconds; optionally starts it first, and stops it or resets
// its volume when the fade completes.
class FadeAudio : public nh::ActionTaskOf<nh::AudioSource> {
public:
    nh::Param<float> EndVolume{0.0f};
    nh::Param<float> Speed{1.0f};
    nh::Param<bool> WaitUntilComplete{false};
    nh::Param<bool> Play{false};
    nh::Param<bool> Stop{false};
    nh::Param<float> ResetVolume{-1.0f};

    std::string Summary() const;

protected:
    void OnExecute() override;

private:
    int runs_ = 0;
};

// Fades the opacity of the agent's renderer (its own material instance) over `Speed` seconds.
class FadeMaterial : public nh::ActionTaskOf<nh::Transform> {
public:
    nh::Param<float> EndValue{0.0f};
    nh::Param<float> Speed{1.0f};
    nh::Param<bool> WaitUntilComplete{false};

    std::string Summary() const;

protected:
    void OnExecute() override;

private:
    int runs_ = 0;
};

// Moves the scene fog (the main camera's) to a colour and an end distance over `Duration` seconds.
class FogTween : public nh::ActionTask {
public:
    nh::Param<nh::Color> TargetFogColor{nh::Color{0.5f, 0.5f, 0.5f, 1.0f}};
    nh::Param<float> EndDistTarget{200.0f};
    nh::Param<float> Duration{0.0f};

    std::string Summary() const;

protected:
    void OnExecute() override;
};

// Sets, or tweens over `Duration` seconds when `Wait`, a float field of the agent found by name in
// the type registry. The agent is the first component of `targetType` (the transform when empty).
class TweenFloatField : public nh::ActionTask {
public:
    nh::Param<std::string> targetType;
    nh::Param<std::string> fieldName;
    nh::Param<float> setValue{0.0f};
    nh::Param<float> Duration{0.0f};
    nh::Param<bool> Wait{false};

    std::string Summary() const;

protected:
    std::string OnInit() override;
    std::type_index agentType() const override { return typeid(nh::Component); }
    nh::Component* FindAgent(nh::GameObject& object) const override;
    void OnExecute() override;

private:
    float* FieldOf(nh::Component& component) const;
    const nh::FieldInfo* field_ = nullptr;
    const nh::TypeInfo* fieldOwner_ = nullptr;
    int runs_ = 0;
};

// Writes an integer variable on the blackboard of the agent's graph owner.
class RemoteSetBBint : public nh::ActionTaskOf<nh::GraphOwner> {
public:
    nh::Param<std::string> varName;
    nh::Param<int> newValue{0};

    std::string Summary() const;

protected:
    void OnExecute() override;
};

} // namespace GraphTasks
