#pragma once

#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/graph/Param.h"
#include "engine/graph/Status.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"

namespace nh {

class GraphOwner;
class Routine;
struct GraphEvent;
class GraphEventListener;

// What every task and node of one running graph shares: the owner, its object (the default agent),
// the blackboard and, while an event is being handled, that event.
struct GraphContext {
    GraphOwner* owner = nullptr; // the owner holds the graph, so it outlives every task
    Ref<GameObject> agent;
    Ref<Blackboard> blackboard;
    std::string file;                  // for messages
    const GraphEvent* event = nullptr; // the event being handled, if any
    int depth = 0;                     // nesting of synchronous event handling, to stop loops
    std::vector<GraphEventListener*> listeners;
};

// Base of action and condition tasks. A task's agent is a component of the owner's object, resolved
// when the task is first used with that object; a task whose agent is missing reports an error.
class Task {
public:
    virtual ~Task() = default;

    const std::string& taskName() const { return taskName_; }
    const std::string& nodeName() const { return nodeName_; }
    // Set by whoever builds the graph (the loader, or code).
    void SetNames(std::string taskName, std::string nodeName) {
        taskName_ = std::move(taskName);
        nodeName_ = std::move(nodeName);
    }
    void SetContext(GraphContext* context) { context_ = context; }

    GraphOwner* owner() const { return context_ ? context_->owner : nullptr; }
    GameObject* agentObject() const { return context_ ? context_->agent.Get() : nullptr; }
    Blackboard* blackboard() const { return context_ ? context_->blackboard.Get() : nullptr; }
    // The event being handled right now (inside a synchronous SendEvent), or null.
    const GraphEvent* currentEvent() const { return context_ ? context_->event : nullptr; }
    // Sends an event to the owner's graph; handled before this returns.
    bool SendEvent(std::string_view name);

    // Runs a routine on the owner component: it ends with the owner, so a routine that ends this
    // task (or reads it) never outlives it.
    RoutineHandle StartRoutine(Routine routine);

    // Ensures the task is initialised for the current agent. False (and an error logged once) when the
    // agent is missing or OnInit failed.
    bool EnsureInit();
    bool initFailed() const { return initFailed_; }

protected:
    // Returns an error text to refuse to run (logged with the graph, node and task names).
    virtual std::string OnInit() { return {}; }

    // The component type the agent must be; none means the owner's object itself.
    virtual std::type_index agentType() const { return typeid(void); }
    virtual Component* FindAgent(GameObject& object) const { return nullptr; }
    Component* agentComponent() const { return agent_.Get(); }

    void LogError(std::string_view message) const;

private:
    GraphContext* context_ = nullptr;
    std::string taskName_;
    std::string nodeName_;
    Ref<GameObject> initFor_;
    Ref<Component> agent_;
    bool initDone_ = false;
    bool initFailed_ = false;
};

// An action: execute when started, update each tick while running, stop when it ends or is
// interrupted. It runs until EndAction, which may be called from anywhere (inside OnExecute, later
// updates, routines, tweens, event handlers); ending a task that is not running does nothing.
class ActionTask : public Task {
public:
    // Called by the node that holds the task, once per tick: starts it when it is not running.
    Status Tick();
    void EndAction(bool success);
    // Stops a running task (the graph moved on); OnStop(true) runs.
    void Interrupt();
    void Pause();
    void Resume();

    Status status() const { return status_; }
    bool isRunning() const { return status_ == Status::Running; }
    bool isPaused() const { return paused_; }
    // Game time since this run started, without the time spent paused.
    float elapsedTime() const;

protected:
    virtual void OnExecute() {}
    virtual void OnUpdate() {}
    virtual void OnStop(bool interrupted) {}
    virtual void OnPause() {}
    virtual void OnResume() {}

private:
    Status status_ = Status::Resting;
    bool paused_ = false;
    bool ticking_ = false;
    bool resultPending_ = false;
    float startTime_ = 0;
    float pausedAt_ = 0;
};

// A condition: checked by the node or transition that holds it. Enabled before its first check and
// disabled when its node or state is left, so it can listen to events only while it matters.
class ConditionTask : public Task {
public:
    bool Check();
    void Enable();
    void Disable();
    bool isEnabled() const { return enabled_; }

    bool invert = false;

protected:
    virtual bool OnCheck() { return true; }
    virtual void OnEnable() {}
    virtual void OnDisable() {}

private:
    bool enabled_ = false;
};

// Tasks whose agent is a component of type T on the owner's object.
template <class T>
class ActionTaskOf : public ActionTask {
public:
    T* agent() const { return static_cast<T*>(agentComponent()); }

protected:
    std::type_index agentType() const override { return typeid(T); }
    Component* FindAgent(GameObject& object) const override { return object.GetComponent<T>(); }
};

template <class T>
class ConditionTaskOf : public ConditionTask {
public:
    T* agent() const { return static_cast<T*>(agentComponent()); }

protected:
    std::type_index agentType() const override { return typeid(T); }
    Component* FindAgent(GameObject& object) const override { return object.GetComponent<T>(); }
};

} // namespace nh
