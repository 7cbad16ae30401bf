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
    // A captive that died in its cage (the gas reaches some cells) is not freed: opening the door must
    // not count a body as a rescue or give the killer and the dog a corpse to hunt.
    const VictimStates state = freed->GetCurrentState();
    if (state == VictimStates::Dead || state == VictimStates::Gone || state == VictimStates::Hang ||
        state == VictimStates::Sacrificed) {
        victim = {};
        return;
    }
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
