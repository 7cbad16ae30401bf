/*
 * Runs a state machine: one current state is entered, updated each tick and left through
 * transitions. A tick tries the condition transitions first, then updates the state, and takes a
 * plain transition once the state has finished; an event tries the transitions that name it, then
 * goes to the current state. Both paths end in ChangeState, which may be called again from inside
 * a state's entry or update. For that reason callers compare current_ or status_ again after
 * running tasks or conditions.
 */
#include "engine/graph/StateMachineGraph.h"

#include "engine/base/Log.h"
#include "engine/graph/BehaviourTree.h"

namespace nh {

namespace {
// Deep enough for any sane graph; a loop of states that switch from their entries stops here.
constexpr int MaxSwitchDepth = 32;

void BindTransitions(std::vector<Transition>& transitions, GraphContext& context) {
    for (Transition& t : transitions)
        if (t.condition) BindTask(*t.condition, context);
}
} // namespace

void State::Bind(GraphContext& context) { BindTransitions(transitions, context); }

void ActionState::Bind(GraphContext& context) {
    State::Bind(context);
    for (auto& a : actions) BindTask(*a, context);
}

void ActionState::Enter() {
    status_ = Status::Running;
    index_ = 0;
    failed_ = false;
    restart_ = false;
    done_.assign(actions.size(), false);
    Step();
}

Status ActionState::Update() {
    if (status_ == Status::Running) {
        if (restart_) {
            restart_ = false;
            index_ = 0;
            failed_ = false;
            done_.assign(actions.size(), false);
        }
        Step();
    }
    return status_;
}

// Ticks the actions until one has to wait or the list ends. If the second of three fails, a
// sequence never ticks the third, while a parallel list still runs it to its end; both then give
// Failure. Any final result other than Success counts as failed, and an empty list succeeds at
// once unless repeat is set.
void ActionState::Step() {
    if (parallel) {
        bool all = true;
        for (size_t i = 0; i < actions.size(); ++i) {
            if (done_[i]) continue;
            const Status s = actions[i]->Tick();
            // An action may have switched the machine away from this state.
            if (status_ != Status::Running) return;
            if (s == Status::Running) {
                all = false;
                continue;
            }
            done_[i] = true;
            failed_ |= s != Status::Success;
        }
        if (!all) return;
    } else {
        while (index_ < actions.size()) {
            const Status s = actions[index_]->Tick();
            if (status_ != Status::Running) return;
            if (s == Status::Running) return;
            if (s != Status::Success) {
                failed_ = true;
                break;
            }
            ++index_;
        }
    }
    if (repeat) {
        // The status stays Running and the list is reset only in the next Update, so actions that
        // end at once cannot loop forever within one tick.
        restart_ = true;
        return;
    }
    status_ = failed_ ? Status::Failure : Status::Success;
}

void ActionState::Exit() {
    // Set before the interrupts: when an action's own tick caused the switch, Step is still on the
    // stack and stops on seeing that the status is no longer Running.
    status_ = Status::Resting;
    for (auto& a : actions) a->Interrupt();
}

void ActionState::Pause() {
    for (auto& a : actions) a->Pause();
}
void ActionState::Resume() {
    for (auto& a : actions) a->Resume();
}

void GraphState::Bind(GraphContext& context) {
    State::Bind(context);
    graph->Bind(context);
}

void GraphState::Enter() {
    graph->Stop();
    graph->Start();
    // The nested graph may already finish inside Start, in which case Update returns this result
    // without ticking it.
    status_ = graph->status() == Status::Running ? Status::Running : graph->status();
}

Status GraphState::Update() {
    if (status_ == Status::Running) status_ = graph->Tick();
    return status_;
}

void GraphState::Exit() {
    graph->Stop();
    status_ = Status::Resting;
}

std::string StateMachineGraph::ResolveTargets() {
    auto resolve = [&](std::vector<Transition>& list) -> std::string {
        for (Transition& t : list) {
            const int i = IndexOf(t.to);
            if (i < 0) return t.to.empty() ? std::string("(empty)") : t.to;
            t.target = size_t(i);
        }
        return {};
    };
    if (std::string bad = resolve(anyState); !bad.empty()) return bad;
    for (auto& s : states)
        if (std::string bad = resolve(s->transitions); !bad.empty()) return bad;
    return {};
}

int StateMachineGraph::IndexOf(std::string_view state) const {
    // With duplicate names the first state in the list wins.
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i]->name == state) return int(i);
    return -1;
}

void StateMachineGraph::Bind(GraphContext& context) {
    Graph::Bind(context);
    BindTransitions(anyState, context);
    for (auto& s : states) s->Bind(context);
}

