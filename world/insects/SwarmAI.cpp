/*
 * At wake, builds one target object per insect and gives the insect its transform. A scheduler
 * loop then advances each target's own timer and moves the target when the timer passes its
 * interval.
 */
#include "world/insects/SwarmAI.h"

#include <string>

#include "core/toolkit/TickUtil.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "world/BugsAI.h"

NH_REGISTER(SwarmAI, "SwarmAI")
    .Field("Bugs", &SwarmAI::Bugs)
    .Field("TargetIntervalRange", &SwarmAI::TargetIntervalRange)
    .Field("xRegionSize", &SwarmAI::xRegionSize)
    .Field("yRegionSize", &SwarmAI::yRegionSize);

void SwarmAI::Awake() {
    Targets.clear();
    Targets.reserve(Bugs.size());
    // An empty insect slot still gets a target, which keeps Targets and Bugs matched by index.
    for (size_t i = 0; i < Bugs.size(); ++i) {
        nh::GameObject& target = world().CreateObject("BugTarget" + std::to_string(i + 1), &transform());
        Targets.push_back({&target.transform(), TargetIntervalRange.RandomValue(), 0.0f});
        if (BugsAI* bug = Bugs[i].Get()) bug->BugTarget = &target.transform();
    }
    nh::Scheduler::Run(TickUtil::Update([this] { swarmUpdate(); }, *this), "SwarmAI");
}

void SwarmAI::swarmUpdate() {
    const float dt = nh::Time::deltaTime();
    for (BugTargetStruct& target : Targets) {
        target.tick += dt;
        // With an interval of 0.12 and frames of 0.05 seconds, the move comes on the third frame,
        // at 0.15. The reset below then drops the extra 0.03, so the real spacing is a whole
        // number of frames.
        if (target.tick <= target.Interval) continue;
        if (nh::Transform* point = target.Trans.Get())
            point->SetLocalPosition({xRegionSize.RandomValue(), 0.0f, yRegionSize.RandomValue()});
        target.tick = 0.0f;
    }
}
