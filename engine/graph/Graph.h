#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/graph/Status.h"
#include "engine/graph/Task.h"
#include "engine/graph/Value.h"

namespace nh {

// An event sent to a graph by name, optionally with a value and a sender.
struct GraphEvent {
    std::string name;
    Value value;
    Ref<Object> sender;
};

// A variable a graph file declares: added to the blackboard (with its value) when it is missing.
struct VariableDecl {
    std::string name;
    VarType type;
    Value value;
};

// A behaviour tree or a state machine. Graphs nest: a tree may run a sub-graph as a node, a state
// machine may have tree and state-machine states. Game time only; everything runs on the caller's
// stack (no threads).
class Graph {
public:
    virtual ~Graph() = default;

    // Hands the context to every node and task and attaches bound parameters to its blackboard.
    // Called before Start and again whenever the blackboard changes.
    virtual void Bind(GraphContext& context) { context_ = &context; }

    // Start runs the graph's first step inside the call (a machine enters its start state, a tree
    // ticks once). Starting a running graph does nothing.
    void Start();
    void Stop();
    Status Tick();
    void Pause();
    void Resume();
    // Handled inside the call: transitions and entry actions run before it returns. False when
    // nothing took the event (it is then ignored).
    bool SendEvent(const GraphEvent& event);

    Status status() const { return status_; }
    bool isRunning() const { return status_ == Status::Running; }
    bool isPaused() const { return paused_; }
    // The innermost current state's name; empty when the graph is not running or has no states.
    virtual std::string currentStateName() const { return {}; }

    std::string name;
    std::vector<VariableDecl> variables;

protected:
    virtual void OnStart() = 0;
    virtual Status OnTick() = 0;
    virtual void OnStop() = 0;
    virtual void OnPause() {}
    virtual void OnResume() {}
    virtual bool OnEvent(const GraphEvent& event) { return false; }

    GraphContext* context_ = nullptr;
    Status status_ = Status::Resting;
    bool paused_ = false;
};

// Something that hears every event sent to the owner (conditions that latch events).
class GraphEventListener {
public:
    // True when the event concerned this listener.
    virtual bool OnGraphEvent(const GraphEvent& event) = 0;

protected:
    ~GraphEventListener() = default;
};

} // namespace nh
