/*
 * Checks the agent every frame and, on a teleport link, moves it to the link's end point before
 * completing the link.
 */
#include "characters/links/BabyVentHoleNav.h"

#include "engine/nav/OffMeshLink.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(BabyVentHoleNav, "BabyVentHoleNav").Field("agent", &BabyVentHoleNav::agent);

void BabyVentHoleNav::Update() {
    nh::NavMeshAgent* a = agent.Get();
    if (!a || !a->isOnOffMeshLink()) return;
    const nh::OffMeshLinkData data = a->currentOffMeshLinkData();
    const nh::OffMeshLink* link = data.offMeshLink.Get();
    if (!link || !link->gameObject().CompareTag("NavMeshTeleport")) return;
    // Automatic traversal is off while the agent is placed by hand, so the two do not both move
    // it, and returns once the link is completed.
    a->autoTraverseOffMeshLink = false;
    a->transform().SetPosition(data.endPos);
    a->CompleteOffMeshLink();
    a->autoTraverseOffMeshLink = true;
}
