#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "characters/SightDetectable.h"
#include "characters/gore/CharacterRagdoll.h"
#include "characters/killer/MeleeWeapon.h"
#include "characters/victims/Cage.h"
#include "characters/victims/HealthVictim.h"
#include "characters/victims/VictimBindData.h"
#include "characters/victims/VictimCreator.h"
#include "characters/victims/VictimPoisonGas.h"
#include "engine/graph/GraphOwner.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"
#include "interactables/ItemInteractable.h"
#include "interactables/StateInteractable.h"
#include "player/FirstPersonController.h"
#include "player/InteractionSystem.h"
#include "player/Inventory.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

// The cells north of the study (centre (0, 0, 18)): Ada and Bram caged behind doors the cell key opens,
// Cato caged behind a latch in the gassed crawl duct of the vent room, the key on the study floor, the
// meat hook, and the safe corner of the front hall where freed captives make for.
class CaptivesInHouseTest : public HouseScenario {
protected:
    void EnterHouse() {
        LoadHouseInEnglish();
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        body = player->GetComponent<OrsolinClone::FirstPersonController>();
        inventory = player->GetComponent<OrsolinClone::Inventory>();
        ASSERT_TRUE(body && inventory);
        Play(0.5f);
        creator = VictimCreator::Instance.Get();
        ASSERT_NE(creator, nullptr);
        ASSERT_EQ(creator->spawnedVictims.size(), 3u);
    }
    // A dead captive is a ragdoll come to rest on the floor it died on (`floorY`): no bone body above
    // knee height, none still moving. A body that fell awkwardly may rock a little longer, so this
    // plays on (up to ten seconds) until it settles before it looks.
    void ExpectLyingOnTheFloor(const VictimBindData& victim, float floorY) {
        const auto* ragdoll = victim.GetComponent<Humanoid::CharacterRagdoll>();
        ASSERT_NE(ragdoll, nullptr);
        ASSERT_TRUE(ragdoll->isRagdoll()) << victim.gameObject().name() << " went limp";
        ASSERT_FALSE(ragdoll->bodies().empty());
        const auto settled = [&] {
            for (const Rigidbody* bone : ragdoll->bodies())
                if (bone->velocity().magnitude() >= 0.3f) return false;
            return true;
        };
        for (int step = 0; step < 40 && !settled(); ++step) Play(0.25f);
        for (const Rigidbody* bone : ragdoll->bodies()) {
            const Vector3 at = bone->transform().position();
            EXPECT_LT(at.y - floorY, 0.5f) << bone->gameObject().name() << " lies on the floor";
            EXPECT_GT(at.y - floorY, -0.1f) << bone->gameObject().name() << " did not sink through it";
            EXPECT_LT(bone->velocity().magnitude(), 0.3f) << bone->gameObject().name() << " is at rest";
        }
    }
    VictimBindData* Captive(const char* name) {
        GameObject* object = GameObject::Find(name);
        return object ? object->GetComponent<VictimBindData>() : nullptr;
    }
    // Picks up the cell key and opens Ada's cell with it.
    void FreeAda() {
        auto* key = GameObject::Find("CellKey")->GetComponent<OrsolinClone::ItemInteractable>();
        ASSERT_NE(key, nullptr);
        StandFacing(*player, *body, key->transform().position(), {1.2f, 0, 12.5f});
        Press("E");
        ASSERT_EQ(inventory->EquippedItem.Get(), key) << "the key is in hand";
        GameObject* cell = GameObject::Find("CellA");
        ASSERT_NE(cell, nullptr);
        GameObject* door = Child(cell, "CageDoor");
        StandFacing(*player, *body, door->transform().position(), {-1.6f, 0, 17.5f}, 1.2f);
        Press("E");
        Play(0.2f);
    }

    GameObject* player = nullptr;
    OrsolinClone::FirstPersonController* body = nullptr;
    OrsolinClone::Inventory* inventory = nullptr;
    VictimCreator* creator = nullptr;
};

