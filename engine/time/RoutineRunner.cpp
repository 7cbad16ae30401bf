#include "engine/time/RoutineRunner.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace nh {

// Routine coroutine plumbing -------------------------------------------------------------------

std::coroutine_handle<>
Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> self) noexcept {
    promise_type& promise = self.promise();
    RoutineRecord* record = promise.record;
    if (promise.continuation && record && !(record->ending & RoutineRecord::BodyDone)) {
        record->current = promise.continuation;
        return promise.continuation;
    }
    if (record) record->ending |= RoutineRecord::BodyDone;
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
    if (record) record->ending |= RoutineRecord::BodyDone;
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
    for (uint32_t i = 0; i < recordCount_; ++i) {
        RoutineRecord& record = At(i);
        if (record.inUse && record.top) {
            auto top = std::exchange(record.top, {});
            record.inUse = false;
            top.destroy();
        }
    }
}

RoutineRecord* RoutineRunner::Find(RoutineHandle handle) const {
    if (handle.index == 0 || handle.index > recordCount_) return nullptr;
    RoutineRecord* record = &At(handle.index - 1);
    if (!record->inUse || record->generation != handle.generation || record->ending) return nullptr;
    return record;
}

uint32_t& RoutineRunner::ListOf(const RoutineRecord& record) {
    if (!record.owner) return schedulerList_;
    if (record.owner.index >= ownerLists_.size()) ownerLists_.resize(record.owner.index + 1, 0);
    return ownerLists_[record.owner.index];
}

void RoutineRunner::Link(RoutineRecord& record) {
    uint32_t& first = ListOf(record);
    const uint32_t self = record.poolIndex + 1;
    if (first == 0) {
        first = self;
        record.previous = self;
        record.next = 0;
        return;
    }
    RoutineRecord& head = At(first - 1);
    RoutineRecord& last = At(head.previous - 1);
    last.next = self;
    record.previous = head.previous;
    record.next = 0;
    head.previous = self;
}

void RoutineRunner::Unlink(RoutineRecord& record) {
    uint32_t& first = ListOf(record);
    const uint32_t self = record.poolIndex + 1;
    RoutineRecord& head = At(first - 1);
    if (first == self) {
        first = record.next;
        if (first != 0) At(first - 1).previous = record.previous;
    } else {
        At(record.previous - 1).next = record.next;
        if (record.next != 0)
            At(record.next - 1).previous = record.previous;
        else
            head.previous = record.previous;
    }
    record.previous = record.next = 0;
}

RoutineHandle RoutineRunner::Start(Routine routine, const StartOptions& options) {
    auto top = routine.Release();
    if (!top) return {};
    uint32_t index;
    if (!freeIndices_.empty()) {
        index = freeIndices_.back();
        freeIndices_.pop_back();
    } else {
        if (recordCount_ % ChunkSize == 0) chunks_.push_back(std::make_unique<RoutineRecord[]>(ChunkSize));
        index = ++recordCount_;
    }
    RoutineRecord& record = At(index - 1);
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
    Link(record);
    top.promise().record = &record;
    ++runningCount_;
    const RoutineHandle handle{index, generation};
    Step(record);
    return handle;
}

[[gnu::always_inline]] inline void RoutineRunner::Step(RoutineRecord& record) {
    record.wait = WaitKind::None;
    record.running = true;
    record.current.resume();
    record.running = false;
    if (record.ending) {
        Finish(record);
        return;
    }
    // Suspended: queued for its pass now, which is the order routines suspend in (a routine started
    // by this step has already queued itself), and counted from this frame or fixed step.
    const Pass next = PassFor(record);
    record.suspendStep = next == Pass::Fixed || next == Pass::FixedWait ? clocks_.fixedStepCount : clocks_.frameCount;
    queues_[static_cast<size_t>(next)].push_back({&record, record.generation});
}

void RoutineRunner::Finish(RoutineRecord& record) {
    if (!record.inUse) return;
    if (record.running) {
        record.ending |= RoutineRecord::KilledWhileRunning; // torn down once its step returns
        return;
    }
    record.inUse = false;
    ++record.generation; // queued entries of this record are stale from here on
    --runningCount_;
    Unlink(record);
    freeIndices_.push_back(record.poolIndex + 1);
    // Destroying the frame runs the routine's destructors, which may start or kill other routines.
    if (auto top = std::exchange(record.top, {})) top.destroy();
    record.current = {};
}

