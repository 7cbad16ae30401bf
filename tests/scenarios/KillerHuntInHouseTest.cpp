/*
 * Plays the killer's hunt in the loaded house step by step and judges it by the state name its
 * graph reports and by where the killer stands. The tests load the house with Enter, set the
 * killer down with KillerAt, which restarts its graph, and then force a situation by moving the
 * player, sending a graph event, raising damage or writing blackboard values. Enter has to come
 * first, because the blackboard and the player and killer handles exist only after it. Waits have
 * a time limit, so a killer that never gets there fails the test instead of hanging it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "characters/NavPt.h"
#include "characters/NavigationController.h"
#include "characters/SightDetectable.h"
#include "core/hub/Message.h"
#include "core/util/Probability.h"
#include "engine/graph/GraphOwner.h"
#include "engine/physics/Collider.h"
#include "interactables/HideBedInteractable.h"
#include "interactables/SafeBearTrapInteractable.h"
#include "player/FirstPersonController.h"
#include "player/Flashlight.h"
#include "player/Inventory.h"
#include "player/fpsHealth.h"
#include "tests/scenarios/KillerScenario.h"

namespace nh::test {
namespace {

using Humanoid::Agent::NavigationController;

// The killer's full hunt in the shipped house: the search agenda after it loses the player, the trap the
// player sets in its path, the end of the hunt when the player dies.
class KillerHuntInHouseTest : public KillerScenario {
protected:
    void Enter() { EnterHouse(); }
    // The killer set down at `feet`, its round starting at `first` with a long wait there.
    void KillerAt(Vector3 feet, Vector3 first) { RestartKillerRound(feet, 0, 30, first); }
};

TEST_F(KillerHuntInHouseTest, HavingLostThePlayerTheKillerSearchesThreeRoomsInItsAgendaOrder) {
    Enter();
    // Fixes the random draws before the search makes its choices, so repeated runs get the same
    // agenda.
    Probability::Seed(3);
    // The search settings go on the blackboard before KillerAt restarts the graph. They survive
    // that restart just as the patrol point does, which RestartKillerRound also writes beforehand.
    board().Set("PtsToSearchCount", 3);
    board().Set("ThoroughnessProbability", 100.0f);
    board().Set("SearchPtWait", 1.0f);
    // Seen in the lit bedroom, then gone.
    KillerAt({-1.2f, 0, 6.6f}, {-1.2f, 0, 6.6f});
    Play(0.5f);
    player->transform().SetPosition({2.4f, 0, 6.6f});
    // The state is read with no step in between, so the event has to switch the graph at once.
    graph->SendEvent("PlayerSeen");
    ASSERT_EQ(State(), "Chase");
    PlayerGone();
    ASSERT_TRUE(PlayUntilState("Search", 10));

    std::vector<std::string> agenda;
    std::vector<std::string> reached;
    // Ends when the graph leaves Search or after 120 seconds. After a timeout the state is still
    // Search, and the last check of the test fails.
    for (float t = 0; t < 120 && State() == "Search"; t += Frame) {
        Step(Frame);
        // The names are copied once, on the first frame with a filled agenda, so later changes to
        // the blackboard list cannot alter what the walk is compared with.
        if (agenda.empty() && board().Get<int>("SearchAgendaCount") > 0)
            for (const Value& v : board().Get<Value::List>("SearchAgendaPts"))
                agenda.push_back(v.As<Ref<Component>>()->Get()->gameObject().name());
        // A point is noted the first time the killer comes within 0.8 m of it. Brushing past the
        // third point on the way to the second would therefore put it too early in the list and
        // fail the order check.
        for (const std::string& name : agenda) {
            GameObject* point = GameObject::Find(name);
            if (point && Vector3::Distance(point->transform().position(), killer->transform().position()) < 0.8f &&
                std::find(reached.begin(), reached.end(), name) == reached.end())
                reached.push_back(name);
        }
    }
    // Without this check an agenda that was never filled would equal the empty list of reached
    // points and pass.
    ASSERT_EQ(agenda.size(), 3u) << "three points, every one listed at full thoroughness";
    EXPECT_EQ(reached, agenda) << "walked in agenda order";
    std::vector<std::string> rooms;
    // The room is the part of the name before "SearchPt", so BedroomSearchPt gives Bedroom.
    for (const std::string& name : agenda) rooms.push_back(name.substr(0, name.find("SearchPt")));
    std::sort(rooms.begin(), rooms.end());
    // std::unique only compares neighbours, hence the sort. It returns the end only if nothing
    // repeats; two points in one room would make it return an earlier position.
    EXPECT_EQ(std::unique(rooms.begin(), rooms.end()), rooms.end()) << "three rooms";
    for (const std::string& name : agenda)
        EXPECT_TRUE(GameObject::Find(name)->GetComponent<NavDist::NavPt>()->RecentlySearched) << name;
    EXPECT_NE(State(), "Search") << "done with the agenda";
}

TEST_F(KillerHuntInHouseTest, ATrapThePlayerSetsInItsPathCatchesTheKillerUntilItsTrappedTimeIsOver) {
    Enter();
    GameObject* trapObject =
        GameObject::Find("HallSafeBearTrap_2"); // numbered by the save system: the vent room's is first
    ASSERT_NE(trapObject, nullptr);
    auto* trap = trapObject->GetComponent<OrsolinClone::SafeBearTrapInteractable>();
    auto* inventory = player->GetComponent<OrsolinClone::Inventory>();
    StandFacing(*player, *body, trapObject->transform().position(), {0, 0, -1.5f});
    Press("E");
    Play(0.8f);
    ASSERT_EQ(inventory->EquippedItem.Get(), trap) << "taken from the hall floor";
    // In the middle of the hall, looking down the room at the bare north side.
    player->transform().SetPosition({0, 0, 0.5f});
    // The view is turned through the mouse look's targets: yaw 0 on the character faces along +z,
    // and pitch 30 on the camera looks down at the floor where the trap is to go.
    body->mouseLook.characterTargetRot = Quaternion::Euler(0, 0, 0);
    body->mouseLook.cameraTargetRot = Quaternion::Euler(30, 0, 0);
    Play(0.3f);
    Press("E");
    Play(1.5f);
    ASSERT_TRUE(trap->isSetUp) << "set on the floor";
    // Read only after the trap is set, since it no longer lies where it was picked up.
    const Vector3 at = trapObject->transform().position();

    PlayerGone();
    // Start and goal lie 3 m either side of the trap on the same x, so the straight walk crosses
    // it halfway. With the trap at z 2 the killer goes from -1 to 5.
    KillerAt({at.x, 0, at.z - 3}, {at.x, 0, at.z + 3});
    ASSERT_TRUE(PlayUntilState("Trapped", 8)) << "it walks over the trap";
    EXPECT_TRUE(trap->caughtKiller);
    EXPECT_TRUE(board().Get<bool>("inTheTrap"));
    const Vector3 held = killer->transform().position();
    // Heights are dropped, so only the distance across the floor counts.
    EXPECT_LT(Vector3::Distance(Vector3{held.x, 0, held.z}, Vector3{at.x, 0, at.z}), 0.8f);
    // The two checks bracket the release: still held 5.5 seconds after the catch, free by 6.5.
    Play(5.5f);
    EXPECT_EQ(State(), "Trapped") << "held for its trapped time";
    EXPECT_LT(Vector3::Distance(killer->transform().position(), held), 0.3f) << "without moving";
    Play(1.0f);
    EXPECT_NE(State(), "Trapped") << "free after trapped time and a second";
    EXPECT_FALSE(board().Get<bool>("inTheTrap"));
    Play(2.5f);
    EXPECT_FALSE(trapObject->activeInHierarchy()) << "the sprung trap faded away";
}

TEST_F(KillerHuntInHouseTest, ShotDownToHalfItsHealthTheKillerRunsToTheRetreatFarthestFromThePlayer) {
    Enter();
    KillerAt({-1.2f, 0, 6.6f}, {-1.2f, 0, 6.6f});
    Play(0.5f);
    // With its light scan off the player is not spotted in the bedroom, so a change of state comes
    // from the shots.
    sight->canScanIllumination = false;
    player->transform().SetPosition({2.4f, 0, 6.6f});
    Collider* hit = killer->GetComponent<Collider>();
    // A raised 100 takes 70 off the meter: 200 falls to 130, still above half, and the second shot
    // leaves 60, below it.
    Message::GunDamageEvent.Raise(hit, 100, killer->transform().position());
    Play(0.3f);
    EXPECT_NE(State(), "Retreat") << "130 of 200 left";
    Message::GunDamageEvent.Raise(hit, 100, killer->transform().position());
    ASSERT_TRUE(PlayUntilState("Retreat", 1)) << "60 left";
    const Vector3 farthest = GameObject::Find("VentRoomRetreatPt")->transform().position();
    bool reached = false;
    for (float t = 0; t < 25 && !reached; t += Frame) {
        Step(Frame);
        reached = Vector3::Distance(killer->transform().position(), farthest) < 0.8f;
    }
    EXPECT_TRUE(reached) << "the vent room is the farthest retreat from the bedroom";
}

TEST_F(KillerHuntInHouseTest, APlayerInAVentIsTauntedFromTheNearestTauntPoint) {
    Enter();
    KillerAt({5.0f, 0, -1.6f}, {5.0f, 0, -1.6f});
    Play(0.5f);
    sight->canScanIllumination = false;
    player->transform().SetPosition({11.5f, 0, -2.0f});
    graph->SendEvent("PlayerSeen");
    // The vent is only simulated: the player is placed by hand and the flag written directly,
    // after the event has made the killer aware of the player.
    board().Set("In Vent Player", true);
    ASSERT_TRUE(PlayUntilState("Taunt", 1));
    PlayFrames(2); // the pick is made on its first update
    // Compares addresses, so the target must be that very point and not another one at the same
    // place.
    EXPECT_EQ(board().Get<Ref<Transform>>("TauntTarget").Get(), &GameObject::Find("VentRoomTauntPt")->transform());
    bool reached = false;
    for (float t = 0; t < 15 && !reached; t += Frame) {
        Step(Frame);
        reached = Vector3::Distance(killer->transform().position(),
                                    GameObject::Find("VentRoomTauntPt")->transform().position()) < 0.8f;
    }
    EXPECT_TRUE(reached);
}

TEST_F(KillerHuntInHouseTest, AfterItsAgendaTheKillerLooksUnderTheBedThePlayerHidesUnderAndATorchGivesThePlayerAway) {
    Enter();
    auto* bed = GameObject::Find("HideBed")->GetComponent<OrsolinClone::HideBedInteractable>();
    ASSERT_NE(bed, nullptr);
    sight->canScanIllumination = false;
    // Called directly instead of by aiming and pressing a key. The two seconds let the player get
    // under the bed before the flag is read.
    bed->Interact();
    Play(2);
    ASSERT_TRUE(board().Get<bool>("Is Under Bed"));
    player->GetComponent<Flashlight>()->Load(true, true);
    board().Set("PtsToSearchCount", 1);
    board().Set("SearchPtWait", 0.5f);
    // The trapped state lasts this time plus a second, so zero brings on the hunt within the three
    // seconds allowed below.
    board().Set("trappedTime", 0.0f);
    KillerAt({5.0f, 0, -1.6f}, {5.0f, 0, -1.6f});
    graph->SendEvent("Trapped"); // held a second, then it hunts from a start of its own
    ASSERT_TRUE(PlayUntilState("Hunt", 3));
    const Vector3 stand = bed->killerPt->position();
    bool looked = false;
    for (float t = 0; t < 40 && State() != "Chase"; t += Frame) {
        Step(Frame);
        // Once true it stays true, because the killer may have moved off the spot by the time the
        // chase ends the loop.
        looked = looked || Vector3::Distance(killer->transform().position(), stand) < 0.8f;
    }
    EXPECT_TRUE(looked) << "it stood at the bed to look under it";
    EXPECT_EQ(State(), "Chase") << "the torch under the bed gave the player away";
}

TEST_F(KillerHuntInHouseTest, ThePlayersDeathEndsTheHunt) {
    Enter();
    KillerAt({-1.2f, 0, 6.6f}, {-1.2f, 0, 6.6f});
    Play(0.5f);
    // Puts the player 1.2 m from the killer, close enough for an attack if the hunt went on.
    player->transform().SetPosition({-1.2f, 0, 5.4f});
    graph->SendEvent("PlayerSeen");
    player->GetComponent<OrsolinClone::fpsHealth>()->ForceDeath();
    Play(0.5f);
    EXPECT_EQ(State(), "PlayerDead");
    // The second look, three seconds later, shows that the state holds and was not just passed
    // through.
    Play(3);
    EXPECT_EQ(State(), "PlayerDead") << "no more chase and attack over the body";
}

} // namespace
} // namespace nh::test
