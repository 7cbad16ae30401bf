#pragma once

namespace nh {

// Calling this (the app does, once) links in every type the scene files may name.
void RequireGameTypes();

} // namespace nh
