#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/graph/Graph.h"

namespace nh {

// Game-time stopwatch that leaves out the time spent paused.
class GameTimer {
public:
    void Start();
    float elapsed() const;
    void Pause();
    void Resume();

private:
    float start_ = 0;
    float pausedAt_ = 0;
    bool paused_ = false;
};

// A behaviour-tree node. Tick returns Running, Success or Failure (Error counts as Failure for
// parents; Optional children are skipped). Halt stops a running node (its running tasks are
// interrupted) and readies it for a fresh run. Disable runs when the whole graph stops: conditions
// are disabled then, not on every reset, so an event a condition latched is not dropped between runs.
class Node {
public:
    virtual ~Node() = default;

    Status Tick();
    void Halt();
    virtual void Bind(GraphContext& context) {}
    virtual void Disable() {}
    virtual void Pause() {}
    virtual void Resume() {}
    virtual bool SendEvent(const GraphEvent& event) { return false; }
    virtual std::string currentStateName() const { return {}; }

    Status status() const { return status_; }
    std::string name;

protected:
    virtual Status OnTick() = 0;
    virtual void OnHalt() {}

    Status status_ = Status::Resting;
};

class CompositeNode : public Node {
public:
    std::vector<std::unique_ptr<Node>> children;
    Node& Add(std::unique_ptr<Node> child) {
        children.push_back(std::move(child));
        return *children.back();
    }
    void Bind(GraphContext& context) override;
    void Disable() override;
    void Pause() override;
    void Resume() override;
    bool SendEvent(const GraphEvent& event) override;
    std::string currentStateName() const override;

protected:
    void OnHalt() override;
    size_t current_ = 0;
};

// Runs children in order until one fails. Dynamic: earlier children are checked again every tick and
// a later running child is halted when one of them fails or runs (reactive conditions).
class SequenceNode : public CompositeNode {
public:
    bool dynamic = false;

protected:
    Status OnTick() override;
};

// Runs children in order until one succeeds. Dynamic as for the sequence.
class SelectorNode : public CompositeNode {
public:
    bool dynamic = false;

protected:
    Status OnTick() override;
};

enum class ParallelPolicy { FirstFailure, FirstSuccess, FirstSuccessOrFailure };

// Ticks every unfinished child each tick. FirstFailure: fails on the first failure, succeeds when all
// succeeded. FirstSuccess: the mirror. FirstSuccessOrFailure: the first child to finish decides.
// Children still running when the result is known are halted.
class ParallelNode : public CompositeNode {
public:
    ParallelPolicy policy = ParallelPolicy::FirstFailure;

protected:
    Status OnTick() override;
    void OnHalt() override;

private:
    std::vector<bool> done_;
};

// A selector over its children in a new random order (shared random generator) for every run.
class RandomSelectorNode : public CompositeNode {
protected:
    Status OnTick() override;
    void OnHalt() override;

private:
    std::vector<size_t> order_;
};

class DecoratorNode : public Node {
public:
    std::unique_ptr<Node> child;
    std::unique_ptr<ConditionTask> condition; // used by the condition decorators
    void Bind(GraphContext& context) override;
    void Disable() override;
    void Pause() override;
    void Resume() override;
    bool SendEvent(const GraphEvent& event) override;
    std::string currentStateName() const override;

protected:
    void OnHalt() override;
    Status TickChild();
};

class InverterNode : public DecoratorNode {
protected:
    Status OnTick() override;
};

enum class RepeatMode { Times, Forever, UntilSuccess, UntilFailure };

// Runs the child again after it finishes; one run of the child per tick at most, so a child that
// finishes at once cannot lock the frame.
class RepeatNode : public DecoratorNode {
public:
    RepeatMode mode = RepeatMode::Times;
    Param<int> count{1};
    void Bind(GraphContext& context) override;

protected:
    Status OnTick() override;

private:
    int done_ = 0;
};

// Halts the child and fails as soon as the condition holds (checked every tick).
class InterruptorNode : public DecoratorNode {
protected:
    Status OnTick() override;
};

// Runs the child only when the condition holds at its start (fails otherwise). Dynamic: checked
// every tick, and a false check halts the running child.
class ConditionalNode : public DecoratorNode {
public:
    bool dynamic = false;

protected:
    Status OnTick() override;
};

// After the child finishes, fails without running it for `seconds` of game time.
class CooldownNode : public DecoratorNode {
public:
    Param<float> seconds{1.0f};
    void Bind(GraphContext& context) override;

protected:
    Status OnTick() override;

private:
    float readyAt_ = -1e30f;
};

// Halts the child and fails when it has been running longer than `seconds` of game time.
class TimeoutNode : public DecoratorNode {
public:
    Param<float> seconds{1.0f};
    void Bind(GraphContext& context) override;
    void Pause() override;
    void Resume() override;

protected:
    Status OnTick() override;

private:
    GameTimer timer_;
};

// Succeeds after `seconds` of game time (a zero wait succeeds at the next tick).
class WaitNode : public Node {
public:
    Param<float> seconds{1.0f};
    void Bind(GraphContext& context) override;
    void Pause() override { timer_.Pause(); }
    void Resume() override { timer_.Resume(); }

protected:
    Status OnTick() override;

private:
    GameTimer timer_;
};

class ActionNode : public Node {
public:
    explicit ActionNode(std::unique_ptr<ActionTask> t) : task(std::move(t)) {}
    std::unique_ptr<ActionTask> task;
    void Bind(GraphContext& context) override;
    void Pause() override { task->Pause(); }
    void Resume() override { task->Resume(); }

protected:
    Status OnTick() override;
    void OnHalt() override { task->Interrupt(); }
};

class ConditionNode : public Node {
public:
    explicit ConditionNode(std::unique_ptr<ConditionTask> t) : task(std::move(t)) {}
    std::unique_ptr<ConditionTask> task;
    void Bind(GraphContext& context) override;
    void Disable() override { task->Disable(); }

protected:
    Status OnTick() override;
};

// Runs a nested graph (tree or state machine) as a leaf: running while it runs, then its result.
class SubGraphNode : public Node {
public:
    explicit SubGraphNode(std::unique_ptr<Graph> g) : graph(std::move(g)) {}
    std::unique_ptr<Graph> graph;
    void Bind(GraphContext& context) override { graph->Bind(context); }
    void Disable() override { graph->Stop(); }
    void Pause() override { graph->Pause(); }
    void Resume() override { graph->Resume(); }
    bool SendEvent(const GraphEvent& event) override { return graph->SendEvent(event); }
    std::string currentStateName() const override { return graph->currentStateName(); }

protected:
    Status OnTick() override;
    void OnHalt() override { graph->Stop(); }
};

// A behaviour tree. With `repeat` (the default) the root runs again after it finishes, one run per
// tick at most; without, the tree finishes with the root's result.
class BehaviourTree : public Graph {
public:
    std::unique_ptr<Node> root;
    bool repeat = true;

    void Bind(GraphContext& context) override;
    std::string currentStateName() const override { return root ? root->currentStateName() : std::string(); }

protected:
    void OnStart() override;
    Status OnTick() override;
    void OnStop() override;
    void OnPause() override;
    void OnResume() override;
    bool OnEvent(const GraphEvent& event) override;
};

// Attaches a task to the context: its agent, blackboard and registered parameters.
void BindTask(Task& task, GraphContext& context);

} // namespace nh
