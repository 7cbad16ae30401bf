/*
 * Rescues captives that enter the volume, handing out standing spots in rotation. VictimCreator
 * keeps the list of the saved, which is what stops a second rescue.
 */
#include "characters/victims/VictimSafeZone.h"

#include "characters/victims/VictimBindData.h"
#include "characters/victims/VictimCreator.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(VictimSafeZone, "VictimSafeZone")
    .Field("currentSafePosition", &VictimSafeZone::currentSafePosition)
    .Field("positions", &VictimSafeZone::positions);

void VictimSafeZone::OnTriggerEnter(nh::Collider& other) {
    if (other.gameObject().name().find("Victim") == std::string::npos) return;
    VictimBindData* victim = other.GetComponent<VictimBindData>();
    VictimCreator* creator = VictimCreator::Instance.Get();
    // Tested before a spot is taken, so a saved captive coming back does not use up a turn.
    if (!victim || (creator && creator->HasSavedVictim(victim))) return;
    if (!positions.empty()) {
        // The index is a scene field, so it may not fit the list.
        if (currentSafePosition < 0 || currentSafePosition >= static_cast<int>(positions.size()))
            currentSafePosition = 0;
        nh::Transform* spot = positions[static_cast<size_t>(currentSafePosition)].Get();
        nh::Transform* marker = victim->SavedPtTravel.Get();
        if (spot && marker) marker->SetPosition(spot->position());
        // With three spots, index 2 wraps to (2 + 1) % 3 = 0.
        currentSafePosition = (currentSafePosition + 1) % static_cast<int>(positions.size());
    }
    // The marker is moved first, so it already stands on the new spot when Saved is requested.
    victim->TryToChangeState(VictimStates::Saved);
    if (creator) creator->AddSavedVictim(victim);
}
