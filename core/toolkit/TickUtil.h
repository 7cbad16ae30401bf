#pragma once

#include <functional>

#include "engine/object/Component.h"
#include "engine/time/Routine.h"

// The per-frame loop components run in place of a per-frame callback, as a scheduler routine:
//
//   Scheduler::Run(TickUtil::Update([this] { Tick(); }, *this), "Stamina");
//
// The action runs once a frame from the frame after the start, but only while the component is
// enabled and its object active in the hierarchy; a disabled component or inactive object pauses the
// calls without ending the loop. The loop ends at the first frame after the object is destroyed, or
// when the scheduler kills it.
struct TickUtil {
    static nh::Routine Update(std::function<void()> action, nh::Component& component);
};
