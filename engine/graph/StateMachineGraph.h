#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/graph/Graph.h"

namespace nh {

// A way out of a state. An event transition is taken when the named event is sent (and its condition,
// if any, holds); a condition transition when its condition holds at a tick; a transition with
// neither when its state has finished. Transitions are tried in list order, the any-state's first. A
// condition that sends an event which switches the state while it is checked ends the trying: that
// switch stands, whatever the condition answers.
struct Transition {
    std::string to;
    size_t target = 0;
    std::string event;
    std::unique_ptr<ConditionTask> condition;
    std::string storeValueIn; // an event transition may copy the event's value into this variable
};

class State {
public:
    virtual ~State() = default;
    std::string name;
    std::vector<Transition> transitions;

    virtual void Bind(GraphContext& context);
    virtual void Enter() = 0;
    virtual Status Update() = 0;
    virtual void Exit() = 0;
    virtual void Pause() {}
    virtual void Resume() {}
    virtual bool SendEvent(const GraphEvent& event) { return false; }
    // Non-empty for nested machines: the state current inside.
    virtual std::string innerStateName() const { return {}; }
    Status status() const { return status_; }

protected:
    Status status_ = Status::Resting;
};

// Runs a list of actions on entry, one after the other (each starts as soon as the one before ends,
// within the same tick) or all together. Finished when all ended: failure if one failed (in sequence
// the rest are then skipped). With `repeat` the list starts over at the next tick and the state never
// finishes. Leaving the state interrupts whatever still runs.
class ActionState : public State {
public:
    std::vector<std::unique_ptr<ActionTask>> actions;
    bool parallel = false;
    bool repeat = false;

    void Bind(GraphContext& context) override;
    void Enter() override;
    Status Update() override;
    void Exit() override;
    void Pause() override;
    void Resume() override;

private:
    void Step();
    size_t index_ = 0;
    std::vector<bool> done_;
    bool failed_ = false;
    bool restart_ = false;
};

// A state that runs a nested tree or state machine; finished when it finishes.
class GraphState : public State {
public:
    std::unique_ptr<Graph> graph;

    void Bind(GraphContext& context) override;
    void Enter() override;
    Status Update() override;
    void Exit() override;
    void Pause() override { graph->Pause(); }
    void Resume() override { graph->Resume(); }
    bool SendEvent(const GraphEvent& event) override { return graph->SendEvent(event); }
    std::string innerStateName() const override { return graph->currentStateName(); }
};

// Entering it finishes the machine with success or failure.
class ExitState : public State {
public:
    bool success = true;
    void Enter() override { status_ = success ? Status::Success : Status::Failure; }
    Status Update() override { return status_; }
    void Exit() override { status_ = Status::Resting; }
};

class StateMachineGraph : public Graph {
public:
    std::vector<std::unique_ptr<State>> states;
    size_t startState = 0;
    std::vector<Transition> anyState;

    // Resolves every transition's target by name; returns the first unknown name, or empty.
    std::string ResolveTargets();
    int IndexOf(std::string_view state) const;

    void Bind(GraphContext& context) override;
    std::string currentStateName() const override;
    State* currentState() const { return current_; }

    // Switches now (exit, then entry); used by transitions and by code that forces a state.
    void ChangeState(size_t index);

protected:
    void OnStart() override;
    Status OnTick() override;
    void OnStop() override;
    void OnPause() override;
    void OnResume() override;
    bool OnEvent(const GraphEvent& event) override;

private:
    bool TryTransitions(const GraphEvent* event);
    bool Take(Transition& t, const GraphEvent* event);
    void SetConditions(State& state, bool enabled);

    State* current_ = nullptr;
};

} // namespace nh
