#include "engine/time/RoutineRunner.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace nh {

// Routine coroutine plumbing -------------------------------------------------------------------

std::coroutine_handle<>
Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> self) noexcept {
    promise_type& promise = self.promise();
    RoutineRecord* record = promise.record;
    if (promise.continuation && record && !record->finished) {
        record->current = promise.continuation;
        return promise.continuation;
    }
    if (record) record->finished = true;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    // A failing routine ends, with a log line, like an exception in any engine callback; it never
    // takes the frame loop down with it.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("Routine ended by an exception");
    }
    if (record) record->finished = true;
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
    RoutineRecord* record = parent.promise().record;
    handle_.promise().record = record;
    handle_.promise().continuation = parent;
    if (record) record->current = handle_;
    return handle_;
}

namespace detail {

void SetPredicateWait(RoutineRecord& record, bool (*test)(void*), void* state) {
    record.predicate = test;
    record.predicateState = state;
    SetWait(record, WaitKind::Predicate);
}

void SetRoutineWait(RoutineRecord& record, RoutineHandle other) {
    record.waitingFor = other;
    SetWait(record, WaitKind::OtherRoutine);
}

bool IsRoutineRunning(const RoutineRecord& record, RoutineHandle other) { return record.runner->IsRunning(other); }

} // namespace detail

// Runner ---------------------------------------------------------------------------------------

RoutineRunner::~RoutineRunner() {
    for (RoutineRecord& record : pool_)
        if (record.inUse && record.top) {
            auto top = std::exchange(record.top, {});
            record.inUse = false;
            top.destroy();
        }
}

RoutineRecord* RoutineRunner::Find(RoutineHandle handle) const {
    if (handle.index == 0 || handle.index > pool_.size()) return nullptr;
    RoutineRecord* record = const_cast<RoutineRecord*>(&pool_[handle.index - 1]);
    if (!record->inUse || record->generation != handle.generation || record->finished || record->killed) return nullptr;
    return record;
}

RoutineHandle RoutineRunner::Start(Routine routine, const StartOptions& options) {
    auto top = routine.Release();
    if (!top) return {};
    uint32_t index;
    if (!freeIndices_.empty()) {
        index = freeIndices_.back();
        freeIndices_.pop_back();
    } else {
        pool_.emplace_back();
        index = static_cast<uint32_t>(pool_.size());
    }
    RoutineRecord& record = pool_[index - 1];
    const uint32_t generation = record.generation;
    record = RoutineRecord{};
    record.generation = generation;
    record.poolIndex = index - 1;
    record.runner = this;
    record.top = top;
    record.current = top;
    record.inUse = true;
    record.segment = options.segment;
    record.tag = options.tag;
    record.owner = options.owner;
    record.linked = options.linked;
    top.promise().record = &record;
    ++runningCount_;
    const RoutineHandle handle{index, generation};
    Step(record);
    return handle;
}

double RoutineRunner::ClockFor(const RoutineRecord& record) const {
    switch (record.segment) {
    case Segment::FixedUpdate: return clocks_.fixedTime;
    case Segment::RealtimeUpdate: return clocks_.realtime;
    case Segment::Update: break;
    }
    return clocks_.time;
}

void RoutineRunner::Step(RoutineRecord& record) {
    record.wait = WaitKind::None;
    record.running = true;
    record.current.resume();
    record.running = false;
    if (record.finished || record.killed) Finish(record);
}

void RoutineRunner::Finish(RoutineRecord& record) {
    if (!record.inUse) return;
    if (record.running) {
        record.killed = true; // a routine ending itself is torn down once its step returns
        return;
    }
    record.inUse = false;
    record.finished = true;
    ++record.generation; // queued entries of this record are stale from here on
    --runningCount_;
    freeIndices_.push_back(record.poolIndex + 1);
    // Destroying the frame runs the routine's destructors, which may start or kill other routines.
    if (auto top = std::exchange(record.top, {})) top.destroy();
    record.current = {};
}

bool RoutineRunner::Ready(const RoutineRecord& r, Pass pass) const {
    if (r.paused) return false;
    const bool laterStep = r.segment == Segment::FixedUpdate ? clocks_.fixedStepCount > r.suspendFixedStep
                                                             : clocks_.frameCount > r.suspendFrame;
    switch (r.wait) {
    case WaitKind::None: return false;
    case WaitKind::EndOfFrame: return true;
    case WaitKind::NextFixedStep: return clocks_.fixedStepCount > r.suspendFixedStep;
    case WaitKind::NextFrame: return laterStep;
    case WaitKind::Seconds: return laterStep && ClockFor(r) >= r.wakeTime;
    case WaitKind::RealSeconds: return laterStep && clocks_.realtime >= r.wakeTime;
    case WaitKind::Predicate: return laterStep && r.predicate(r.predicateState);
    case WaitKind::OtherRoutine: return laterStep && !IsRunning(r.waitingFor);
    }
    (void)pass;
    return false;
}

