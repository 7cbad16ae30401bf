/*
 * Exercises the component that ties a captive's state machine, body parts, dialogue and belongings
 * together. State requests are judged by two separate results, the state afterwards and whether a
 * deactivation message went out, which the fixture records by subscribing to it. The other tests
 * build one or two captives, hang the needed objects on them, and then call the component or raise
 * a message that it answers.
 */
#include <gtest/gtest.h>

#include "characters/gore/VictimDismemberModel.h"
#include "characters/victims/VictimBindData.h"
#include "core/hub/Message.h"
#include "engine/audio/AudioSource.h"
#include "engine/graph/GraphOwner.h"
#include "interactables/ItemInteractable.h"
#include "tests/characters/victims/VictimFixture.h"

namespace nh::test {
namespace {

class VictimBindDataTest : public VictimFixture {
protected:
    VictimBindDataTest() { deactivated_ = Message::VictimDeactivate.Subscribe(this, &VictimBindDataTest::Heard); }
    void Heard(VictimBindData* victim) { deactivations.push_back(victim); }

    // Keeps the sender of each message, so a test can check both how many came and from which
    // captive.
    std::vector<VictimBindData*> deactivations;

private:
    // Declared after the vector that Heard writes to, so it is destroyed first.
    Subscription deactivated_;
};

TEST_F(VictimBindDataTest, StateRequestsRaiseDeactivateForDeathsHangingAndCaptivesStillCaged) {
    struct Case {
        VictimStates from;
        VictimStates asked;
        bool deactivates;
        VictimStates after;
    };
    // Message and state change are independent: a caged captive asked to panic raises the message
    // yet stays InCage, while Idle to Panic changes the state and raises nothing.
    const Case cases[] = {
        {VictimStates::Idle, VictimStates::Sacrificed, false, VictimStates::Sacrificed},
        {VictimStates::Idle, VictimStates::Saved, false, VictimStates::Saved},
        {VictimStates::Idle, VictimStates::Panic, false, VictimStates::Panic},
        {VictimStates::Follow, VictimStates::Idle, false, VictimStates::Idle},
        {VictimStates::Idle, VictimStates::Hang, true, VictimStates::Hang},
        {VictimStates::Idle, VictimStates::Dead, true, VictimStates::Dead},
        {VictimStates::Panic, VictimStates::Gone, true, VictimStates::Gone},
        // The cage takes only its release: whatever else is asked, the captive stays caged.
        {VictimStates::InCage, VictimStates::Panic, true, VictimStates::InCage},
        {VictimStates::InCage, VictimStates::Saved, true, VictimStates::InCage},
        {VictimStates::InCage, VictimStates::Idle, false, VictimStates::Idle},
    };
    int n = 0;
    for (const Case& c : cases) {
        Captive captive = MakeCaptive("Victim_" + std::to_string(n++), {}, {"Idle"});
        // A new captive starts InCage, and the cage only opens to Idle, so any other starting
        // state is reached by way of Idle.
        if (c.from != VictimStates::InCage) {
            SendState(captive, VictimStates::Idle);
            SendState(captive, c.from);
        }
        ASSERT_EQ(captive.bind->GetCurrentState(), c.from);
        // Getting into the starting state can raise messages of its own, as with any deactivating
        // state; only those of the request below count.
        deactivations.clear();
        captive.bind->TryToChangeState(c.asked);
        const bool raised = deactivations.size() == 1 && deactivations[0] == captive.bind;
        EXPECT_EQ(raised, c.deactivates) << ToString(c.from) << " asked " << ToString(c.asked);
        EXPECT_EQ(captive.bind->GetCurrentState(), c.after) << ToString(c.from) << " asked " << ToString(c.asked);
    }
}

TEST_F(VictimBindDataTest, ACaptiveWithADismemberModelSavesAndLoadsThatModelsParts) {
    Captive c = MakeCaptive("Victim_Ada");
    auto& dismember = c.object->AddComponent<VictimDismemberModel>();
    GameObject& model = *c.bind->model.Get();
    GameObject& head = model.transform().Find("Head")->gameObject();
    GameObject& torso = model.transform().Find("Torso")->gameObject();
    // The flags follow this list: index 0 is the head and index 1 the torso, and true means the
    // part is still on.
    dismember.parts = {Ref<GameObject>(&head), Ref<GameObject>(&torso)}; // not the renderers' order
    EXPECT_EQ(c.bind->ChoppedParts(), std::vector<bool>({true, true}));
    // The result is true here, where the list takes a part off, and false at the end, where all
    // parts are present and stay so.
    EXPECT_TRUE(c.bind->LoadChoppedParts({false, true}));
    EXPECT_FALSE(head.activeSelf()) << "the model's first part";
    EXPECT_TRUE(torso.activeSelf());
    EXPECT_EQ(c.bind->ChoppedParts(), std::vector<bool>({false, true}));
    c.bind->ResetChoppedParts();
    EXPECT_EQ(c.bind->ChoppedParts(), std::vector<bool>({true, true}));
    EXPECT_FALSE(c.bind->LoadChoppedParts({true, true}));
}

TEST_F(VictimBindDataTest, AMachineWithoutCurrentStateReadsNoneAndSaysSo) {
    Captive captive = MakeCaptive("Victim_Plain", {}, {}, false);
    // This graph owner is given no variables and kept from starting, so there is no state to read.
    // The lookup has to fall back to None and log the variable's name.
    captive.object->AddComponent<GraphOwner>().startOnEnable = false;
    EXPECT_EQ(captive.bind->GetCurrentState(), VictimStates::None);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"CurrentState\""));
}

