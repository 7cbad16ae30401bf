/*
 * Runs graph tasks of two sorts: actions, which can last over several ticks, and conditions, which
 * answer yes or no. Both go through EnsureInit, which resolves the agent and calls OnInit before
 * the task's working hooks run. A holder calls Tick repeatedly; status_ carries an action from
 * start to result, and EndAction or Interrupt takes it out of Running.
 */
#include "engine/graph/Task.h"

#include "engine/base/Log.h"
#include "engine/graph/GraphOwner.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"

namespace nh {

bool Task::SendEvent(std::string_view name) {
    GraphOwner* o = owner();
    return o ? o->SendEvent(name) : false;
}

RoutineHandle Task::StartRoutine(Routine routine) {
    GraphOwner* o = owner();
    if (!o) {
        LogError("cannot start a routine outside a graph owner");
        return {};
    }
    return o->StartRoutine(std::move(routine));
}

bool Task::EnsureInit() {
    GameObject* object = agentObject();
    // The outcome is kept per agent object: a failure is logged once, and a changed object causes
    // a fresh try. initDone_ tells a first call without an object from a repeated one, since
    // initFor_ starts out empty too.
    if (initDone_ && initFor_ == object) return !initFailed_;
    initFor_ = Ref<GameObject>(object);
    initDone_ = true;
    initFailed_ = false;
    agent_.Reset();
    if (agentType() != typeid(void)) {
        Component* found = object ? FindAgent(*object) : nullptr;
        if (!found) {
            initFailed_ = true;
            LogError(Str("agent of type '", TypeRegistry::NameOf(agentType()), "' missing on '",
                         object ? object->name() : std::string("(no object)"), "'"));
            return false;
        }
        agent_ = Ref<Component>(found);
    }
    if (std::string error = OnInit(); !error.empty()) {
        initFailed_ = true;
        LogError(error);
    }
    return !initFailed_;
}

void Task::LogError(std::string_view message) const {
    Log::Error("Graph '", context_ ? context_->file : std::string(), "' node '", nodeName_, "' task '", taskName_,
               "': ", message);
}

Status ActionTask::Tick() {
    // A result left by EndAction between ticks is handed out once; the tick after that starts the
    // task again.
    if (resultPending_) {
        resultPending_ = false;
        return status_;
    }
    ticking_ = true;
    if (status_ == Status::Running) {
        if (!paused_) OnUpdate();
    } else if (!EnsureInit()) {
        status_ = Status::Error;
    } else {
        status_ = Status::Running;
        paused_ = false;
        startTime_ = Time::time();
        OnExecute();
    }
    ticking_ = false;
    return status_;
}

void ActionTask::EndAction(bool success) {
    if (status_ != Status::Running) return;
    status_ = success ? Status::Success : Status::Failure;
    paused_ = false;
    // Ended from outside a tick (a routine, a handler): the holder reads the result at its next
    // tick instead of the task starting over.
    resultPending_ = !ticking_;
    OnStop(false);
}

void ActionTask::Interrupt() {
    resultPending_ = false;
    if (status_ != Status::Running) {
        // Error survives an interrupt; a finished task goes back to Resting without a second
        // OnStop.
        if (status_ != Status::Error) status_ = Status::Resting;
        return;
    }
    status_ = Status::Resting;
    paused_ = false;
    OnStop(true);
}

void ActionTask::Pause() {
    if (status_ != Status::Running || paused_) return;
    paused_ = true;
    pausedAt_ = Time::time();
    OnPause();
}

void ActionTask::Resume() {
    if (!paused_) return;
    paused_ = false;
    // Moves the start forward by the length of the pause: started at 10, paused at 12 and resumed
    // at 15 gives 13, so elapsedTime is still 2.
    startTime_ += Time::time() - pausedAt_;
    OnResume();
}

float ActionTask::elapsedTime() const { return (paused_ ? pausedAt_ : Time::time()) - startTime_; }

bool ConditionTask::Check() {
    // A failed initialisation gives false even when invert is set.
    if (!EnsureInit()) return false;
    if (!enabled_) Enable();
    const bool result = OnCheck();
    return invert ? !result : result;
}

void ConditionTask::Enable() {
    if (enabled_ || !EnsureInit()) return;
    enabled_ = true;
    OnEnable();
}

void ConditionTask::Disable() {
    if (!enabled_) return;
    enabled_ = false;
    OnDisable();
}

} // namespace nh
