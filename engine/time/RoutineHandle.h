#pragma once

#include <cstdint>

namespace nh {

// Names one running routine. Stale handles (the routine ended) are harmless: every operation on them
// does nothing and IsRunning reports false.
struct RoutineHandle {
    uint32_t index = 0;
    uint32_t generation = 0;

    explicit operator bool() const { return index != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

} // namespace nh
