/*
 * Runs behaviour trees by recursive ticks: the tree ticks its root, parents tick children and turn
 * their results into their own, and leaves run tasks, timers or nested graphs. While OnTick runs,
 * status_ still holds the previous tick's result, which is how timers, counters and start
 * conditions tell a fresh run from a continued one. A composite that finishes resets its children
 * through OnHalt, so its next run begins at the first child. Bind gives tasks their context and
 * attaches parameters to the blackboard, so it belongs before the first tick.
 */
#include "engine/graph/BehaviourTree.h"

#include "engine/base/Random.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/time/Time.h"

namespace nh {

namespace {
bool Failed(Status s) { return s == Status::Failure || s == Status::Error; }
} // namespace

// Parameters are found through the task's dynamic type. A type without a registry entry gets the
// context but no blackboard attachment.
void BindTask(Task& task, GraphContext& context) {
    task.SetContext(&context);
    if (const TaskInfo* info = TaskRegistry::FindByType(typeid(task)))
        for (const TaskParamInfo& p : info->params) p.get(task).Attach(context.blackboard.Get());
}

void GameTimer::Start() {
    start_ = Time::time();
    paused_ = false;
}
// While paused, the time is frozen at the moment of the pause.
float GameTimer::elapsed() const { return (paused_ ? pausedAt_ : Time::time()) - start_; }
void GameTimer::Pause() {
    // A second pause must not move pausedAt_, or the time paused so far would count as elapsed.
    if (paused_) return;
    paused_ = true;
    pausedAt_ = Time::time();
}
void GameTimer::Resume() {
    if (!paused_) return;
    paused_ = false;
    // Moving the start forward removes the pause. Started at 10, paused at 14 and resumed at 20,
    // start_ becomes 16, so at 21 the timer reads 5.
    start_ += Time::time() - pausedAt_;
}

Status Node::Tick() {
    status_ = OnTick();
    return status_;
}

void Node::Halt() {
    // OnHalt runs whatever the status is, so halting a branch also calls Interrupt on action tasks
    // that are not running.
    OnHalt();
    status_ = Status::Resting;
}

// Composites -----------------------------------------------------------------------------------

void CompositeNode::Bind(GraphContext& context) {
    for (auto& c : children) c->Bind(context);
}
void CompositeNode::Disable() {
    for (auto& c : children) c->Disable();
}
void CompositeNode::Pause() {
    for (auto& c : children) c->Pause();
}
void CompositeNode::Resume() {
    for (auto& c : children) c->Resume();
}
bool CompositeNode::SendEvent(const GraphEvent& event) {
    // The result is gathered without stopping early, so each running child receives the event even
    // after another has handled it.
    bool handled = false;
    for (auto& c : children)
        if (c->status() == Status::Running) handled |= c->SendEvent(event);
    return handled;
}
std::string CompositeNode::currentStateName() const {
    for (const auto& c : children)
        if (c->status() == Status::Running)
            if (std::string n = c->currentStateName(); !n.empty()) return n;
    return {};
}
void CompositeNode::OnHalt() {
    for (auto& c : children) c->Halt();
    current_ = 0;
}

Status SequenceNode::OnTick() {
    // A plain sequence resumes at the child that was running; a dynamic one starts over and ticks
    // the earlier children again.
    for (size_t i = dynamic ? 0 : current_; i < children.size(); ++i) {
        const Status s = children[i]->Tick();
        if (s == Status::Success || s == Status::Optional) continue;
        // A later child may still be running from the previous tick, when the earlier ones let the
        // sequence through. It has to stop now that child i holds the sequence up.
        if (dynamic)
            for (size_t later = i + 1; later < children.size(); ++later) children[later]->Halt();
        if (s == Status::Running) {
            current_ = i;
            return Status::Running;
        }
        OnHalt();
        return Status::Failure;
    }
    // Reached when no child failed or is running, so an empty sequence succeeds.
    OnHalt();
    return Status::Success;
}

Status SelectorNode::OnTick() {
    for (size_t i = dynamic ? 0 : current_; i < children.size(); ++i) {
        const Status s = children[i]->Tick();
        // Optional moves on like a failure here, so a selector with only optional children fails.
        if (Failed(s) || s == Status::Optional) continue;
        if (dynamic)
            for (size_t later = i + 1; later < children.size(); ++later) children[later]->Halt();
        if (s == Status::Running) {
            current_ = i;
            return Status::Running;
        }
        OnHalt();
        return Status::Success;
    }
    OnHalt();
    return Status::Failure;
}

void ParallelNode::OnHalt() {
    CompositeNode::OnHalt();
    done_.clear();
}

Status ParallelNode::OnTick() {
    // Flags last from tick to tick, so a finished child is not ticked again during this run.
    // OnHalt clears them, and this refills them with false.
    done_.resize(children.size(), false);
    bool anyFailed = false, anySucceeded = false;
    for (size_t i = 0; i < children.size(); ++i) {
        if (done_[i]) continue;
        const Status s = children[i]->Tick();
        if (s == Status::Running) continue;
        done_[i] = true;
        if (s == Status::Optional) continue;
        const bool failed = Failed(s);
        anyFailed |= failed;
        anySucceeded |= !failed;
        const bool decides = policy == ParallelPolicy::FirstSuccessOrFailure ||
                             (policy == ParallelPolicy::FirstFailure && failed) ||
                             (policy == ParallelPolicy::FirstSuccess && !failed);
        // The first deciding child ends the loop at once. Children after it are not ticked this
        // time, only halted.
        if (decides) {
            OnHalt();
            return failed ? Status::Failure : Status::Success;
        }
    }
    for (bool d : done_)
        if (!d) return Status::Running;
    OnHalt();
    // A success would already have decided under this policy, so getting here means failures or
    // optional children only.
    if (policy == ParallelPolicy::FirstSuccess) return anySucceeded ? Status::Success : Status::Failure;
    // Under the other two policies a failure would have returned above, so this gives Success,
    // also when there are no children.
    return anyFailed ? Status::Failure : Status::Success;
}

void RandomSelectorNode::OnHalt() {
    CompositeNode::OnHalt();
    order_.clear();
}

Status RandomSelectorNode::OnTick() {
    // OnHalt empties the order, so a size mismatch marks a new run. While a child is running the
    // order stays fixed, because current_ is an index into it.
    if (order_.size() != children.size()) {
        order_.resize(children.size());
        for (size_t i = 0; i < order_.size(); ++i) order_[i] = i;
        // Shuffles from the back: each step swaps the last open slot with a random one from the
        // open part, itself included.
        for (size_t i = order_.size(); i > 1; --i)
            std::swap(order_[i - 1], order_[size_t(Random::Shared().Range(0, int(i)))]);
        current_ = 0;
    }
    for (size_t i = current_; i < order_.size(); ++i) {
        const Status s = children[order_[i]]->Tick();
        if (Failed(s) || s == Status::Optional) continue;
        if (s == Status::Running) {
            current_ = i;
            return Status::Running;
        }
        OnHalt();
        return Status::Success;
    }
    OnHalt();
    return Status::Failure;
}

// Decorators -----------------------------------------------------------------------------------

void DecoratorNode::Bind(GraphContext& context) {
    if (condition) BindTask(*condition, context);
    if (child) child->Bind(context);
}
void DecoratorNode::Disable() {
    if (condition) condition->Disable();
    if (child) child->Disable();
}
void DecoratorNode::Pause() {
    if (child) child->Pause();
}
void DecoratorNode::Resume() {
    if (child) child->Resume();
}
bool DecoratorNode::SendEvent(const GraphEvent& event) {
    return child && child->status() == Status::Running && child->SendEvent(event);
}
std::string DecoratorNode::currentStateName() const {
    return child && child->status() == Status::Running ? child->currentStateName() : std::string();
}
void DecoratorNode::OnHalt() {
    if (child) child->Halt();
}
// A decorator without a child acts as if the child had succeeded.
Status DecoratorNode::TickChild() { return child ? child->Tick() : Status::Success; }

Status InverterNode::OnTick() {
    const Status s = TickChild();
    if (s == Status::Success) return Status::Failure;
    if (Failed(s)) return Status::Success;
    // Running and Optional pass through unchanged.
    return s;
}

void RepeatNode::Bind(GraphContext& context) {
    DecoratorNode::Bind(context);
    count.Attach(context.blackboard.Get());
}

Status RepeatNode::OnTick() {
    // The count restarts only on a fresh run, since between repetitions this node keeps returning
    // Running.
    if (status_ != Status::Running) done_ = 0;
    // A count of zero or less succeeds without ticking the child.
    if (mode == RepeatMode::Times && count.value() <= 0) return Status::Success;
    const Status s = TickChild();
    if (s == Status::Running) return Status::Running;
    ++done_;
    switch (mode) {
    case RepeatMode::Times:
        // With a count of 3 and a child that finishes on each tick, two ticks return Running and
        // the third returns the last result. Earlier failures do not matter.
        if (done_ >= count.value()) {
            child->Halt();
            return Failed(s) ? Status::Failure : Status::Success;
        }
        break;
    case RepeatMode::Forever: break;
    case RepeatMode::UntilSuccess:
        if (s == Status::Success) {
            child->Halt();
            return Status::Success;
        }
        break;
    case RepeatMode::UntilFailure:
        if (Failed(s)) {
            child->Halt();
            return Status::Success;
        }
        break;
    }
    // The child is reset now and runs again on the next tick.
    if (child) child->Halt();
    return Status::Running;
}

Status InterruptorNode::OnTick() {
    // The check comes before the child's tick, so an interrupted child gets no further step.
    if (condition && condition->Check()) {
        if (child) child->Halt();
        return Status::Failure;
    }
    return TickChild();
}

Status ConditionalNode::OnTick() {
    // Without dynamic, a condition that turns false after the start does not stop the child.
    if ((status_ != Status::Running || dynamic) && condition && !condition->Check()) {
        if (child) child->Halt();
        return Status::Failure;
    }
    return TickChild();
}

void CooldownNode::Bind(GraphContext& context) {
    DecoratorNode::Bind(context);
    seconds.Attach(context.blackboard.Get());
}

Status CooldownNode::OnTick() {
    // The wait blocks only new runs. Halting does not clear readyAt_, so a cooldown outlasts a
    // reset of the tree.
    if (status_ != Status::Running && Time::time() < readyAt_) return Status::Failure;
    const Status s = TickChild();
    // Success and failure both start the cooldown; a child halted midway does not.
    if (s != Status::Running) readyAt_ = Time::time() + seconds.value();
    return s;
}

void TimeoutNode::Bind(GraphContext& context) {
    DecoratorNode::Bind(context);
    seconds.Attach(context.blackboard.Get());
}
void TimeoutNode::Pause() {
    timer_.Pause();
    DecoratorNode::Pause();
}
void TimeoutNode::Resume() {
    timer_.Resume();
    DecoratorNode::Resume();
}

Status TimeoutNode::OnTick() {
    if (status_ != Status::Running) timer_.Start();
    const Status s = TickChild();
    // The child ticks before the time is checked, so a child that finishes on the very tick the
    // limit is reached keeps its own result.
    if (s == Status::Running && timer_.elapsed() >= seconds.value()) {
        child->Halt();
        return Status::Failure;
    }
    return s;
}

// Leaves ---------------------------------------------------------------------------------------

void WaitNode::Bind(GraphContext& context) { seconds.Attach(context.blackboard.Get()); }

Status WaitNode::OnTick() {
    // The first tick only starts the clock, so even a zero wait takes two ticks.
    if (status_ != Status::Running) {
        timer_.Start();
        return Status::Running;
    }
    return timer_.elapsed() >= seconds.value() ? Status::Success : Status::Running;
}

void ActionNode::Bind(GraphContext& context) { BindTask(*task, context); }

Status ActionNode::OnTick() { return task->Tick(); }

void ConditionNode::Bind(GraphContext& context) { BindTask(*task, context); }

Status ConditionNode::OnTick() { return task->Check() ? Status::Success : Status::Failure; }

Status SubGraphNode::OnTick() {
    // A graph that is not running is stopped before it starts, so a new run does not continue from
    // the last one. Its status is read right after Start, because a graph can finish while
    // starting.
    if (graph->status() != Status::Running) {
        graph->Stop();
        graph->Start();
        return graph->status();
    }
    return graph->Tick();
}

// Tree -----------------------------------------------------------------------------------------

void BehaviourTree::Bind(GraphContext& context) {
    Graph::Bind(context);
    if (root) root->Bind(context);
}

void BehaviourTree::OnStart() {
    if (!root) {
        status_ = Status::Success;
        return;
    }
    // Leftover state from an earlier run is cleared before the first tick, which happens at once
    // and not on the next update.
    root->Halt();
    Tick();
}

Status BehaviourTree::OnTick() {
    if (!root) return Status::Success;
    const Status s = root->Tick();
    if (s == Status::Running) return Status::Running;
    // A repeating tree reports Running even when its root failed; only a tree without repeat
    // passes the result on.
    if (repeat) {
        root->Halt();
        return Status::Running;
    }
    return Failed(s) ? Status::Failure : Status::Success;
}

void BehaviourTree::OnStop() {
    if (!root) return;
    // Tasks are interrupted first, then conditions are disabled.
    root->Halt();
    root->Disable();
}

void BehaviourTree::OnPause() {
    if (root) root->Pause();
}
void BehaviourTree::OnResume() {
    if (root) root->Resume();
}

bool BehaviourTree::OnEvent(const GraphEvent& event) {
    // Events are dropped unless the root is running, in line with how composites and decorators
    // pass them down.
    return root && root->status() == Status::Running && root->SendEvent(event);
}

} // namespace nh
