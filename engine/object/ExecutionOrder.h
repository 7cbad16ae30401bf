#pragma once

#include <typeindex>

namespace nh {

// Per-type place in the start and per-frame order: lower runs first, equal values run in creation
// order. Filled by the component registry; unregistered types have 0.
void SetExecutionOrder(std::type_index type, int order);
int ExecutionOrderOf(std::type_index type);

} // namespace nh
