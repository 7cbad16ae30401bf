/*
 * Copies two graph parameters onto the fog effect of the agent's own object, and registers both
 * fog tasks under the names and parameter names that graphs refer to them by.
 */
#include "world/tasks/FogTasks.h"

#include "engine/graph/TaskRegistry.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/GlobalFog.h"

namespace GraphTasks {

void FogCameraScript::OnExecute() {
    auto* fog = agent()->gameObject().GetComponent<nh::GlobalFog>();
    if (!fog) {
        LogError("finds no GlobalFog effect on " + agent()->gameObject().name());
        EndAction(false);
        // EndAction only reports the result and does not leave this function; without the return,
        // the lines below would use the null effect.
        return;
    }
    // Both settings are written on each run, so a graph that only wants to switch the fog also
    // sets its distance mode, to true unless told otherwise.
    fog->SetEnabled(Toggle.value());
    fog->distanceFog = DistanceFog.value();
    EndAction(true);
}

NH_REGISTER_TASKS(FogTasks) {
    using nh::TaskRegistry;
    TaskRegistry::Action<FogCameraScript>("FogCameraScript")
        .Param("Toggle", &FogCameraScript::Toggle)
        .Param("DistanceFog", &FogCameraScript::DistanceFog);
    TaskRegistry::Action<PerformanceModeFog>("PerformanceModeFog")
        .Param("shadowDistance", &PerformanceModeFog::shadowDistance)
        .Param("clipDistance", &PerformanceModeFog::clipDistance)
        .Param("fogEnd", &PerformanceModeFog::fogEnd)
        .Param("fogStart", &PerformanceModeFog::fogStart);
}

} // namespace GraphTasks
