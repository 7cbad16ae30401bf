#pragma once

#include <functional>
#include <string_view>

#include "engine/object/Object.h"
#include "engine/time/Routine.h"
#include "engine/time/RoutineRunner.h"

namespace nh {

// Scheduler routines: they belong to no object. They run in a segment, may carry a tag, and are
// killed by handle, by tag or all together (the scene clean-up kills all of them). A routine linked
// to an object ends at its first step after that object is gone.
struct Scheduler {
    static RoutineHandle Run(Routine routine, Segment segment = Segment::Update, std::string_view tag = {});
    static RoutineHandle Run(Routine routine, std::string_view tag) {
        return Run(std::move(routine), Segment::Update, tag);
    }
    static RoutineHandle RunLinked(Routine routine, const Object& linked, Segment segment = Segment::Update,
                                   std::string_view tag = {});

    // One-shot timer in the segment's clock (scaled seconds by default). Zero or less still waits a frame.
    static RoutineHandle CallDelayed(float seconds, std::function<void()> action, Segment segment = Segment::Update,
                                     std::string_view tag = {});
    // Calls the action every frame (or fixed step) of the segment for `seconds`, then `done` once.
    static RoutineHandle CallContinuously(float seconds, std::function<void()> action,
                                          std::function<void()> done = nullptr, Segment segment = Segment::Update,
                                          std::string_view tag = {});

    static bool IsRunning(RoutineHandle handle);
    static void Kill(RoutineHandle handle);
    static int KillTag(std::string_view tag);
    static int KillAll();
    static void Pause(RoutineHandle handle);
    static void Resume(RoutineHandle handle);
    static int PauseTag(std::string_view tag);
    static int ResumeTag(std::string_view tag);
    static bool IsPaused(RoutineHandle handle);
};

} // namespace nh