TEST_F(CaptivesInHouseTest, TheCaptivesWaitInTheirCellsUntilTheKeyOpensOne) {
    EnterHouse();
    VictimBindData* ada = Captive("Victim_Ada");
    VictimBindData* bram = Captive("Victim_Bram");
    ASSERT_TRUE(ada && bram);
    EXPECT_EQ(ada->GetCurrentState(), VictimStates::InCage);
    EXPECT_TRUE(creator->activeVictims.empty());
    EXPECT_EQ(ada->originalCage->victim.Get(), ada);

    FreeAda();
    EXPECT_EQ(ada->GetCurrentState(), VictimStates::Idle);
    EXPECT_EQ(ada->DialogueState, VictimDialogueStates::JustFreed);
    ASSERT_EQ(creator->activeVictims.size(), 1u);
    EXPECT_EQ(creator->activeVictims[0].Get(), ada);
    EXPECT_FALSE(ada->originalCage->victim);
    EXPECT_TRUE(log.Contains("Unlock achievement, try to get Data ToTheRescue"));
    EXPECT_EQ(bram->GetCurrentState(), VictimStates::InCage) << "one key turn, one cell";
}

TEST_F(CaptivesInHouseTest, AFreedCaptiveWalksToTheHallAndIsRescuedThere) {
    EnterHouse();
    FreeAda();
    VictimBindData* ada = Captive("Victim_Ada");
    ASSERT_EQ(ada->GetCurrentState(), VictimStates::Idle);
    player->transform().SetPosition({-6.0f, 0, 0}); // out of the way, on the landing
    const Vector3 start = ada->transform().position();
    for (int i = 0; i < 90 * 30 && ada->GetCurrentState() != VictimStates::Saved; ++i) Step(Frame);
    EXPECT_GT(Vector3::Distance(start, ada->transform().position()), 5.0f) << "it walked";
    EXPECT_EQ(ada->GetCurrentState(), VictimStates::Saved);
    EXPECT_TRUE(creator->HasSavedVictim(ada));
    GameObject* zone = GameObject::Find("CaptivesSafeZone");
    ASSERT_NE(zone, nullptr);
    EXPECT_LT(Vector3::Distance(ada->SavedPtTravel->position(), zone->transform().position()), 1.5f)
        << "its marker is on a spot of the zone";
}

TEST_F(CaptivesInHouseTest, TheCaptiveInTheGassedDuctSuffocatesOnce) {
    EnterHouse();
    VictimBindData* cato = Captive("Victim_Cato");
    ASSERT_NE(cato, nullptr);
    auto* gas = cato->GetComponent<VictimPoisonGas>();
    auto* health = cato->GetComponent<HealthVictim>();
    ASSERT_TRUE(gas && health);
    int deaths = 0;
    health->OnDeathEvent.AddListener([&] { ++deaths; });
    Play(2.0f);
    EXPECT_TRUE(gas->insideVent && gas->gasOn);
    EXPECT_EQ(gas->state(), VictimPoisonGas::States::CantBreathe);
    Play(25.0f);
    EXPECT_EQ(gas->state(), VictimPoisonGas::States::Dead);
    EXPECT_EQ(deaths, 1);
    EXPECT_FLOAT_EQ(health->HealthMeter(), 0);
    EXPECT_EQ(cato->GetCurrentState(), VictimStates::Dead);
    Play(5.0f);
    EXPECT_EQ(deaths, 1) << "once";
    const auto* ragdoll = cato->GetComponent<Humanoid::CharacterRagdoll>();
    ASSERT_NE(ragdoll, nullptr);
    EXPECT_TRUE(ragdoll->isRagdoll()) << "the gassed captive went limp in the duct";
    EXPECT_EQ(std::count_if(creator->deadVictims.begin(), creator->deadVictims.end(),
                            [&](const Ref<VictimBindData>& v) { return v.Get() == cato; }),
              1);

    // Opening its cell now frees no one.
    cato->originalCage->VictimFree();
    EXPECT_EQ(cato->GetCurrentState(), VictimStates::Dead);
    EXPECT_TRUE(creator->activeVictims.empty());
}

