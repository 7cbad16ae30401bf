/*
 * Lets a hook return to its resting place and tell whether a captive hangs on it. The scene
 * hierarchy outranks the stored reference: isOccupied reads the children first and writes what it
 * finds into victim.
 */
#include "characters/victims/VictimHook.h"

#include "characters/victims/VictimBindData.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(VictimHook, "VictimHook")
    .Field("victim", &VictimHook::victim)
    .Field("victimHookPt", &VictimHook::victimHookPt)
    .Field("victimDismemberPt", &VictimHook::victimDismemberPt)
    .Field("model", &VictimHook::model)
    .Field("defaultParent", &VictimHook::defaultParent)
    .Field("defaultPosition", &VictimHook::defaultPosition)
    .Op("ResetHook", &VictimHook::ResetHook)
    .Op("SetVictim", &VictimHook::SetVictim)
    .Op("RemoveVictim", &VictimHook::RemoveVictim);

void VictimHook::ResetHook() {
    // The parent is set before the position because a local position is measured from the current
    // parent. Without a default parent the hook stays where it is, but its points are still
    // emptied.
    if (nh::Transform* parent = defaultParent.Get()) {
        transform().SetParent(parent, false);
        transform().SetLocalPosition(defaultPosition);
    }
    for (nh::Transform* point : {victimHookPt.Get(), victimDismemberPt.Get()})
        if (point && point->childCount() > 0) world().Destroy(point->GetChild(0)->gameObject());
}

// A query with a side effect: a child of victimHookPt replaces even a victim given through
// SetVictim.
bool VictimHook::isOccupied() {
    if (nh::Transform* point = victimHookPt.Get(); point && point->childCount() > 0)
        victim = &point->GetChild(0)->gameObject();
    if (!victim)
        if (VictimBindData* hanging = GetComponentInChildren<VictimBindData>(true)) victim = &hanging->gameObject();
    return static_cast<bool>(victim);
}
