#pragma once

#include <cstdint>
#include <deque>
#include <functional>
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

struct RoutineRecord {
    RoutineRunner* runner = nullptr;
    std::coroutine_handle<RoutinePromise> top;
    std::coroutine_handle<RoutinePromise> current;
    uint32_t generation = 1;
    uint32_t poolIndex = 0;
    Segment segment = Segment::Update;
    WaitKind wait = WaitKind::None;
    bool inUse = false;
    bool running = false; // inside resume() right now
    bool finished = false;
    bool killed = false;
    bool paused = false;
    double wakeTime = 0;
    double pausedRemaining = 0;
    uint64_t suspendFrame = 0;
    uint64_t suspendFixedStep = 0;
    bool (*predicate)(void*) = nullptr;
    void* predicateState = nullptr;
    RoutineHandle waitingFor;
    ObjectHandle owner;  // the component of a component routine
    ObjectHandle linked; // a scheduler routine ends when this object is gone
    std::string tag;
};

// Runs both kinds of routine on one machinery. Component routines carry their component as owner;
// scheduler routines carry none, may be tagged and linked to an object. Records are pooled and kept
// in start order, which is also the order in which routines resume within a pass.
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
    RoutineRecord* Find(RoutineHandle handle) const;
    bool Ready(const RoutineRecord& record, Pass pass) const;
    static Pass PassFor(const RoutineRecord& record);
    void Enqueue(RoutineRecord& record);
    void Step(RoutineRecord& record);
    void Finish(RoutineRecord& record);
    void RunPass(Pass pass);
    double ClockFor(const RoutineRecord& record) const;
    template <class F>
    void ForEachLive(F&& action);
    friend void detail::SetWait(RoutineRecord&, WaitKind, double);
    friend struct RoutineRecord;

    const Clocks& clocks_;
    std::deque<RoutineRecord> pool_;
    std::vector<uint32_t> freeIndices_;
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

inline void RoutineRunner::Enqueue(RoutineRecord& record) {
    queues_[static_cast<size_t>(PassFor(record))].push_back({&record, record.generation});
}

inline void detail::SetWait(RoutineRecord& record, WaitKind kind, double seconds) {
    RoutineRunner& runner = *record.runner;
    const Clocks& clocks = runner.clocks_;
    record.wait = kind;
    record.suspendFrame = clocks.frameCount;
    record.suspendFixedStep = clocks.fixedStepCount;
    if (kind == WaitKind::Seconds) record.wakeTime = runner.ClockFor(record) + seconds;
    if (kind == WaitKind::RealSeconds) record.wakeTime = clocks.realtime + seconds;
    runner.Enqueue(record);
}

} // namespace nh
