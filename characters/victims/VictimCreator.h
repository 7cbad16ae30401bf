#pragma once

#include <string>
#include <vector>

#include "characters/dog/ActiveVictimList.h"
#include "characters/victims/VictimData.h"
#include "characters/victims/VictimStates.h"
#include "core/hub/Event.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"

class Cage;
class FollowerSystem;
class VictimBindData;

// One authored captive: the cage it is created in, its description, and optionally a template of its
// own in place of the creator's.
struct VictimSpawner {
    nh::Ref<Cage> cage;
    VictimData data;
    std::string CustomVictimTemplate;
};

// Creates the scene's captives in their cages once and keeps the lists the rest of the game iterates:
// every captive, the free ("active") ones, the dead ones and the rescued ("saved") ones. It writes and
// reads every captive's keys in the current save slot.
//
// Rules callers rely on:
// - Creation runs once, when the creator starts (after every object of the scene exists, so the
//   captives find the player); scene-placed captives are sent their DefaultState, spawned ones start in
//   their graph's own first state.
// - The active list grows by Message::VictimBecomeActive and by loading, and holds each captive once;
//   Message::VictimDeactivate moves a captive to the dead list (appended whether or not it was active).
// - The saved list grows by the safe zones and by loading a captive saved as rescued, each captive once.
// - Loading never fails on a missing key: each falls back to its default (see LoadVictims).
class VictimCreator : public nh::Component, public ActiveVictimList {
public:
    static inline nh::Ref<VictimCreator> Instance;

    // The template of a spawned captive (a VictimBindData on its root) when its spawner names none.
    std::string victimTemplate;
    std::vector<VictimSpawner> victimsToCreate;
    std::vector<nh::Ref<VictimBindData>> spawnedVictims;
    std::vector<nh::Ref<VictimBindData>> activeVictims;
    std::vector<nh::Ref<VictimBindData>> deadVictims;
    std::vector<nh::Ref<VictimBindData>> savedVictims;
    std::vector<nh::Ref<Cage>> cages;
    nh::Ref<nh::Transform> hookPt;
    // The player's follower list, refilled with the captives saved as following.
    nh::Ref<FollowerSystem> followerSystem;
    bool generatedVictims = false;
    VictimStates EditorVictim_StartingState = VictimStates::Idle;
    VictimData EditorVictim;

    void GenerateVictims();
    void GenerateEditorVictim();
    const std::vector<nh::Ref<VictimBindData>>& GetAllVictims() const { return spawnedVictims; }
    const std::vector<nh::Ref<VictimBindData>>& GetAllActiveVictims() const { return activeVictims; }
    const std::vector<nh::Ref<VictimBindData>>& GetAllSavedVictims() const { return savedVictims; }
    bool HasSavedAnyVictims() const { return !savedVictims.empty(); }
    bool HasSavedVictim(const VictimBindData* victim) const;
    bool HasActiveVictim(const VictimBindData* victim) const;
    void AddSavedVictim(VictimBindData* victim);
    void AddActiveVictim(VictimBindData* victim);
    void RemoveActiveVictim(VictimBindData* victim);
    void SaveVictims();
    void LoadVictims();

    // What the dog reads: the active list and the spawned list, each captive with its body, sight
    // points and health (a captive without health reads as dead).
    std::vector<Victim> ActiveVictims() const override { return Describe(activeVictims); }
    std::vector<Victim> AllVictims() const override { return Describe(spawnedVictims); }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static std::vector<Victim> Describe(const std::vector<nh::Ref<VictimBindData>>& victims);
    void PrepareVictim(VictimBindData& victim, const VictimData& data);

    Subscription becomeActive_, deactivate_;
};