// The killer waits in the bedroom facing the study while Ada, let out of her cell, walks towards it; the
// player stands in the study `playerAt`, in the killer's view or out of it, farther than Ada.
class KillerAndCaptivesTest : public CaptivesInHouseTest {
protected:
    KillerAndCaptivesTest() { withKiller = true; }

    // The killer's graph states while Ada lives, up to `seconds`.
    std::vector<std::string> Watch(Vector3 playerAt, float seconds) {
        EnterHouse();
        killer = GameObject::Find("Killer");
        graph = killer ? killer->GetComponent<GraphOwner>() : nullptr;
        ada = Captive("Victim_Ada");
        if (!graph || !ada) return {};
        player->transform().SetPosition(playerAt);
        body->mouseLook.characterTargetRot = Quaternion::Euler(0, 180, 0);
        // The run-down is the subject: Ada is not let reach the safe zone's shelter first, whatever the
        // timing of the house around her.
        if (GameObject* zone = GameObject::Find("CaptivesSafeZone")) zone->SetActive(false);
        ada->originalCage->VictimFree();
        killer->transform().SetPosition({-1.0f, 0, 3.8f});
        killer->transform().SetRotation(Quaternion::Euler(0, 0, 0));
        std::vector<std::string> states;
        for (int i = 0; i < static_cast<int>(seconds * 30) && ada->GetCurrentState() != VictimStates::Dead; ++i) {
            Step(Frame);
            const std::string state = graph->currentStateName();
            if (states.empty() || states.back() != state) states.push_back(state);
        }
        return states;
    }
    static bool Went(const std::vector<std::string>& states, const std::string& name) {
        return std::find(states.begin(), states.end(), name) != states.end();
    }

    GameObject* killer = nullptr;
    GraphOwner* graph = nullptr;
    VictimBindData* ada = nullptr;
};

TEST_F(KillerAndCaptivesTest, TheKillerSeesAFreedCaptiveAndRunsItDown) {
    // The player hides in the bedroom's far corner behind the killer: the room's own lamps are the ones that
    // count for sight, so Ada is seen and struck in the light the player stands in.
    const std::vector<std::string> states = Watch({2.2f, 0, 3.3f}, 30);
    EXPECT_TRUE(Went(states, "GoForVictim")) << ::testing::PrintToString(states);
    EXPECT_EQ(ada->GetCurrentState(), VictimStates::Dead);
    // It was the cleaver's swing that killed her, once, and the blade's weight for the player is back.
    auto* cleaver = GameObject::Find("Cleaver")->GetComponent<Humanoid::MeleeWeapon>();
    ASSERT_NE(cleaver, nullptr);
    EXPECT_EQ(cleaver->hits(), 1);
    EXPECT_LE(ada->GetComponent<HealthVictim>()->healthMeter, 0);
    Play(1.5f);
    EXPECT_FLOAT_EQ(cleaver->damageAmount, 20);
    EXPECT_FALSE(creator->HasActiveVictim(ada));
    EXPECT_FALSE(Went(states, "Chase"));
    EXPECT_FALSE(graph->activeBlackboard()->Get<bool>("VictimPlayerSeen"));
    Play(8.0f); // long enough for the limp body to settle whatever else the house holds
    ExpectLyingOnTheFloor(*ada, 0);
}

TEST_F(KillerAndCaptivesTest, WithThePlayerInSightFartherAwayTheKillerStillChoosesTheNearerCaptive) {
    const std::vector<std::string> states = Watch({1.8f, 0, 14.2f}, 30);
    EXPECT_TRUE(Went(states, "GoForVictim")) << ::testing::PrintToString(states);
    EXPECT_TRUE(graph->activeBlackboard()->Get<bool>("VictimPlayerSeen")) << "the player was in sight when it chose";
    EXPECT_EQ(ada->GetCurrentState(), VictimStates::Dead);
}

} // namespace
} // namespace nh::test
