#include "characters/victims/Cage.h"

#include "characters/victims/VictimBindData.h"
#include "core/achievements/AchievementManager.h"
#include "core/hub/Message.h"
#include "engine/graph/GraphOwner.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(Cage, "Cage")
    .Field("victim", &Cage::victim)
    .Field("spawnLocation", &Cage::spawnLocation)
    .Op("VictimFree", &Cage::VictimFree)
    .Op("KillerChooseVictim", &Cage::KillerChooseVictim);

namespace {

void Release(VictimBindData& victim) {
    victim.PlayModelState("Grounded");
    if (nh::GraphOwner* machine = victim.victimFsm.Get()) machine->SendEvent("Idle");
}

} // namespace

void Cage::VictimFree() {
    VictimBindData* freed = victim.Get();
    if (!freed) return;
    Release(*freed);
    freed->DialogueState = VictimDialogueStates::JustFreed;
    Message::VictimBecomeActive.Raise(freed);
    if (AchievementManager* manager = AchievementManager::instance.Get()) manager->UnlockAchievement("ToTheRescue");
    victim = {};
}

void Cage::KillerChooseVictim() {
    VictimBindData* taken = victim.Get();
    if (!taken) return;
    Release(*taken);
    victim = {};
}
