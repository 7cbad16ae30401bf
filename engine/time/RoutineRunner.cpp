#include "engine/time/RoutineRunner.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace nh {

// Routine coroutine plumbing -------------------------------------------------------------------

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> self) noexcept {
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

void SetWait(RoutineRecord& record, WaitKind kind, double seconds) {
    record.wait = kind;
    const Clocks& clocks = record.runner->clocks_;
    record.suspendFrame = clocks.frameCount;
    record.suspendFixedStep = clocks.fixedStepCount;
    if (kind == WaitKind::Seconds) record.wakeTime = record.runner->ClockFor(record) + seconds;
    if (kind == WaitKind::RealSeconds) record.wakeTime = clocks.realtime + seconds;
}

void SetPredicateWait(RoutineRecord& record, bool (*test)(void*), void* state) {
    SetWait(record, WaitKind::Predicate);
    record.predicate = test;
    record.predicateState = state;
}

void SetRoutineWait(RoutineRecord& record, RoutineHandle other) {
    SetWait(record, WaitKind::OtherRoutine);
    record.waitingFor = other;
}

bool IsRoutineRunning(const RoutineRecord& record, RoutineHandle other) { return record.runner->IsRunning(other); }

} // namespace detail

// Runner ---------------------------------------------------------------------------------------

RoutineRunner::~RoutineRunner() {
    for (RoutineRecord* record : order_)
        if (record->inUse && record->top) {
            auto top = std::exchange(record->top, {});
            record->inUse = false;
            top.destroy();
        }
}

RoutineRecord* RoutineRunner::Find(RoutineHandle handle) const {
    if (handle.index == 0 || handle.index > pool_.size()) return nullptr;
    RoutineRecord* record = const_cast<RoutineRecord*>(&pool_[handle.index - 1]);
    if (!record->inUse || record->generation != handle.generation || record->finished || record->killed)
        return nullptr;
    return record;
}

RoutineHandle RoutineRunner::Start(Routine routine, const StartOptions& options) {
    auto top = routine.Release();
    if (!top) return {};
    if (passDepth_ == 0 && needsCompact_) Compact();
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
    order_.push_back(&record);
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
    record.predicate = nullptr;
    record.running = true;
    record.current.resume();
    record.running = false;
    if (record.finished || record.killed) Finish(record);
}

void RoutineRunner::Finish(RoutineRecord& record) {
    if (!record.inUse || record.running) {
        record.killed = true; // a routine ending itself is torn down once its step returns
        return;
    }
    record.inUse = false;
    record.finished = true;
    ++record.generation;
    --runningCount_;
    needsCompact_ = true;
    // Destroying the frame runs the routine's destructors, which may start or kill other routines.
    if (auto top = std::exchange(record.top, {})) top.destroy();
    record.current = {};
}

bool RoutineRunner::Ready(const RoutineRecord& r, Pass pass) const {
    if (!r.inUse || r.finished || r.killed || r.paused || r.running) return false;
    const Pass home = r.segment == Segment::FixedUpdate ? Pass::Fixed : Pass::Frame;
    const bool laterStep = home == Pass::Fixed ? clocks_.fixedStepCount > r.suspendFixedStep
                                               : clocks_.frameCount > r.suspendFrame;
    switch (r.wait) {
    case WaitKind::None: return false;
    case WaitKind::EndOfFrame: return pass == Pass::EndOfFrame;
    case WaitKind::NextFixedStep: return pass == Pass::FixedWait && clocks_.fixedStepCount > r.suspendFixedStep;
    case WaitKind::NextFrame: return pass == home && laterStep;
    case WaitKind::Seconds: return pass == home && laterStep && ClockFor(r) >= r.wakeTime;
    case WaitKind::RealSeconds: return pass == home && laterStep && clocks_.realtime >= r.wakeTime;
    case WaitKind::Predicate: return pass == home && laterStep && r.predicate(r.predicateState);
    case WaitKind::OtherRoutine: return pass == home && laterStep && !IsRunning(r.waitingFor);
    }
    return false;
}

void RoutineRunner::RunPass(Pass pass) {
    ++passDepth_;
    // Routines started during the pass are not visited by it: their first step already ran.
    const size_t count = order_.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineRecord& record = *order_[i];
        if (!Ready(record, pass)) continue;
        if ((record.linked && !ObjectTable::Resolve(record.linked)) ||
            (record.owner && !ObjectTable::Resolve(record.owner))) {
            Finish(record); // nothing ever resumes into a destroyed object
            continue;
        }
        Step(record);
    }
    --passDepth_;
    if (passDepth_ == 0 && needsCompact_) Compact();
}

void RoutineRunner::RunFixedStepPass() {
    // Physics-segment routines first, then routines waiting for the fixed step.
    RunPass(Pass::Fixed);
    RunPass(Pass::FixedWait);
}
void RoutineRunner::RunFramePass() { RunPass(Pass::Frame); }
void RoutineRunner::RunEndOfFramePass() { RunPass(Pass::EndOfFrame); }

void RoutineRunner::Compact() {
    needsCompact_ = false;
    std::erase_if(order_, [this](RoutineRecord* record) {
        if (record->inUse) return false;
        freeIndices_.push_back(record->poolIndex + 1);
        return true;
    });
}

bool RoutineRunner::IsRunning(RoutineHandle handle) const { return Find(handle) != nullptr; }

bool RoutineRunner::IsPaused(RoutineHandle handle) const {
    const RoutineRecord* record = Find(handle);
    return record && record->paused;
}

void RoutineRunner::Kill(RoutineHandle handle) {
    if (RoutineRecord* record = Find(handle)) Finish(*record);
}

template <class F>
int RoutineRunner::ForEachTagged(std::string_view tag, F&& action) {
    int count = 0;
    const size_t n = order_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineRecord& record = *order_[i];
        if (record.inUse && !record.finished && !record.killed && !record.owner && record.tag == tag) {
            action(record);
            ++count;
        }
    }
    return count;
}

int RoutineRunner::KillTag(std::string_view tag) {
    return ForEachTagged(tag, [this](RoutineRecord& record) { Finish(record); });
}

int RoutineRunner::KillAllSchedulerRoutines() {
    int count = 0;
    const size_t n = order_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineRecord& record = *order_[i];
        if (record.inUse && !record.finished && !record.killed && !record.owner) {
            Finish(record);
            ++count;
        }
    }
    return count;
}

void RoutineRunner::KillOwnedBy(ObjectHandle owner) {
    const size_t n = order_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineRecord& record = *order_[i];
        if (record.inUse && record.owner == owner) Finish(record);
    }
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
    std::vector<RoutineHandle> handles;
    ForEachTagged(tag, [&](RoutineRecord& record) { handles.push_back({record.poolIndex + 1, record.generation}); });
    for (RoutineHandle h : handles) Pause(h);
    return static_cast<int>(handles.size());
}

int RoutineRunner::ResumeTag(std::string_view tag) {
    std::vector<RoutineHandle> handles;
    ForEachTagged(tag, [&](RoutineRecord& record) { handles.push_back({record.poolIndex + 1, record.generation}); });
    for (RoutineHandle h : handles) Resume(h);
    return static_cast<int>(handles.size());
}

void RoutineRunner::PauseAll() {
    for (RoutineRecord* record : order_)
        if (record->inUse && !record->owner) Pause({record->poolIndex + 1, record->generation});
}

void RoutineRunner::ResumeAll() {
    for (RoutineRecord* record : order_)
        if (record->inUse && !record->owner) Resume({record->poolIndex + 1, record->generation});
}

} // namespace nh
