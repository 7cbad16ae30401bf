#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

#include "engine/time/Routine.h"

namespace callback_wait {

template <class T>
struct CallbackState {
    bool done = false;
    T result{};
};
template <>
struct CallbackState<void> {
    bool done = false;
};

template <class State>
struct IsDone {
    const State* state = nullptr;
    bool operator()() const { return state->done; }
};

// A wait that is over at once when the callback has already come, else the routine's own wait-until.
template <class State>
struct CallbackAwait {
    std::shared_ptr<State> state;
    decltype(nh::WaitUntil(IsDone<State>{})) wait = nh::WaitUntil(IsDone<State>{state.get()});
    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<nh::RoutinePromise> h) noexcept { wait.await_suspend(h); }
    void await_resume() const noexcept {}
};

} // namespace callback_wait

// A wait on work that reports its end through a callback:
//
//   WaitForCallback wait([&](std::function<void()> finished) { fader.FadeOut(std::move(finished)); });
//   co_await wait;   // suspended while done() is false
//
// The starting function runs inside the constructor. The completion callback may be called later from
// anywhere, also after the wait itself is gone: the flag it sets is shared, not owned by the wait.
template <class T = void>
class WaitForCallback {
public:
    explicit WaitForCallback(const std::function<void(std::function<void(T)>)>& start) {
        start([state = state_](T value) {
            state->result = std::move(value);
            state->done = true;
        });
    }

    bool done() const { return state_->done; }
    const T& Result() const { return state_->result; }

    callback_wait::CallbackAwait<callback_wait::CallbackState<T>> operator co_await() const { return {state_}; }

private:
    std::shared_ptr<callback_wait::CallbackState<T>> state_ = std::make_shared<callback_wait::CallbackState<T>>();
};

template <>
class WaitForCallback<void> {
public:
    explicit WaitForCallback(const std::function<void(std::function<void()>)>& start) {
        start([state = state_] { state->done = true; });
    }

    bool done() const { return state_->done; }

    callback_wait::CallbackAwait<callback_wait::CallbackState<void>> operator co_await() const { return {state_}; }

private:
    std::shared_ptr<callback_wait::CallbackState<void>> state_ = std::make_shared<callback_wait::CallbackState<void>>();
};

template <class F>
WaitForCallback(F) -> WaitForCallback<void>;
