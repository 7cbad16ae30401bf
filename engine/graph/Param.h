#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "engine/base/Log.h"
#include "engine/graph/Blackboard.h"

namespace nh {

// A task or node parameter: a literal, or bound by name to a blackboard variable. Reading a bound
// parameter reads the variable; writing one (an output parameter) writes the variable. The graph
// attaches its blackboard before it starts.
class ParamBase {
public:
    virtual ~ParamBase() = default;
    virtual VarType type() const = 0;
    // Sets the literal from a stored value; false when the value does not fit the parameter's type.
    virtual bool SetLiteralValue(const Value& value) = 0;
    virtual Value literalValue() const = 0;

    bool isBound() const { return !handle_.name().empty(); }
    const std::string& boundName() const { return handle_.name(); }
    void Bind(std::string variable) { handle_ = VarHandle(std::move(variable)); }
    void Unbind() { handle_ = VarHandle(); }

    void Attach(Blackboard* board) { board_ = Ref<Blackboard>(board); }
    Blackboard* blackboard() const { return board_.Get(); }

protected:
    Blackboard* BoundBoard() const {
        Blackboard* board = board_.Get();
        if (!board && !warnedNoBoard_) {
            warnedNoBoard_ = true;
            Log::Warning("Parameter bound to '", handle_.name(), "' has no blackboard; using its literal");
        }
        return board;
    }

    VarHandle handle_;
    Ref<Blackboard> board_;
    mutable bool warnedNoBoard_ = false;
};

template <class T>
class Param : public ParamBase {
public:
    Param() = default;
    Param(T literal) : literal_(std::move(literal)) {}

    T value() const {
        if (isBound())
            if (Blackboard* board = BoundBoard()) return board->template Get<T>(handle_);
        return literal_;
    }
    T operator*() const { return value(); }
    // A list parameter's value without a copy, for lists read every frame; valid until it is next written.
    const T& view() const requires std::is_same_v<T, Value::List> {
        if (isBound())
            if (Blackboard* board = BoundBoard()) return board->ListView(handle_);
        return literal_;
    }

    // Writes the bound variable, or the literal when unbound. A list is copied into the storage it
    // replaces, so a list written every frame allocates nothing once its buffer has grown.
    void Set(const T& v) {
        if (isBound())
            if (Blackboard* board = BoundBoard()) {
                if constexpr (std::is_same_v<T, Value::List>)
                    board->AssignList(handle_, v);
                else
                    board->Set(handle_, v);
                return;
            }
        literal_ = v;
    }
    // Replaces a binding by a literal at run time.
    void SetLiteral(T v) {
        Unbind();
        literal_ = std::move(v);
    }

    VarType type() const override { return {ValueCodec<T>::kind, VarKind::None, ParamTypeName<T>()}; }
    bool SetLiteralValue(const Value& v) override { return ValueCodec<T>::From(v, literal_); }
    Value literalValue() const override { return ValueCodec<T>::To(literal_); }

private:
    T literal_{};
};

} // namespace nh
