#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/object/Object.h"

namespace event_detail {
template <class M>
struct MemberClass;
template <class R, class C, class... P>
struct MemberClass<R (C::*)(P...)> {
    using type = C;
};
template <class R, class C, class... P>
struct MemberClass<R (C::*)(P...) const> {
    using type = C;
};
template <class R, class C, class... P>
struct MemberClass<R (C::*)(P...) noexcept> {
    using type = C;
};
template <class R, class C, class... P>
struct MemberClass<R (C::*)(P...) const noexcept> {
    using type = C;
};
} // namespace event_detail

// One typed event of the hub: an ordered list of handlers, each a target and one of its methods, or
// a free function.
//
//   Message::Detectable::NoiseMadeEvent.Add(this, &Killer::OnNoise);     // in OnEnable
//   Message::Detectable::NoiseMadeEvent.Remove(this, &Killer::OnNoise);  // in OnDisable
//   if (Message::Detectable::NoiseMadeEvent.HasHandlers()) Message::Detectable::NoiseMadeEvent.Raise(pos, 20.f);
//
// Rules callers rely on:
// - Raise calls the handlers in the order they were added, on the caller's stack, over the list as it
//   stood when the raise began: a handler added or removed during a raise takes effect from the next raise.
// - Adding the same handler twice makes it run twice; Remove takes out the last equal one (same target
//   and method) and does nothing when there is none.
// - A handler whose target is an engine object that has been destroyed is skipped (and dropped at the
//   next Add), so a forgotten removal never calls into a dead object.
// Raising allocates nothing; only a change made while a raise of the same event is under way copies
// the list once, so the raise can finish over the list it started with.
template <class... Args>
class Event {
public:
    constexpr Event() = default;
    ~Event() {
        delete block_;
        block_ = nullptr;
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    template <class T, class M>
    requires std::is_member_function_pointer_v<M> && std::is_invocable_v<M, T*, const Args&...>
    void Add(T* target, M method) { Append(MakeMember(target, method)); }
    template <class T, class M>
    requires std::is_member_function_pointer_v<M> && std::is_invocable_v<M, T*, const Args&...>
    void Remove(T* target, M method) { Erase(MakeMember(target, method)); }
    template <class F>
    requires std::is_pointer_v<F> && std::is_function_v<std::remove_pointer_t<F>> &&
        std::is_invocable_v<F, const Args&...>
    void Add(F function) { Append(MakeFree(function)); }
    template <class F>
    requires std::is_pointer_v<F> && std::is_function_v<std::remove_pointer_t<F>> &&
        std::is_invocable_v<F, const Args&...>
    void Remove(F function) { Erase(MakeFree(function)); }

    bool HasHandlers() const { return block_ && !block_->handlers.empty(); }
    size_t handlerCount() const { return block_ ? block_->handlers.size() : 0; }

    void Raise(const Args&... args) {
        Block* block = block_;
        if (!block || block->handlers.empty()) return;
        RaiseGuard guard{*this, *block};
        const Handler* handlers = block->handlers.data();
        const size_t count = block->handlers.size();
        for (size_t i = 0; i < count; ++i) {
            const Handler& h = handlers[i];
            // The liveness check is made here rather than in the thunk, where it would cost a second
            // round of loads behind the indirect call.
            if (h.handle && !nh::ObjectTable::Resolve(h.handle)) continue;
            h.call(h, args...);
        }
    }

private:
    struct Handler;
    using Thunk = void (*)(const Handler&, const Args&...);
    static constexpr size_t MethodBytes = 2 * sizeof(void*);

    struct Handler {
        Thunk call = nullptr;
        void* target = nullptr;  // what the method runs on; null for a free function
        nh::ObjectHandle handle; // set when the target is an engine object
        alignas(void*) unsigned char method[MethodBytes] = {};

        bool operator==(const Handler& other) const {
            return call == other.call && target == other.target && handle == other.handle &&
                   std::memcmp(method, other.method, MethodBytes) == 0;
        }
        bool Dead() const { return handle && !nh::ObjectTable::Resolve(handle); }
    };

    // The list and the number of raises walking it. A block that a raise holds is never changed: a
    // change copies it, and the last raise over the old block frees it.
    struct Block {
        std::vector<Handler> handlers;
        uint32_t raising = 0;
    };

    struct RaiseGuard {
        Event& event;
        Block& block;
        RaiseGuard(Event& e, Block& b) : event(e), block(b) { ++block.raising; }
        ~RaiseGuard() {
            if (--block.raising == 0 && &block != event.block_) delete &block;
        }
    };

    template <class T, class M>
    static void CallMember(const Handler& handler, const Args&... args) {
        M method;
        std::memcpy(&method, handler.method, sizeof(M));
        (static_cast<T*>(handler.target)->*method)(args...);
    }
    template <class F>
    static void CallFree(const Handler& handler, const Args&... args) {
        F function;
        std::memcpy(&function, handler.method, sizeof(F));
        function(args...);
    }

    // The target is stored as the method's own class, so one object named through different base or
    // derived pointers is one target.
    template <class T, class M>
    static Handler MakeMember(T* target, M method) {
        static_assert(sizeof(M) <= MethodBytes);
        using C = typename event_detail::MemberClass<M>::type;
        Handler handler;
        handler.call = &CallMember<C, M>;
        handler.target = static_cast<void*>(static_cast<C*>(target));
        if constexpr (std::is_base_of_v<nh::Object, T>)
            if (target) handler.handle = static_cast<const nh::Object*>(target)->handle();
        std::memcpy(handler.method, &method, sizeof(M));
        return handler;
    }
    template <class F>
    static Handler MakeFree(F function) {
        static_assert(sizeof(F) <= MethodBytes);
        Handler handler;
        handler.call = &CallFree<F>;
        std::memcpy(handler.method, &function, sizeof(F));
        return handler;
    }

    Block& Writable() {
        if (!block_)
            block_ = new Block;
        else if (block_->raising > 0)
            block_ = new Block{block_->handlers, 0};
        return *block_;
    }

    void Append(const Handler& handler) {
        Block& block = Writable();
        std::erase_if(block.handlers, [](const Handler& h) { return h.Dead(); });
        block.handlers.push_back(handler);
    }

    void Erase(const Handler& handler) {
        if (!block_) return;
        const auto& current = block_->handlers;
        for (size_t i = current.size(); i-- > 0;) {
            if (current[i] == handler) {
                Block& block = Writable();
                block.handlers.erase(block.handlers.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    Block* block_ = nullptr;
};
