#pragma once

#include "engine/nav/NavMeshAgent.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

// Puts its agent at the far end of a link tagged "NavMeshTeleport" (a vent hole) in the frame it
// reaches it; other links are left to the agent's own traversal.
class BabyVentHoleNav : public nh::Component {
public:
    nh::Ref<nh::NavMeshAgent> agent;

protected:
    void Update() override;
};
