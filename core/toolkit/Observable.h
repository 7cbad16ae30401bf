#pragma once

#include <utility>

#include "core/hub/Event.h"

// A value that tells its listeners when it changes. Setting the value it already holds (by the type's
// equality) tells no one.
template <class T>
class Observable {
public:
    explicit Observable(T initial) : value_(std::move(initial)) {}

    const T& value() const { return value_; }
    void SetValue(T value) {
        if (value_ == value) return;
        value_ = std::move(value);
        valueChanged.Raise();
    }

    Event<> valueChanged;

private:
    T value_;
};
