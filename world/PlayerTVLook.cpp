#include "world/PlayerTVLook.h"

#include "core/effects/BleedBehavior.h"
#include "engine/graph/GraphOwner.h"
#include "engine/physics/Collider.h"
#include "engine/time/Time.h"
#include "player/PlayerStates.h"

namespace {

// One drain step; true when the amount reached the maximum (it then starts again at 0).
bool Drain(PlayerTVLook& look) {
    const OrsolinClone::PlayerStates* states = look.pStates.Get();
    if (states && states->StateCheck() == OrsolinClone::PlayerStates::States::Cutscene) return false;
    look.lookAmount += nh::Time::deltaTime() * look.rate;
    BleedBehavior::BloodAmount = look.lookAmount;
    if (look.lookAmount < look.lookMax) return false;
    look.lookAmount = 0.0f;
    return true;
}

} // namespace

void PlayerTVLook::CheckIfLookingAtTV(nh::Collider* collider) {
    if (collider && collider->CompareTag("TVDrain")) {
        DrainLook();
    } else if (collider && collider->CompareTag("TVDrainPortal")) {
        DrainLookPortal();
    } else if (lookAmount > 0.0f) {
        lookAmount -= 2.0f * rate * nh::Time::deltaTime();
    }
}

void PlayerTVLook::DrainLook() {
    if (Drain(*this))
        if (nh::GraphOwner* graph = deathFSM.Get()) graph->SendEvent("TVDeath");
}

void PlayerTVLook::DrainLookPortal() {
    if (Drain(*this))
        if (nh::GraphOwner* graph = monsterWorldFSM.Get()) graph->SendEvent("MonsterWorldTeleport");
}
