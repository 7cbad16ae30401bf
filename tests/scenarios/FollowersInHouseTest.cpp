/*
 * Leads captives through the house and checks how they follow, wait, go to a spot, warp, panic and
 * recover. The usual path is to open a cell with the key, look at the captive, read the prompt and
 * press the command key, then move the player and see where the captive ends up. Captives report
 * their state through VictimBindData, while FollowerSystem keeps the list of those who follow;
 * tests often check both, since the two must change together. EnterHouse fills the pointers that
 * the other helpers use. The player is moved by setting the transform, frame by frame when a walk
 * matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "characters/followers/FollowerSystem.h"
#include "characters/victims/Cage.h"
#include "characters/victims/VictimBindData.h"
#include "characters/victims/VictimCreator.h"
#include "core/ui/ControlInputDisplay.h"
#include "engine/base/Mathf.h"
#include "engine/graph/GraphOwner.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Graphic.h"
#include "flow/dialogue/DialogueSystemUi.h"
#include "interactables/ItemInteractable.h"
#include "player/FirstPersonController.h"
#include "player/Inventory.h"
#include "player/PlayerStates.h"
#include "player/fpsHealth.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

// Leading the captives: the cells north of the study (centre (0, 0, 18)), the study (0, 0, 12), the bedroom
// (0, 0, 6) with the captives' panic spot in its middle, and the kennel west of the store room, whose doorway
// followers do not pass. The player commands with "T".
class FollowersInHouseTest : public HouseScenario {
protected:
    void EnterHouse() {
        LoadHouseInEnglish();
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        body = player->GetComponent<OrsolinClone::FirstPersonController>();
        inventory = player->GetComponent<OrsolinClone::Inventory>();
        followers = player->GetComponent<FollowerSystem>();
        ASSERT_TRUE(body && inventory && followers);
        // The house runs for half a second before the captives are looked up, so they are found in
        // a scene that has started.
        Play(0.5f);
        ada = Captive("Victim_Ada");
        bram = Captive("Victim_Bram");
        ASSERT_TRUE(ada && bram);
    }
    // Returns null when there is no object of that name or it lacks the component, so callers
    // assert on the result.
    static VictimBindData* Captive(const char* name) {
        GameObject* object = GameObject::Find(name);
        return object ? object->GetComponent<VictimBindData>() : nullptr;
    }
    // Takes the cell key from the study floor and opens the named cell with it.
    void FreeWithTheKey(const char* cellName) {
        // The key stays in hand after opening a cell, so a second call goes straight to the next
        // door. Whatever is held is taken to be the key, so nothing else may be equipped here.
        if (!inventory->EquippedItem) {
            auto* key = GameObject::Find("CellKey")->GetComponent<OrsolinClone::ItemInteractable>();
            ASSERT_NE(key, nullptr);
            StandFacing(*player, *body, key->transform().position(), {1.2f, 0, 12.5f});
            Press("E");
        }
        GameObject* door = Child(GameObject::Find(cellName), "CageDoor");
        ASSERT_NE(door, nullptr);
        const Vector3 at = door->transform().position();
        // The player approaches from the middle of the room on the door's own side: a door at x =
        // -3, say, is faced from x = -1.6, one at x = 3 from 1.6.
        StandFacing(*player, *body, at, {at.x < 0 ? -1.6f : 1.6f, 0, 17.5f}, 1.2f);
        Press("E");
        Play(0.2f);
    }
    // Turns the view onto `point` without moving, in a few passes, since the camera's place shifts as it
    // pitches and the point may move.
    void LookAt(const std::function<Vector3()>& point) {
        for (int pass = 0; pass < 3; ++pass) {
            // Both ends are read anew on each pass: the camera has shifted with the last turn, and
            // the point may be on a moving captive.
            const Vector3 to = point() - Camera::main()->transform().position();
            const float yaw = std::atan2(to.x, to.z) * Mathf::Rad2Deg;
            // Positive pitch looks down. A point 1 below the camera and 2 away along the floor
            // gives -atan2(-1, 2), about 27 degrees.
            const float pitch = -std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z)) * Mathf::Rad2Deg;
            // Yaw belongs to the body and pitch to the camera. The pitch is only set as a target,
            // and the two frames below let the look apply it before the next pass measures again.
            body->mouseLook.characterTargetRot = Quaternion::Euler(0, yaw, 0);
            body->mouseLook.cameraTargetRot = Quaternion::Euler(pitch, 0, 0);
            player->transform().SetRotation(Quaternion::Euler(0, yaw, 0));
            PlayFrames(2);
        }
    }
    // Wraps a fixed point as a function that returns the same value on each pass.
    void LookAt(const Vector3& point) {
        LookAt([point] { return point; });
    }
    // Looks at the middle of the captive's body (low when it crouches), reads the prompt, and gives the command.
    std::string CommandLookingAt(const VictimBindData& captive) {
        // This local hides the fixture's body, which is the player's controller; here it is the
        // captive's collider.
        const Collider* body = captive.GetComponent<Collider>();
        LookAt([&] { return body ? body->bounds().center : captive.transform().position() + Vector3{0, 0.6f, 0}; });
        // Read before the key is pressed, because the command changes the captive's state and with
        // it the prompt.
        const std::string prompt = PromptText();
        Press("T");
        return prompt;
    }
    // Gives an empty string when there is no prompt, it is hidden or it has no text, so a
    // comparison in a test fails with a readable message and nothing null is dereferenced.
    std::string PromptText() const {
        ControlInputDisplay* prompt = followers->promptText.Get();
        if (!prompt || !prompt->gameObject().activeInHierarchy() || !prompt->text) return {};
        return prompt->text->text;
    }
    // Walks the player along the floor to `to` at walking pace, facing the way.
    void WalkTo(Vector3 to, const std::function<void()>& eachFrame = {}) {
        // Only the floor distance counts; the player's own height is kept at each step. The loop
        // has no time limit, so the target must be a place where the player can really be set down
        // and stay.
        to.y = 0;
        while (true) {
            Vector3 at = player->transform().position();
            Vector3 way = to - Vector3{at.x, 0, at.z};
            const float left = way.magnitude();
            // Stops within 5 cm, which also keeps the division by left below away from zero.
            if (left < 0.05f) break;
            // At 2.2 a second a metre takes about 0.45 seconds. The last stride is cut to what is
            // left, so the player does not overshoot and turn back.
            const float stride = std::min(left, 2.2f * Frame);
            const float yaw = std::atan2(way.x, way.z) * Mathf::Rad2Deg;
            body->mouseLook.characterTargetRot = Quaternion::Euler(0, yaw, 0);
            player->transform().SetRotation(Quaternion::Euler(0, yaw, 0));
            player->transform().SetPosition(Vector3{at.x, at.y, at.z} + way / left * stride);
            Step(Frame);
            if (eachFrame) eachFrame();
        }
    }
    // An enabled agent steers the transform itself, so it is switched off for the move and starts
    // afresh from the new place when switched on again.
    static void Place(VictimBindData& captive, const Vector3& at) {
        captive.navMeshAgent->SetEnabled(false);
        captive.transform().SetPosition(at);
        captive.navMeshAgent->SetEnabled(true);
    }
    // Frees Ada with the key and has her follow.
    void AdaFollows() {
        FreeWithTheKey("CellA");
        CommandLookingAt(*ada);
        ASSERT_EQ(ada->GetCurrentState(), VictimStates::Follow);
    }
    // Distance along the floor, so that differences in height between pivots do not count.
    static float Flat(const Vector3& a, const Vector3& b) { return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z}); }

    GameObject* player = nullptr;
    OrsolinClone::FirstPersonController* body = nullptr;
    OrsolinClone::Inventory* inventory = nullptr;
    FollowerSystem* followers = nullptr;
    VictimBindData* ada = nullptr;
    VictimBindData* bram = nullptr;
};

TEST_F(FollowersInHouseTest, AFreedCaptiveFollowsThroughTwoRoomsAndWaitsWhenTold) {
    EnterHouse();
    FreeWithTheKey("CellA");
    // Opening the cell only frees the captive. It stands idle until the first command, which is
    // why the prompt then offers to follow.
    ASSERT_EQ(ada->GetCurrentState(), VictimStates::Idle);
    EXPECT_EQ(CommandLookingAt(*ada), "T FOLLOW ME");
    EXPECT_EQ(ada->GetCurrentState(), VictimStates::Follow);
    ASSERT_TRUE(followers->HasFollowers());

    // Out of the cells, across the study and into the bedroom's west side.
    WalkTo({-1.0f, 0, 14.0f});
    WalkTo({0, 0, 10.0f});
    WalkTo({-1.8f, 0, 8.0f});
    Play(4.0f);
    EXPECT_LT(ada->transform().position().z, 10.5f) << "it left the study behind the player";
    EXPECT_LT(Flat(ada->transform().position(), player->transform().position()), 3.0f) << "and keeps close";
    EXPECT_EQ(ada->GetCurrentState(), VictimStates::Follow);

    EXPECT_EQ(CommandLookingAt(*ada), "T WAIT HERE");
    EXPECT_EQ(ada->GetCurrentState(), VictimStates::Idle);
    EXPECT_FALSE(followers->HasFollowers());
    // Taken at the moment of the command; the player then walks off, and a captive that still
    // followed would leave this spot by more than 0.6.
    const Vector3 waited = ada->transform().position();
    WalkTo({-1.8f, 0, 12.0f});
    Play(3.0f);
    EXPECT_LT(Flat(ada->transform().position(), waited), 0.6f) << "it stays where it was told to wait";
}

TEST_F(FollowersInHouseTest, AFollowerGoesToTheFloorSpotThePlayerPointsAt) {
    EnterHouse();
    FreeWithTheKey("CellA");
    CommandLookingAt(*ada);
    WalkTo({-1.0f, 0, 13.0f});
    Play(2.0f);
    ASSERT_EQ(ada->GetCurrentState(), VictimStates::Follow);

    const Vector3 spot{1.5f, 0, 10.5f};
    // With the view on the floor and no longer on a captive, the same key sends the follower
    // instead of calling or stopping it.
    LookAt(spot);
    EXPECT_EQ(PromptText(), "T GO THERE");
    Press("T");
    EXPECT_EQ(ada->GetCurrentState(), VictimStates::MovingToPoint);
    // Being sent off takes the captive out of the followers at once, before it has arrived.
    EXPECT_FALSE(followers->HasFollowers());
    // The stored goal must match the pointed spot within 0.2, while the arrival below is allowed
    // 0.8, as a walker need not stop right on it.
    EXPECT_LT(Flat(ada->GoTherePosition, spot), 0.2f);
    Play(12.0f);
    EXPECT_LT(Flat(ada->transform().position(), spot), 0.8f) << "it walked to the spot";
    EXPECT_EQ(ada->GetCurrentState(), VictimStates::Idle) << "and waits there for the next command";
    EXPECT_TRUE(log.Contains("Go over there, Victim_Ada"));
}

TEST_F(FollowersInHouseTest, AThirdCaptiveIsRefusedWhileTwoFollow) {
    EnterHouse();
    VictimBindData* cato = Captive("Victim_Cato");
    ASSERT_NE(cato, nullptr);
    GraphOwner* dialogue = followers->dynamicDialogue.Get();
    ASSERT_NE(dialogue, nullptr);
    AdaFollows();
    // The key is still in hand from Ada's cell, so this goes directly to the second door.
    FreeWithTheKey("CellB");
    ASSERT_EQ(bram->GetCurrentState(), VictimStates::Idle);
    CommandLookingAt(*bram);
    ASSERT_EQ(followers->FollowingVictims().size(), 2u);

    // Cato's latch is opened (its duct is out of the way of this walk) and Cato brought before the player.
    cato->originalCage->VictimFree();
    ASSERT_EQ(cato->GetCurrentState(), VictimStates::Idle);
    // Puts Cato 1.6 in front of the place where the player is set next, within reach of a command.
    Place(*cato, {0, 0, 14.0f});
    player->transform().SetPosition({0, 0, 12.4f});
    Play(0.2f);
    // The prompt offers the usual words even with two followers; the refusal only comes after the
    // key, through the dialogue graph.
    EXPECT_EQ(CommandLookingAt(*cato), "T FOLLOW ME");
    EXPECT_EQ(dialogue->currentStateName(), "TooMany") << "the player says it cannot take a third";
    Play(1.0f);
    GameObject* box = GameObject::Find("DialogueBox");
    ASSERT_NE(box, nullptr);
    const DialogueSystemUi* ui = box->GetComponent<DialogueSystemUi>();
    ASSERT_TRUE(ui && ui->dialogueUi);
    EXPECT_EQ(ui->dialogueUi->text, "I can't look after more than two of them.");
    EXPECT_NE(cato->GetCurrentState(), VictimStates::Follow);
    EXPECT_EQ(followers->FollowingVictims().size(), 2u);
    // The line takes its time: "TooMany" right after the command, its text on screen a second
    // later, and back to "Listening" after three seconds in all.
    Play(2.0f);
    EXPECT_EQ(dialogue->currentStateName(), "Listening");
}

TEST_F(FollowersInHouseTest, AFollowerLeftFarBehindWarpsBehindThePlayerOutOfItsView) {
    EnterHouse();
    AdaFollows();
    // The player is suddenly far away in the kitchen, looking back the way it came until the captive's
    // trailing marker has caught up with it, then walks on south, the way it looks.
    const Vector3 cells = ada->transform().position();
    player->transform().SetPosition({6.0f, 0, 2.6f});
    // Looks towards the cells at a height of 1, so that the captive's place lies in the view and
    // the warp has to hold off.
    LookAt(cells + Vector3{0, 1.0f, 0});
    Play(2.5f);
    EXPECT_GT(Flat(ada->transform().position(), player->transform().position()), 10.0f) << "not while in view";
    Vector3 last = ada->transform().position();
    float jump = 0;
    WalkTo({6.0f, 0, -2.4f}, [&] {
        const Vector3 now = ada->transform().position();
        // Keeps the largest distance covered in a single frame. A walking captive moves a few
        // centimetres at most between frames, so a jump of more than 5 can only be a warp.
        jump = std::max(jump, Flat(now, last));
        last = now;
    });
    EXPECT_GT(jump, 5.0f) << "it was carried, not walked";
    const Vector3 at = ada->transform().position();
    EXPECT_LT(Flat(at, player->transform().position()), 5.0f) << "to the kitchen, just behind the player";
    // The player walked towards -z, so behind means a greater z: with the player at -2.4 the
    // captive must be beyond -1.9.
    EXPECT_GT(at.z, player->transform().position().z + 0.5f) << "behind the player";
    EXPECT_EQ(ada->GetCurrentState(), VictimStates::Follow);
}

TEST_F(FollowersInHouseTest, FollowersStopAtTheKennelDoorwayAndWaitInTheStoreRoom) {
    EnterHouse();
    AdaFollows();
    player->transform().SetPosition({-6.0f, 0, 6.0f});
    // Starts Ada 1 east of the player in the store room, so the test is about the doorway and not
    // about the long way there.
    Place(*ada, {-5.0f, 0, 6.0f});
    Play(0.5f);
    WalkTo({-11.0f, 0, 6.0f});
    float westmost = ada->transform().position().x;
    // The lowest x is kept over all 300 steps, so even a short visit to the kennel would show, not
    // just where the captive ends up.
    for (int i = 0; i < 10 * 30; ++i) {
        Step(Frame);
        westmost = std::min(westmost, ada->transform().position().x);
    }
    EXPECT_GT(westmost, -10.4f) << "it never went into the kennel";
    GameObject* wait = GameObject::Find("KennelFollowerWait");
    ASSERT_NE(wait, nullptr);
    EXPECT_LT(Flat(ada->transform().position(), wait->transform().position()), 0.8f) << "it waits in the store room";
    // Waiting at the doorway is not the same as being told to wait: the captive stays on the list,
    // and only the command below takes it off.
    EXPECT_TRUE(followers->IsFollowing(ada)) << "still the player's follower";
    EXPECT_EQ(CommandLookingAt(*ada), "T WAIT HERE");
    EXPECT_FALSE(followers->HasFollowers()) << "the command releases it";
}

TEST_F(FollowersInHouseTest, ThePlayersDeathMakesTheFollowersPanic) {
    EnterHouse();
    AdaFollows();
    player->GetComponent<OrsolinClone::fpsHealth>()->ForceDeath();
    Play(0.2f);
    // Panic replaces Follow, and the list must be empty too, so that no one is left following a
    // dead player.
    EXPECT_EQ(ada->GetCurrentState(), VictimStates::Panic);
    EXPECT_FALSE(followers->HasFollowers());
}

TEST_F(FollowersInHouseTest, HidingLeavesTheFollowersWaitingWhereTheyStand) {
    EnterHouse();
    AdaFollows();
    GameObject* bed = GameObject::Find("HideBed");
    ASSERT_NE(bed, nullptr);
    // Player and captive are both set down near the bed, so that the prompt and the captive's
    // reaction can be checked without the walk.
    player->transform().SetPosition({5.4f, 0, -7.9f});
    Place(*ada, {5.0f, 0, -6.0f});
    Play(1.0f);
    LookAt(bed->transform().position() + Vector3(0, 0.65f, 0));
    Press("E");
    ASSERT_EQ(player->GetComponent<OrsolinClone::PlayerStates>()->StateCheck(),
              OrsolinClone::PlayerStates::States::Hiding);
    // Hiding has the effect of a wait command: the captive turns idle and leaves the list without
    // the command key being pressed.
    EXPECT_EQ(ada->GetCurrentState(), VictimStates::Idle);
    EXPECT_FALSE(followers->HasFollowers());
    const Vector3 waited = ada->transform().position();
    Play(4.0f);
    EXPECT_LT(Flat(ada->transform().position(), waited), 0.6f) << "it waits instead of making for the hall";
}

// A captive sent to a spot off the walkable floor (a mistaken command or stopper) finishes its walk at
// once and rests in it with no way out; the graphs' watchdog sees it and lets it wait for a command.
TEST_F(FollowersInHouseTest, ACaptiveSentWhereNoFloorLeadsIsLetGoByTheWatchdogTwentySecondsLater) {
    EnterHouse();
    AdaFollows();
    GraphOwner* graph = ada->GetComponent<GraphOwner>();
    ASSERT_NE(graph, nullptr);
    // Far outside the rooms, so no path can lead there.
    ada->GoTherePosition = {40, 0, 40};
    // The state is forced below without the player's command, so the captive is taken off the
    // followers by hand, as a sent one would be.
    followers->RemoveFollowerObject(&ada->gameObject());
    ada->TryToChangeState(VictimStates::MovingToPoint);
    // Stops just short of the twenty seconds: the log already holds the count at 15, but the reset
    // must not have happened yet.
    Play(19.0f);
    EXPECT_EQ(graph->currentStateName(), "MovingToPoint") << "stuck on its way";
    EXPECT_EQ(ada->GetCurrentState(), VictimStates::MovingToPoint);
    EXPECT_TRUE(log.Contains("Victim_Ada blackboard variables: ")) << "what its graph held is in the log";
    EXPECT_TRUE(log.Contains("Victim_Ada MovingToPoint Stuck: 15"));
    EXPECT_FALSE(log.Contains("was stuck"));
    // Brings the total to 20.5 seconds, just past the limit, so the reset has to fall within this
    // short stretch.
    Play(1.5f);
    EXPECT_TRUE(log.Contains("Victim_Ada MovingToPoint was stuck, but we reset. "));
    EXPECT_EQ(graph->currentStateName(), "Stay");
    EXPECT_EQ(ada->GetCurrentState(), VictimStates::Idle);
    // The captive rested where it was, so the player is brought to it, 1.6 away, to show that it
    // takes commands again.
    player->transform().SetPosition(ada->transform().position() + Vector3{0, 0, -1.6f});
    Play(0.3f);
    EXPECT_EQ(CommandLookingAt(*ada), "T FOLLOW ME") << "it answers the player again";
    EXPECT_EQ(ada->GetCurrentState(), VictimStates::Follow);
}

} // namespace
} // namespace nh::test
