#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/Object.h"
#include "engine/time/Clocks.h"
#include "engine/time/Routine.h"

namespace nh {

class RoutineRunner;

// The update segment a scheduler routine runs in. Waits in seconds count the segment's clock:
// scaled frame time, scaled fixed-step time, or real time.
enum class Segment : uint8_t { Update, FixedUpdate, RealtimeUpdate };

// One running routine. The fields every resume reads and writes come first, so that a pass over a
// thousand suspended routines touches one cache line of each.
struct alignas(64) RoutineRecord {
    static constexpr uint8_t BodyDone = 1, KilledWhileRunning = 2;

    RoutineRunner* runner = nullptr;
    std::coroutine_handle<RoutinePromise> current;
    uint32_t generation = 1;
    Segment segment = Segment::Update;
    WaitKind wait = WaitKind::None;
    bool inUse = false;
    bool running = false; // inside resume() right now
    bool paused = false;
    // Non-zero once the body has returned (or thrown), or the routine was killed during its own step:
    // either way it is torn down as soon as the step returns.
    uint8_t ending = 0;
    // The frame count, or the fixed-step count for fixed-step waits and physics-segment routines,
    // when the routine suspended.
    uint64_t suspendStep = 0;
    double wakeTime = 0;
    ObjectHandle linked; // a scheduler routine ends when this object is gone
    bool (*predicate)(void*) = nullptr;
    void* predicateState = nullptr;
    std::coroutine_handle<RoutinePromise> top;
    RoutineHandle waitingFor;
    double pausedRemaining = 0;
    ObjectHandle owner; // the component of a component routine
    uint32_t poolIndex = 0;
    // Neighbours (pool index + 1, 0 for none) in the start-ordered list of the owner's routines, or
    // of the scheduler routines when there is no owner.
    uint32_t previous = 0;
    uint32_t next = 0;
    std::string tag;
};

// Runs both kinds of routine on one machinery. Component routines carry their component as owner;
// scheduler routines carry none, may be tagged and linked to an object. Records are pooled; within a
// pass, routines resume in the order they suspended. Each owner's routines, and the scheduler
// routines, are kept in a list of their own, so stopping a component's routines or finding the
// routines of a tag costs what it stops or finds, whatever else is running.
class RoutineRunner {
public:
    explicit RoutineRunner(const Clocks& clocks) : clocks_(clocks) {}
    ~RoutineRunner();
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    struct StartOptions {
        Segment segment = Segment::Update;
        std::string_view tag;
        ObjectHandle owner;
        ObjectHandle linked;
    };
    RoutineHandle Start(Routine routine, const StartOptions& options);
    RoutineHandle Start(Routine routine) { return Start(std::move(routine), StartOptions{}); }

    bool IsRunning(RoutineHandle handle) const;
    // Paused routines keep their remaining wait and continue it when resumed.
    bool IsPaused(RoutineHandle handle) const;
    void Kill(RoutineHandle handle);
    int KillTag(std::string_view tag);
    int KillAllSchedulerRoutines();
    void KillOwnedBy(ObjectHandle owner);
    void Pause(RoutineHandle handle);
    void Resume(RoutineHandle handle);
    int PauseTag(std::string_view tag);
    int ResumeTag(std::string_view tag);
    void PauseAll();
    void ResumeAll();
    size_t RunningCount() const { return runningCount_; }

    // Called by the frame loop: one pass per segment of the frame.
    void RunFixedStepPass(); // physics-segment routines and waits for the next fixed step
    void RunFramePass();     // per-frame and real-time segments, component waits for frames and time
    void RunEndOfFramePass();

private:
    enum class Pass : uint8_t { Fixed, FixedWait, Frame, EndOfFrame, Count };
    // A record waiting in a pass's queue; the generation tells a stale entry (the record ended and
    // its slot was reused) from a live one.
    struct Waiting {
        RoutineRecord* record;
        uint32_t generation;
    };
    // A record's list: its owner's routines, or the scheduler routines (start order, circular
    // through the first record's `previous`).
    uint32_t& ListOf(const RoutineRecord& record);
    void Link(RoutineRecord& record);
    void Unlink(RoutineRecord& record);
    RoutineRecord& At(uint32_t poolIndex) const { return chunks_[poolIndex / ChunkSize][poolIndex % ChunkSize]; }
    // Handles of a list's live routines, gathered before acting, so the action may start and end
    // routines (destroying a routine's frame runs its destructors) without disturbing the walk.
    template <class F>
    void ForEachInList(uint32_t first, F&& action);
    RoutineRecord* Find(RoutineHandle handle) const;
    bool Ready(const RoutineRecord& record, Pass pass) const;
    static Pass PassFor(const RoutineRecord& record);
    void Step(RoutineRecord& record);
    void Finish(RoutineRecord& record);
    void RunPass(Pass pass);
    double ClockFor(const RoutineRecord& record) const;
    friend void detail::SetWait(RoutineRecord&, WaitKind, double);
    friend struct RoutineRecord;

    // Records live in fixed chunks: their addresses stay put (frames and queues point at them) and
    // neighbours in the pool are neighbours in memory.
    static constexpr uint32_t ChunkSize = 256;

    const Clocks& clocks_;
    std::vector<std::unique_ptr<RoutineRecord[]>> chunks_;
    uint32_t recordCount_ = 0;
    std::vector<uint32_t> freeIndices_;
    // The first record (pool index + 1) of each owner's list, by the owner's object-table slot.
    std::vector<uint32_t> ownerLists_;
    uint32_t schedulerList_ = 0;
    std::vector<RoutineHandle> gathered_; // shared by nested walks, each above the one it interrupts
    // One queue per pass, each in the order its routines suspended; a pass walks a swapped-out copy
    // so routines that suspend again during it wait for the next pass. Both buffers keep their
    // capacity, so steady-state resumes allocate nothing.
    std::vector<Waiting> queues_[static_cast<size_t>(Pass::Count)];
    std::vector<Waiting> walking_[static_cast<size_t>(Pass::Count)];
    size_t runningCount_ = 0;
};

// Inline: every suspension goes through here, once per routine per frame.
inline RoutineRunner::Pass RoutineRunner::PassFor(const RoutineRecord& r) {
    if (r.wait == WaitKind::EndOfFrame) return Pass::EndOfFrame;
    if (r.wait == WaitKind::NextFixedStep) return Pass::FixedWait;
    return r.segment == Segment::FixedUpdate ? Pass::Fixed : Pass::Frame;
}

inline double RoutineRunner::ClockFor(const RoutineRecord& record) const {
    switch (record.segment) {
    case Segment::FixedUpdate: return clocks_.fixedTime;
    case Segment::RealtimeUpdate: return clocks_.realtime;
    case Segment::Update: break;
    }
    return clocks_.time;
}

// A suspending routine only notes what it waits for; the runner queues it once its step returns
// (see Step), so the code inlined into every routine stays a store or two.
inline void detail::SetWait(RoutineRecord& record, WaitKind kind, double seconds) {
    record.wait = kind;
    if (kind == WaitKind::Seconds) record.wakeTime = record.runner->ClockFor(record) + seconds;
    if (kind == WaitKind::RealSeconds) record.wakeTime = record.runner->clocks_.realtime + seconds;
}

} // namespace nh