void RoutineRunner::RunPass(Pass pass) {
    const size_t p = static_cast<size_t>(pass);
    // Walk a swapped-out queue: routines that suspend again during the pass, and routines started
    // by it (their first step already ran), land in the fresh queue for the next pass.
    std::vector<Waiting>& walk = walking_[p];
    walk.clear();
    walk.swap(queues_[p]);
    std::vector<Waiting>& keep = queues_[p];
    for (size_t i = 0; i < walk.size(); ++i) {
        RoutineRecord& record = *walk[i].record;
        if (record.generation != walk[i].generation || !record.inUse || record.finished || record.killed) continue;
        if (record.running) { // cannot happen for a suspended routine; kept for safety
            keep.push_back(walk[i]);
            continue;
        }
        if (!Ready(record, pass)) {
            keep.push_back(walk[i]);
            continue;
        }
        // Component routines are killed when their owner is deactivated or destroyed; a linked
        // scheduler routine has to look: nothing ever resumes into a destroyed object.
        if (record.linked && !ObjectTable::Resolve(record.linked)) {
            Finish(record);
            continue;
        }
        Step(record);
    }
    walk.clear();
}

void RoutineRunner::RunFixedStepPass() {
    // Physics-segment routines first, then routines waiting for the fixed step.
    RunPass(Pass::Fixed);
    RunPass(Pass::FixedWait);
}
void RoutineRunner::RunFramePass() { RunPass(Pass::Frame); }
void RoutineRunner::RunEndOfFramePass() { RunPass(Pass::EndOfFrame); }

bool RoutineRunner::IsRunning(RoutineHandle handle) const { return Find(handle) != nullptr; }

bool RoutineRunner::IsPaused(RoutineHandle handle) const {
    const RoutineRecord* record = Find(handle);
    return record && record->paused;
}

void RoutineRunner::Kill(RoutineHandle handle) {
    if (RoutineRecord* record = Find(handle)) Finish(*record);
}

template <class F>
void RoutineRunner::ForEachLive(F&& action) {
    // Indices, not iterators: actions may start routines and grow the pool.
    for (size_t i = 0; i < pool_.size(); ++i) {
        RoutineRecord& record = pool_[i];
        if (record.inUse && !record.finished && !record.killed) action(record);
    }
}

int RoutineRunner::KillTag(std::string_view tag) {
    int count = 0;
    ForEachLive([&](RoutineRecord& record) {
        if (record.owner || record.tag != tag) return;
        Finish(record);
        ++count;
    });
    return count;
}

int RoutineRunner::KillAllSchedulerRoutines() {
    int count = 0;
    ForEachLive([&](RoutineRecord& record) {
        if (record.owner) return;
        Finish(record);
        ++count;
    });
    return count;
}

void RoutineRunner::KillOwnedBy(ObjectHandle owner) {
    ForEachLive([&](RoutineRecord& record) {
        if (record.owner == owner) Finish(record);
    });
}

void RoutineRunner::Pause(RoutineHandle handle) {
    RoutineRecord* record = Find(handle);
    if (!record || record->paused) return;
    record->paused = true;
    if (record->wait == WaitKind::Seconds) record->pausedRemaining = record->wakeTime - ClockFor(*record);
    if (record->wait == WaitKind::RealSeconds) record->pausedRemaining = record->wakeTime - clocks_.realtime;
}

void RoutineRunner::Resume(RoutineHandle handle) {
    RoutineRecord* record = Find(handle);
    if (!record || !record->paused) return;
    record->paused = false;
    // The remaining wait continues from now: time spent paused does not count.
    if (record->wait == WaitKind::Seconds) record->wakeTime = ClockFor(*record) + record->pausedRemaining;
    if (record->wait == WaitKind::RealSeconds) record->wakeTime = clocks_.realtime + record->pausedRemaining;
}

int RoutineRunner::PauseTag(std::string_view tag) {
    int count = 0;
    ForEachLive([&](RoutineRecord& record) {
        if (record.owner || record.tag != tag) return;
        Pause({record.poolIndex + 1, record.generation});
        ++count;
    });
    return count;
}

int RoutineRunner::ResumeTag(std::string_view tag) {
    int count = 0;
    ForEachLive([&](RoutineRecord& record) {
        if (record.owner || record.tag != tag) return;
        Resume({record.poolIndex + 1, record.generation});
        ++count;
    });
    return count;
}

void RoutineRunner::PauseAll() {
    ForEachLive([&](RoutineRecord& record) {
        if (!record.owner) Pause({record.poolIndex + 1, record.generation});
    });
}

void RoutineRunner::ResumeAll() {
    ForEachLive([&](RoutineRecord& record) {
        if (!record.owner) Resume({record.poolIndex + 1, record.generation});
    });
}

} // namespace nh
