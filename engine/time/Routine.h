#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

#include "engine/time/RoutineHandle.h"

namespace nh {

struct RoutineRecord;
class RoutineRunner;

// A resumable routine: any function returning Routine that uses co_await on the waits below.
//
//   Routine Blink(Ref<Light> light) {
//       while (true) { co_await WaitSeconds(0.5f); ... }
//   }
//   StartRoutine(Blink(light));          // a component routine
//   Scheduler::Run(Blink(light));        // a scheduler routine (per-frame segment)
//
// A routine does nothing until started; its first step then runs inside the start call. Awaiting
// another Routine runs it inline as a sub-routine and continues when it ends. Routines take their
// frame from a pool once when called (the heap only while a pool grows); waiting and resuming
// allocate nothing.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineRecord* record = nullptr;
        std::coroutine_handle<promise_type> continuation;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> self) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        // Frames come from pools by size (RoutineFrames.cpp): the frames of one routine function lie
        // side by side, so a pass resuming thousands of them reads memory in order.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    explicit operator bool() const { return static_cast<bool>(handle_); }

    // co_await on a Routine runs it as a sub-routine of the awaiting one.
    bool await_ready() const noexcept { return !handle_; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
    void await_resume() const noexcept {}

private:
    friend class RoutineRunner;
    explicit Routine(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
    std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }

    std::coroutine_handle<promise_type> handle_;
};

using RoutinePromise = Routine::promise_type;

// What a suspended routine waits for. Every wait except EndOfFrame and NextFixedStep resumes at the
// earliest in the frame after the one it began in, so a wait of 0 seconds resumes next frame.
enum class WaitKind : uint8_t {
    None,
    NextFrame,
    NextFixedStep,
    EndOfFrame,
    Seconds,     // in the clock of the routine's segment (scaled for per-frame routines)
    RealSeconds, // real time, whatever the time scale
    Predicate,
    OtherRoutine,
};

namespace detail {
inline void SetWait(RoutineRecord& record, WaitKind kind, double seconds = 0.0); // RoutineRunner.h
void SetPredicateWait(RoutineRecord& record, bool (*test)(void*), void* state);
void SetRoutineWait(RoutineRecord& record, RoutineHandle other);
bool IsRoutineRunning(const RoutineRecord& record, RoutineHandle other);

struct SimpleWait {
    WaitKind kind;
    double seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept {
        SetWait(*h.promise().record, kind, seconds);
    }
    void await_resume() const noexcept {}
};

template <class F, bool ResumeWhen>
struct PredicateWait {
    F test;
    static bool Test(void* self) { return static_cast<bool>(static_cast<PredicateWait*>(self)->test()) == ResumeWhen; }
    bool await_ready() noexcept { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> h) noexcept {
        SetPredicateWait(*h.promise().record, &PredicateWait::Test, this);
    }
    void await_resume() const noexcept {}
};
} // namespace detail

inline detail::SimpleWait NextFrame() { return {WaitKind::NextFrame}; }
inline detail::SimpleWait NextFixedStep() { return {WaitKind::NextFixedStep}; }
inline detail::SimpleWait EndOfFrame() { return {WaitKind::EndOfFrame}; }
inline detail::SimpleWait WaitSeconds(float seconds) { return {WaitKind::Seconds, seconds}; }
inline detail::SimpleWait WaitRealSeconds(float seconds) { return {WaitKind::RealSeconds, seconds}; }
// Resumes in the first frame (after this one) in which the predicate holds; checked once a frame.
template <class F>
detail::PredicateWait<F, true> WaitUntil(F predicate) {
    return {std::move(predicate)};
}
template <class F>
detail::PredicateWait<F, false> WaitWhile(F predicate) {
    return {std::move(predicate)};
}

// co_await on a handle waits until that routine has ended (at once when it is not running).
struct RoutineEnd {
    RoutineHandle other;
    bool await_ready() const noexcept { return !other; }
    bool await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept {
        if (!detail::IsRoutineRunning(*h.promise().record, other)) return false;
        detail::SetRoutineWait(*h.promise().record, other);
        return true;
    }
    void await_resume() const noexcept {}
};
inline RoutineEnd WaitFor(RoutineHandle other) { return {other}; }

} // namespace nh

// The wait bookkeeping is inline, so every routine sees the runner's definition.
#include "engine/time/RoutineRunner.h"