std::string StateMachineGraph::currentStateName() const {
    if (!current_) return {};
    std::string inner = current_->innerStateName();
    return inner.empty() ? current_->name : inner;
}

void StateMachineGraph::SetConditions(State& state, bool enabled) {
    for (Transition& t : state.transitions)
        if (t.condition) enabled ? t.condition->Enable() : t.condition->Disable();
}

void StateMachineGraph::ChangeState(size_t index) {
    if (index >= states.size()) return;
    GraphContext* context = context_;
    // The depth lives in the context, which nested graphs share. Counting from 0, if entries keep
    // switching between A and B, 32 nested switches go through and the next is dropped with the
    // current state left as it is.
    if (context && context->depth >= MaxSwitchDepth) {
        Log::Error("Graph '", context->file, "': state switches nest deeper than ", MaxSwitchDepth,
                   " (a loop of entries?); switch to '", states[index]->name, "' dropped");
        return;
    }
    if (context) ++context->depth;
    if (State* old = current_) {
        old->Exit();
        SetConditions(*old, false);
    }
    current_ = states[index].get();
    // A state's conditions are enabled only while it is current, and before Enter, whose first
    // step may already send events that check them.
    SetConditions(*current_, true);
    current_->Enter();
    // Enter may have switched further or stopped the machine, so the result is set only if this
    // state is still current; a nested switch has already set its own.
    if (ExitState* exit = dynamic_cast<ExitState*>(current_); exit && current_ == states[index].get())
        status_ = exit->success ? Status::Success : Status::Failure;
    if (context) --context->depth;
}

void StateMachineGraph::OnStart() {
    current_ = nullptr;
    for (Transition& t : anyState)
        if (t.condition) t.condition->Enable();
    if (states.empty()) {
        status_ = Status::Success;
        return;
    }
    // An index out of range falls back to the first state: with three states, a startState of 5
    // enters state 0.
    ChangeState(startState < states.size() ? startState : 0);
}

bool StateMachineGraph::Take(Transition& t, const GraphEvent* event) {
    // The value is stored before the switch, so the entered state's first step can already read
    // it.
    if (event && !t.storeValueIn.empty())
        if (Blackboard* board = context_ ? context_->blackboard.Get() : nullptr)
            board->SetValue(t.storeValueIn, event->value);
    ChangeState(t.target);
    return true;
}

bool StateMachineGraph::TryTransitions(const GraphEvent* event) {
    auto matches = [&](Transition& t) {
        if (event) return t.event == event->name && (!t.condition || t.condition->Check());
        return t.event.empty() && t.condition && t.condition->Check();
    };
    // A condition may send an event that switches the state while it is checked; that switch stands,
    // and the transitions of the state that was left are not tried any further.
    State* const from = current_;
    for (Transition& t : anyState) {
        // Otherwise an any-state condition that stays true would leave and re-enter its own target
        // on every tick.
        if (current_ && t.target < states.size() && states[t.target].get() == current_) continue;
        const bool matched = matches(t);
        if (current_ != from) return true;
        if (matched) return Take(t, event);
    }
    if (from)
        for (Transition& t : from->transitions) {
            const bool matched = matches(t);
            if (current_ != from) return true;
            if (matched) return Take(t, event);
        }
    return false;
}

Status StateMachineGraph::OnTick() {
    if (!current_) return status_;
    // A switch ends the tick here, because the new state has already run its first step in Enter.
    if (TryTransitions(nullptr)) return status_;
    State* ticking = current_;
    const Status s = ticking->Update();
    if (ticking != current_ || status_ != Status::Running) return status_;
    // A finished state without a plain transition stays current, and its condition and event
    // transitions are still tried later.
    if (IsFinished(s))
        for (Transition& t : ticking->transitions)
            if (t.event.empty() && !t.condition) return Take(t, nullptr), status_;
    return status_;
}

void StateMachineGraph::OnStop() {
    if (current_) {
        current_->Exit();
        SetConditions(*current_, false);
    }
    for (Transition& t : anyState)
        if (t.condition) t.condition->Disable();
    current_ = nullptr;
}

void StateMachineGraph::OnPause() {
    if (current_) current_->Pause();
}
void StateMachineGraph::OnResume() {
    if (current_) current_->Resume();
}

bool StateMachineGraph::OnEvent(const GraphEvent& event) {
    // The outer machine goes first: an event that switches it never reaches the graph nested in
    // the state.
    if (TryTransitions(&event)) return true;
    return current_ && current_->SendEvent(event);
}

} // namespace nh
