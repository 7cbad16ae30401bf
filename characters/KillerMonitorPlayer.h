#pragma once

#include <cstdint>

#include "engine/graph/Blackboard.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"

// Writes the player's status into the killer graph's blackboard the moment the player side announces
// it: the vent, the gas, crouching (the attack's stopping distance), the lighter (and the sight
// layers that go with it) and hiding under a bed. The variables, by the names below, must exist in the
// graph's blackboard with these types.
class KillerMonitorPlayer : public nh::Component {
public:
    static constexpr const char* InVentPlayer = "In Vent Player";                     // Bool
    static constexpr const char* PoisonGasStatus = "Poison Gas Status";               // Bool
    static constexpr const char* AttackStoppingDist = "Attack Stopping Dist";         // Float
    static constexpr const char* LighterStatus = "Lighter Status";                    // Bool
    static constexpr const char* SightLayers = "SightLayers";                         // LayerMask
    static constexpr const char* BedKillerStandPt = "Bed Killer Stand Pt";            // Transform
    static constexpr const char* IsUnderBed = "Is Under Bed";                         // Bool
    static constexpr const char* HidingPlayer = "Hiding Player";                      // Bool
    static constexpr const char* BedPlayerHidingUnderVar = "Bed Player Hiding Under"; // Transform

    nh::Ref<nh::Blackboard> blackboard; // the object's own blackboard when left empty
    bool gasStatus = false;
    nh::Ref<nh::Transform> BedPlayerHidingUnder; // the last bed; kept after the player leaves it
    bool isUnderBedCached = false;
    uint32_t OnLighter = 0;
    uint32_t OffLighter = 0;

    void updatedVentStatus(bool inVent);
    void gasSet(bool on);
    void gasToggle();
    void updateCrouch(bool crouching);
    void updateLighter(bool lit);
    void underBedEnter(nh::Transform* killerStandPt, nh::Transform* bed);
    void underBedExit();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    nh::Blackboard* Board();
    void Subscribe(bool on);
    bool subscribed_ = false;
};
