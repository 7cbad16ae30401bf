#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/reflect/OpArg.h"

namespace nh {

// One authored call of a scene-bound event: a named operation on an object, or on one of its
// components when `component` names a registered type.
struct SceneEventCall {
    Ref<GameObject> target;
    std::string targetId;  // the stable id it was authored with, for messages and for writing back
    std::string component; // empty: the object itself
    std::string op;
    OpArg arg;
    bool dynamic = false; // SceneEvent1 only: the operation receives the invoked value instead of `arg`
};

// The authored part shared by SceneEvent and SceneEvent1<T>: what scene files fill and saves write.
class SceneEventBase {
public:
    const std::vector<SceneEventCall>& calls() const { return calls_; }
    std::vector<SceneEventCall>& calls() { return calls_; }
    void AddCall(SceneEventCall call) { calls_.push_back(std::move(call)); }
    // The kind of the value Invoke passes (None for SceneEvent).
    ArgKind dynamicKind() const { return dynamicKind_; }

protected:
    explicit SceneEventBase(ArgKind dynamicKind) : dynamicKind_(dynamicKind) {}
    // Authored calls in list order; a call whose target is gone is skipped with a warning.
    void InvokeCalls(const OpArg* dynamicValue) const;

private:
    std::vector<SceneEventCall> calls_;
    ArgKind dynamicKind_;
};

// A serialisable event: authored calls first, in list order, then listeners added by code, in order.
class SceneEvent : public SceneEventBase {
public:
    SceneEvent() : SceneEventBase(ArgKind::None) {}

    int AddListener(std::function<void()> listener) {
        listeners_.emplace_back(++lastListenerId_, std::move(listener));
        return lastListenerId_;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    void Invoke() const {
        InvokeCalls(nullptr);
        // A copy: a listener may add or remove listeners while we call them.
        const auto listeners = listeners_;
        for (const auto& listener : listeners) listener.second();
    }

private:
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int lastListenerId_ = 0;
};

template <class T>
constexpr ArgKind ArgKindOf() {
    if constexpr (std::is_same_v<T, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_same_v<T, int>)
        return ArgKind::Int;
    else if constexpr (std::is_same_v<T, float>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<T, std::string>)
        return ArgKind::String;
    else
        return ArgKind::None;
}

// An event that carries a value (bool, int, float or string): authored calls marked dynamic receive
// it, the others their authored argument.
template <class T>
class SceneEvent1 : public SceneEventBase {
    static_assert(ArgKindOf<T>() != ArgKind::None, "SceneEvent1 carries a bool, int, float or std::string");

public:
    SceneEvent1() : SceneEventBase(ArgKindOf<T>()) {}

    int AddListener(std::function<void(T)> listener) {
        listeners_.emplace_back(++lastListenerId_, std::move(listener));
        return lastListenerId_;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    void Invoke(const T& value) const {
        OpArg arg;
        if constexpr (std::is_same_v<T, bool>)
            arg = OpArg::Bool(value);
        else if constexpr (std::is_same_v<T, int>)
            arg = OpArg::Int(value);
        else if constexpr (std::is_same_v<T, float>)
            arg = OpArg::Float(value);
        else
            arg = OpArg::String(value);
        InvokeCalls(&arg);
        const auto listeners = listeners_;
        for (const auto& listener : listeners) listener.second(value);
    }

private:
    std::vector<std::pair<int, std::function<void(T)>>> listeners_;
    int lastListenerId_ = 0;
};

} // namespace nh