bool RoutineRunner::Ready(const RoutineRecord& r, Pass pass) const {
    if (r.paused) return false;
    const uint64_t step = r.wait == WaitKind::NextFixedStep || r.segment == Segment::FixedUpdate
                              ? clocks_.fixedStepCount
                              : clocks_.frameCount;
    const bool laterStep = step > r.suspendStep;
    switch (r.wait) {
    case WaitKind::None: return false;
    case WaitKind::EndOfFrame: return true;
    case WaitKind::NextFixedStep:
    case WaitKind::NextFrame: return laterStep;
    case WaitKind::Seconds: return laterStep && ClockFor(r) >= r.wakeTime;
    case WaitKind::RealSeconds: return laterStep && clocks_.realtime >= r.wakeTime;
    case WaitKind::Predicate: return laterStep && r.predicate(r.predicateState);
    case WaitKind::OtherRoutine: return laterStep && !IsRunning(r.waitingFor);
    }
    (void)pass;
    return false;
}

namespace {
// Queue entries ahead of the one resuming whose frames are fetched (their records twice as far).
constexpr size_t PrefetchDistance = 4;
} // namespace

void RoutineRunner::RunPass(Pass pass) {
    const size_t p = static_cast<size_t>(pass);
    // Walk a swapped-out queue: routines that suspend again during the pass, and routines started
    // by it (their first step already ran), land in the fresh queue for the next pass. Passes do not
    // nest, so nothing else touches the walked queue meanwhile.
    std::vector<Waiting>& walk = walking_[p];
    walk.clear();
    walk.swap(queues_[p]);
    const Waiting* entries = walk.data();
    const size_t count = walk.size();
    std::vector<Waiting>& keep = queues_[p];
    auto visit = [&](const Waiting& entry) {
        RoutineRecord& record = *entry.record;
        // Every ending bumps the generation, so a matching one is a live, suspended routine.
        if (record.generation != entry.generation) return;
        // The common wait first, inline; the others through Ready.
        const bool ready =
            record.wait == WaitKind::NextFrame && record.segment != Segment::FixedUpdate && !record.paused
                ? clocks_.frameCount > record.suspendStep
                : Ready(record, pass);
        if (!ready) {
            keep.push_back(entry);
            return;
        }
        // Component routines are killed when their owner is deactivated or destroyed; a linked
        // scheduler routine has to look: nothing ever resumes into a destroyed object.
        if (record.linked && !ObjectTable::Resolve(record.linked)) {
            Finish(record);
            return;
        }
        Step(record);
    };
    // Resuming is bound by memory more than by work: fetch the records a few entries ahead, and
    // the frames (their address is in the record) a little less far ahead.
    size_t i = 0;
    for (; i + 2 * PrefetchDistance < count; ++i) {
        __builtin_prefetch(entries[i + 2 * PrefetchDistance].record);
        __builtin_prefetch(entries[i + PrefetchDistance].record->current.address());
        visit(entries[i]);
    }
    for (; i < count; ++i) visit(entries[i]);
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
void RoutineRunner::ForEachInList(uint32_t first, F&& action) {
    const size_t from = gathered_.size();
    for (uint32_t i = first; i != 0;) {
        const RoutineRecord& record = At(i - 1);
        if (!record.ending) gathered_.push_back({i, record.generation});
        i = record.next;
    }
    // Indices, not iterators: an action may walk a list of its own above this one.
    for (size_t i = from; i < gathered_.size(); ++i)
        if (RoutineRecord* record = Find(gathered_[i])) action(*record);
    gathered_.resize(from);
}

int RoutineRunner::KillTag(std::string_view tag) {
    int count = 0;
    ForEachInList(schedulerList_, [&](RoutineRecord& record) {
        if (record.tag != tag) return;
        Finish(record);
        ++count;
    });
    return count;
}

int RoutineRunner::KillAllSchedulerRoutines() {
    int count = 0;
    ForEachInList(schedulerList_, [&](RoutineRecord& record) {
        Finish(record);
        ++count;
    });
    return count;
}

void RoutineRunner::KillOwnedBy(ObjectHandle owner) {
    if (!owner || owner.index >= ownerLists_.size()) return;
    ForEachInList(ownerLists_[owner.index], [&](RoutineRecord& record) {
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
    ForEachInList(schedulerList_, [&](RoutineRecord& record) {
        if (record.tag != tag) return;
        Pause({record.poolIndex + 1, record.generation});
        ++count;
    });
    return count;
}

int RoutineRunner::ResumeTag(std::string_view tag) {
    int count = 0;
    ForEachInList(schedulerList_, [&](RoutineRecord& record) {
        if (record.tag != tag) return;
        Resume({record.poolIndex + 1, record.generation});
        ++count;
    });
    return count;
}

void RoutineRunner::PauseAll() {
    ForEachInList(schedulerList_, [&](RoutineRecord& record) { Pause({record.poolIndex + 1, record.generation}); });
}

void RoutineRunner::ResumeAll() {
    ForEachInList(schedulerList_, [&](RoutineRecord& record) { Resume({record.poolIndex + 1, record.generation}); });
}

} // namespace nh