TEST_F(VictimBindDataTest, OnlyTheNamedCaptiveWithAnItemHearsTheGiveRequest) {
    Captive giver = MakeCaptive("Victim_Giver");
    Captive other = MakeCaptive("Victim_Other");
    HeardEvents giverHeard, otherHeard;
    // Each captive gets its own running dialogue graph and its own listener, so an event that
    // reaches the wrong one can be told apart.
    for (Captive* c : {&giver, &other}) {
        GraphOwner& dialogue = RunningOwner(Make("Dialogue", &c->object->transform()));
        c->bind->dialogueFsm = &dialogue;
    }
    giver.bind->dialogueFsm->AddListener(&giverHeard);
    other.bind->dialogueFsm->AddListener(&otherHeard);
    GameObject& item = Make("Key");
    giver.bind->itemToGive = &item.AddComponent<OrsolinClone::ItemInteractable>();

    // Two reasons for silence in one request: the captive named has no item, and the one with an
    // item is not named.
    Message::FpsDialogue::NPCGiveItem.Raise(other.bind); // no item to give
    EXPECT_TRUE(otherHeard.names.empty());
    EXPECT_TRUE(giverHeard.names.empty()) << "a request naming another captive";
    Message::FpsDialogue::NPCGiveItem.Raise(giver.bind);
    EXPECT_EQ(giverHeard.names, std::vector<std::string>{"GiveItem"});
    EXPECT_TRUE(otherHeard.names.empty());
}

TEST_F(VictimBindDataTest, CreatingACaptiveNamesItsMarkerAndSightPointsAndHidesTheItemInItsHand) {
    MakeCreator();
    Captive captive = MakeCaptive("Victim_Ada");
    // The marker, sight point and audio source are attached before CreateVictim, which works on
    // whatever the captive holds at that moment.
    Transform& marker = Make("SafePt", &captive.object->transform()).transform();
    captive.bind->SavedPtTravel = &marker;
    GameObject& point = Make("HeadPoint", &captive.object->transform());
    captive.sight->SightColliders = {&point.transform()};
    AudioSource& scream = captive.object->AddComponent<AudioSource>();
    captive.bind->ScreamAudio = &scream;
    GameObject& item = Make("Locket");
    VictimData data;
    data.victimName = "Ada";
    data.itemToGive = &item.AddComponent<OrsolinClone::ItemInteractable>();
    captive.bind->CreateVictim(data);

    // The marker takes its prefix from the captive's object, Victim_Ada, while the sight point
    // below takes its suffix from the name in the data, Ada.
    EXPECT_EQ(marker.gameObject().name(), "Victim_Ada_SafePtTarget");
    EXPECT_EQ(marker.parent(), &creator->transform()) << "the marker no longer moves with the captive";
    EXPECT_EQ(point.name(), "HeadPoint_Ada");
    EXPECT_EQ(scream.clip, nullptr) << "no scream voices leave the clip as it was";
    EXPECT_EQ(captive.bind->itemToGive.Get(), data.itemToGive.Get());
    // The item is both inactive and parented to the model, so it stays hidden and moves with the
    // captive until something shows it.
    EXPECT_FALSE(item.activeSelf());
    EXPECT_EQ(item.transform().parent(), &captive.bind->model->transform());
}

} // namespace
} // namespace nh::test
