/*
 * Exercises the player's follow, wait and go-there commands on three free captives. FollowStay
 * toggles one captive between following and idle, with room for two; other calls empty the list or
 * send a follower to the ground in view. A command changes both the list and the captive's own
 * state machine, so the tests compare the two, and they read side effects from the dialogue
 * machine, the log, the obstacle and the prompt. Prompt checks turn the eye, take a Step and then
 * look at the result.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "characters/followers/FollowerSystem.h"
#include "core/hub/Message.h"
#include "core/ui/ControlInputDisplay.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"
#include "tests/characters/victims/VictimFixture.h"

namespace nh::test {
namespace {

// Runs a callback when the owner hears the named event, as graph code reacting to a state would.
class OnEvent final : public GraphEventListener {
public:
    OnEvent(std::string name, std::function<void()> then) : name_(std::move(name)), then_(std::move(then)) {}
    // The callback runs inside the dispatch, while the sender is still at work, which lets a test
    // change the follower list in the middle of a command.
    bool OnGraphEvent(const GraphEvent& event) override {
        if (event.name == name_) then_();
        return false;
    }

private:
    std::string name_;
    std::function<void()> then_;
};

struct Announcements {
    void On(bool any) { values.push_back(any); }
    std::vector<bool> values;
};

// The player at the origin looking along +z from eye height, three free captives ahead of it on a floor,
// the prompt, the player's dialogue machine and the navigation obstacle.
class FollowerSystemTest : public VictimFixture {
protected:
    static constexpr const char* FollowMe = "follow-me";
    static constexpr const char* WaitHere = "wait-here";
    static constexpr const char* GoThereKey = "go-there";

    // Members are built before this body runs, so the captives already exist when the creator is
    // made and are registered with it by hand below.
    FollowerSystemTest() {
        MakeCreator();
        player.SetTag("Player");
        eye.SetTag("MainCamera");
        eye.AddComponent<Camera>();
        eye.transform().SetLocalPosition({0, 1.6f, 0});
        followers.victimLayer = Bit(AgentLayer);
        followers.followMeGUID = FollowMe;
        followers.waitHereGUID = WaitHere;
        followers.goThereGUID = GoThereKey;
        prompt.AddComponent<Text>();
        followers.promptText = &prompt.AddComponent<ControlInputDisplay>();
        prompt.SetActive(false);
        followers.dynamicDialogue = &dialogue;
        dialogue.AddListener(&heard);
        followers.NavMeshCarve_ = &carve;
        for (Captive* c : {&ada, &bram, &cato}) {
            // Some states ignore the follow command, so the captives start from Idle, which
            // accepts it.
            SendState(*c, VictimStates::Idle);
            creator->AddActiveVictim(c->bind);
        }
        Step();
    }
    std::vector<VictimBindData*> List() const {
        std::vector<VictimBindData*> out;
        for (const Ref<VictimBindData>& v : followers.followingVictims) out.push_back(v.Get());
        return out;
    }
    void Look(Vector3 direction) { eye.transform().SetForward(direction); }

    // Members are built in the order they are declared, so player must stay above eye and
    // followers. The floor is 0.2 thick and centred at -0.1, which puts its surface at height 0.
    GameObject& floor = Box("Floor", {0, -0.1f, 0}, 7, {40, 0.2f, 40});
    GameObject& player = Make("Player");
    GameObject& eye = Make("Eye", &player.transform());
    FollowerSystem& followers = player.AddComponent<FollowerSystem>();
    GameObject& prompt = Make("Prompt");
    GraphOwner& dialogue = RunningOwner(Make("PlayerDialogue"));
    HeardEvents heard;
    GameObject& carve = Make("Carve");
    Captive ada = MakeCaptive("Ada", {0, 0.8f, 3});
    Captive bram = MakeCaptive("Bram", {-1.5f, 0.8f, 3});
    Captive cato = MakeCaptive("Cato", {1.5f, 0.8f, 3});
};

TEST_F(FollowerSystemTest, TwoFollowAtMostAndTheThirdIsRefusedWithTheDialogueEvent) {
    followers.FollowStay(ada.bind);
    followers.FollowStay(bram.bind);
    EXPECT_EQ(List(), (std::vector<VictimBindData*>{ada.bind, bram.bind})) << "in order of joining";
    EXPECT_EQ(bram.bind->GetCurrentState(), VictimStates::Follow);
    EXPECT_TRUE(log.Contains("Follow me, Bram"));

    followers.FollowStay(cato.bind);
    EXPECT_EQ(heard.names, (std::vector<std::string>{"TooManyFollowers"}));
    EXPECT_EQ(cato.bind->GetCurrentState(), VictimStates::Idle) << "nothing changes for the third";
    EXPECT_EQ(List().size(), 2u);

    // The list is full, yet Ada is released and not refused, so membership has to be looked at
    // before the limit of two. Bram then moves to the front and Cato joins behind.
    followers.FollowStay(ada.bind);
    EXPECT_EQ(ada.bind->GetCurrentState(), VictimStates::Idle) << "one of the two is released";
    EXPECT_TRUE(log.Contains("Stop following me, Ada"));
    followers.FollowStay(cato.bind);
    EXPECT_EQ(List(), (std::vector<VictimBindData*>{bram.bind, cato.bind}));
    EXPECT_EQ(heard.names.size(), 1u);
}

// In a cage or on the way to a spot the command is dropped silently: the captive keeps its state,
// and the event that refuses a third follower is not sent.
TEST_F(FollowerSystemTest, CagedCaptivesAndCaptivesWalkingToASpotIgnoreTheCommand) {
    struct Case {
        VictimStates state;
        bool joins;
    };
    const Case cases[] = {
        {VictimStates::InCage, false}, {VictimStates::MovingToPoint, false}, {VictimStates::Idle, true}};
    for (const Case& c : cases) {
        followers.SetFollowingVictims({});
        SendState(ada, c.state);
        followers.FollowStay(ada.bind);
        EXPECT_EQ(followers.HasFollowers(), c.joins) << ToString(c.state);
        EXPECT_EQ(ada.bind->GetCurrentState(), c.joins ? VictimStates::Follow : c.state) << ToString(c.state);
    }
    EXPECT_TRUE(heard.names.empty());
}

TEST_F(FollowerSystemTest, TheObstacleStandsExactlyWhileNobodyFollowsWhateverEmptiesTheList) {
    // Each entry empties the list through a different method, and each must bring the obstacle
    // back. A new method that can empty the list belongs in this table.
    const std::vector<std::pair<const char*, std::function<void()>>> emptying = {
        {"stay", [&] { followers.FollowStay(ada.bind); }},
        {"remove", [&] { followers.RemoveFollowerObject(ada.object); }},
        {"panic", [&] { followers.EveryonePanic(); }},
        {"hide", [&] { followers.EveryoneStopFollowing(); }},
    };
    for (const auto& [name, empty] : emptying) {
        // An earlier round may have left Ada in another state, such as Panic, so she is put back
        // to one that accepts the command.
        SendState(ada, VictimStates::Idle);
        followers.FollowStay(ada.bind);
        ASSERT_TRUE(followers.HasFollowers()) << name;
        EXPECT_FALSE(carve.activeSelf()) << name;
        empty();
        EXPECT_FALSE(followers.HasFollowers()) << name;
        EXPECT_TRUE(carve.activeSelf()) << name << " brings the obstacle back";
    }
}

TEST_F(FollowerSystemTest, AFollowerKilledTakenOrRescuedLeavesTheListAndFreesItsPlace) {
    struct Case {
        VictimStates state;
        bool stays;
    };
    // Panic and MovingToPoint, when reached through the captive's own machine, do not cost it its
    // place. EveryonePanic and GoThere differ: they take followers off the list themselves.
    const Case cases[] = {{VictimStates::Dead, false},        {VictimStates::Gone, false},  {VictimStates::Hang, false},
                          {VictimStates::Sacrificed, false},  {VictimStates::Saved, false}, {VictimStates::Panic, true},
                          {VictimStates::MovingToPoint, true}};
    for (const Case& c : cases) {
        SendState(ada, VictimStates::Idle);
        SendState(bram, VictimStates::Idle);
        followers.SetFollowingVictims({});
        followers.FollowStay(ada.bind);
        followers.FollowStay(bram.bind);
        SendState(ada, c.state);
        Step();
        EXPECT_EQ(followers.IsFollowing(ada.bind), c.stays) << ToString(c.state);
        // With Ada gone the list holds only Bram, so Cato gets the second place; with Ada still on
        // it the list is full and Cato is refused.
        followers.FollowStay(cato.bind);
        EXPECT_EQ(cato.bind->GetCurrentState(), c.stays ? VictimStates::Idle : VictimStates::Follow)
            << ToString(c.state) << ": the third joins in the freed place";
        followers.FollowStay(cato.bind); // back to waiting for the next case
    }
}

// The command must not depend on the live list while it runs: Bram is removed while Ada's state is
// changing, and a plain loop over that list could miss Bram or walk a changed container.
TEST_F(FollowerSystemTest, PanicReachesEveryFollowerEvenWhenOneLeavesTheListOnTheWay) {
    followers.FollowStay(ada.bind);
    followers.FollowStay(bram.bind);
    // Ada's machine, entering Panic, takes Bram off the list (as a graph calling RemoveFollower may).
    OnEvent dropBram("Panic", [&] { followers.RemoveFollower(bram.bind); });
    ada.machine->AddListener(&dropBram);
    followers.EveryonePanic();
    EXPECT_EQ(ada.bind->GetCurrentState(), VictimStates::Panic);
    EXPECT_EQ(bram.bind->GetCurrentState(), VictimStates::Panic);
    EXPECT_FALSE(followers.HasFollowers());
    // The listener is a local variable, so it has to be taken off the machine before it goes out
    // of scope.
    ada.machine->RemoveListener(&dropBram);

    followers.FollowStay(cato.bind);
    followers.EveryoneStopFollowing();
    EXPECT_EQ(cato.bind->GetCurrentState(), VictimStates::Idle);
    EXPECT_FALSE(followers.HasFollowers()) << "the next command needs a captive in view";
}

TEST_F(FollowerSystemTest, GoThereSendsTheNearestFollowerWithinReachToAFlatGroundSpot) {
    cato.object->transform().SetPosition({1.5f, 0.8f, 4.5f});
    followers.FollowStay(ada.bind);
    followers.FollowStay(cato.bind);
    // From the eye at 1.6 m this direction meets the floor at (-3, 0, 2), the spot checked below.
    Look(Vector3{-3, -1.6f, 2}.normalized()); // the floor ahead on the left, clear of everyone
    // An invisible volume over the spot does not stand in the way.
    Box("Zone", {-3, 1, 2}, DefaultLayer, {2, 2, 2}).GetComponent<BoxCollider>()->SetIsTrigger(true);
    Step();
    followers.GoThere();
    EXPECT_EQ(ada.bind->GetCurrentState(), VictimStates::MovingToPoint) << "Ada is nearer";
    EXPECT_NEAR(ada.bind->GoTherePosition.x, -3.0f, 0.05f);
    EXPECT_NEAR(ada.bind->GoTherePosition.z, 2.0f, 0.05f);
    EXPECT_NEAR(ada.bind->GoTherePosition.y, 0.0f, 0.05f);
    EXPECT_EQ(List(), (std::vector<VictimBindData*>{cato.bind}));
    EXPECT_TRUE(log.Contains("Go over there, Ada"));

    cato.object->transform().SetPosition({0, 0.8f, 5.5f});
    followers.GoThere();
    EXPECT_TRUE(log.Contains("No one is following me")) << "Cato is 5.5 m away";
    EXPECT_EQ(cato.bind->GetCurrentState(), VictimStates::Follow);
}

TEST(GoThereSpotTest, OnlyGroundFlatterThan46DegreesTakesAFollower) {
    constexpr int Ground = 7, Wall = 6;
    struct Case {
        int layer;
        float slope; // degrees
        bool accepted;
    };
    const Case cases[] = {
        {Ground, 0, true}, {Ground, 45.5f, true}, {Ground, 46.05f, false}, {Ground, 60, false}, {Wall, 0, false}};
    for (const Case& c : cases) {
        const float a = c.slope * Mathf::Deg2Rad;
        EXPECT_EQ(GoThereSpotAccepted(c.layer, Ground, {std::sin(a), std::cos(a), 0}), c.accepted)
            << c.layer << " at " << c.slope;
    }
    EXPECT_TRUE(GoThereSpotAccepted(Ground, Ground, {})) << "a zero normal counts as flat";
}

// A captive in view gives the follow key, or the wait key if it already follows. With no captive
// in view, a follower elsewhere turns the key to go-there; with no follower either, the prompt
// goes off.
TEST_F(FollowerSystemTest, ThePromptOffersFollowWaitOrGoThereByWhatTheViewHolds) {
    Announcements said;
    Subscription hasFollowers = Message::HasFollowers.Subscribe(&said, &Announcements::On);
    std::vector<bool>& announced = said.values;
    auto key = [&] { return followers.promptText->controlsGUID; };

    // The eye is at 1.6 m and Ada's centre at 0.8 m, 3 m ahead, so the view passes through her
    // centre.
    Look(Vector3{0, -0.8f, 3}.normalized()); // at Ada
    Step();
    EXPECT_TRUE(prompt.activeSelf());
    EXPECT_EQ(key(), FollowMe);
    ASSERT_FALSE(announced.empty());
    // True is announced although nobody follows yet: a captive in view who can be asked is enough.
    EXPECT_TRUE(announced.back());

    followers.FollowStay(ada.bind);
    Step();
    EXPECT_EQ(key(), WaitHere);

    Look(Vector3{0, 0.2f, -1}.normalized()); // back, where nothing stands
    Step();
    EXPECT_EQ(key(), GoThereKey);
    EXPECT_TRUE(prompt.activeSelf()) << "the go-there key leaves the prompt as it was";
    EXPECT_TRUE(announced.back());

    followers.SetFollowingVictims({});
    // Emptied so that the comparison below also shows that one Step announces just once.
    announced.clear();
    Step();
    EXPECT_FALSE(prompt.activeSelf());
    EXPECT_EQ(announced, (std::vector<bool>{false}));

    SendState(ada, VictimStates::Panic);
    Look(Vector3{0, -0.8f, 3}.normalized());
    Step();
    EXPECT_FALSE(prompt.activeSelf()) << "a panicking captive is not offered the command";
    EXPECT_FALSE(announced.back());
}

} // namespace
} // namespace nh::test
