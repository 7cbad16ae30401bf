#pragma once

#include <cstdint>

#include "app/AppOptions.h"

namespace nh {

// Exit codes of the program.
enum AppExit : int { ExitOk = 0, ExitLoadError = 1, ExitUsage = 2 };

// Runs the game as the options say and returns the exit code. A headless run steps a fixed
// HeadlessDeltaSeconds per frame as fast as it can, with real time advanced by the same amount, so
// two runs with the same seed play the same.
int RunApp(const AppOptions& options);

inline constexpr float HeadlessDeltaSeconds = 1.0f / 30.0f;
inline constexpr int64_t HeadlessDefaultFrames = 300;
inline constexpr uint32_t HeadlessDefaultSeed = 1;

} // namespace nh
