#pragma once

#include <cstdint>
#include <string_view>

namespace nh {

// Where a node, task or graph stands. Resting: not started, or stopped. Optional: a node whose result
// its parent ignores (composites skip it). Error: could not run (a missing agent, a failed init).
enum class Status : uint8_t { Failure = 0, Success = 1, Running = 2, Resting = 3, Error = 4, Optional = 5 };

constexpr std::string_view StatusName(Status s) {
    switch (s) {
    case Status::Failure: return "Failure";
    case Status::Success: return "Success";
    case Status::Running: return "Running";
    case Status::Resting: return "Resting";
    case Status::Error: return "Error";
    case Status::Optional: return "Optional";
    }
    return "?";
}

constexpr bool IsFinished(Status s) { return s == Status::Success || s == Status::Failure || s == Status::Error; }

} // namespace nh
