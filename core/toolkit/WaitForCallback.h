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

template <class State>
using UntilDone = decltype(nh::WaitUntil(IsDone<State>{}));

// The routine's own wait-until on the callback's flag, over at once when the callback has already come.
template <class State>
struct CallbackAwait : UntilDone<State> {
    explicit CallbackAwait(std::shared_ptr<State> shared)
        : UntilDone<State>(nh::WaitUntil(IsDone<State>{shared.get()})), state(std::move(shared)) {}
    bool await_ready() const noexcept { return state->done; }

    std::shared_ptr<State> state;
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

    callback_wait::CallbackAwait<callback_wait::CallbackState<T>> operator co_await() const {
        return callback_wait::CallbackAwait<callback_wait::CallbackState<T>>(state_);
    }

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

    callback_wait::CallbackAwait<callback_wait::CallbackState<void>> operator co_await() const {
        return callback_wait::CallbackAwait<callback_wait::CallbackState<void>>(state_);
    }

private:
    std::shared_ptr<callback_wait::CallbackState<void>> state_ = std::make_shared<callback_wait::CallbackState<void>>();
};

template <class F>
WaitForCallback(F) -> WaitForCallback<void>;
