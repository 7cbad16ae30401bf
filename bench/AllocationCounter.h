#pragma once

#include <cstdint>

namespace nh::bench {

// Heap allocations made through operator new since the program started (this program replaces the
// global operator new to count them).
uint64_t AllocationCount();

} // namespace nh::bench
