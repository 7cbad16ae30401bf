/*
 * Plays the utility room's interactions from start to end: clearing the drain, breaking the
 * window, setting the alarm clock, hiding under the bed and reading the letter. The fixture
 * listens to the hub's alarm and noise events and stores what arrives, while tests place the
 * player, aim the view and press keys or menu buttons. EnterHouse has to run first, because the
 * placing and aiming helpers use the player pointers it fills in. Results are read from the
 * objects, the player state and the recorded events.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/hub/Message.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "flow/documents/DocumentReader.h"
#include "flow/documents/DocumentSelect.h"
#include "flow/documents/DocumentViewerManager.h"
#include "interactables/AlarmClockSet.h"
#include "interactables/BagBlockingDrain.h"
#include "interactables/BreakableGlass.h"
#include "interactables/CabinetsInteractable.h"
#include "interactables/RubbleBlockingDoor.h"
#include "player/FirstPersonController.h"
#include "player/InteractionSystem.h"
#include "player/Inventory.h"
#include "player/PlayerStates.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

using OrsolinClone::PlayerStates;

// The utility room south of the kitchen, played with the keys: the player is put in front of each thing
// and turned to face it, then acts on it with "E".
class UtilityRoomTest : public HouseScenario {
public:
    // An alarm without an origin is stored as (-99, -99, -99), so it still counts as an alarm but
    // fails the position checks.
    void OnAlarm(Transform* origin) { alarms.push_back(origin ? origin->position() : Vector3(-99, -99, -99)); }
    void OnNoise(Vector3 at, float radius) { noiseRadii.push_back(radius); }

protected:
    // Subscribes before the house is loaded, so an alarm or noise raised during loading would be
    // recorded too and upset the counts.
    UtilityRoomTest() {
        Message::AlarmAlertEvent.Add(this, &UtilityRoomTest::OnAlarm);
        Message::Detectable::NoiseMadeEvent.Add(this, &UtilityRoomTest::OnNoise);
    }
    // The events were given this object's address, so both handlers are removed before the fixture
    // goes away, with the same pairs that were added.
    ~UtilityRoomTest() override {
        Message::AlarmAlertEvent.Remove(this, &UtilityRoomTest::OnAlarm);
        Message::Detectable::NoiseMadeEvent.Remove(this, &UtilityRoomTest::OnNoise);
    }
    // The ASSERT macros leave the function with a plain return, which is why this and the other
    // helpers that use them return void.
    void EnterHouse() {
        LoadHouse();
        Play(0.5f);
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        states = player->GetComponent<PlayerStates>();
        body = player->GetComponent<OrsolinClone::FirstPersonController>();
        ASSERT_NE(states, nullptr);
        ASSERT_NE(body, nullptr);
    }
    // Returns a value, so it can't use ASSERT. A missing object is reported here and gives null, a
    // missing component gives only null, so callers check the pointer before using it.
    template <class T>
    static T* Find(const char* name) {
        GameObject* object = GameObject::Find(name);
        EXPECT_NE(object, nullptr) << name;
        return object ? object->GetComponent<T>() : nullptr;
    }
    // Stands the player at `feet` and turns the view onto `target`, as the mouse would.
    void StandAndLookAt(Vector3 feet, Vector3 target) {
        player->transform().SetPosition(feet);
        Transform* head = Child(player, "Head") ? &Child(player, "Head")->transform() : nullptr;
        ASSERT_NE(head, nullptr);
        // The view starts at the head, not the feet, so the head's local height is added before
        // the direction is worked out.
        const Vector3 eye = feet + Vector3(0, head->localPosition().y, 0);
        const Vector3 to = target - eye;
        // Yaw is measured from +z towards +x: a target straight along +z gives 0 degrees, one
        // along +x gives 90. The pitch is negated because a positive pitch looks down, so a target
        // below the eye, with a negative to.y, comes out positive.
        const float yaw = std::atan2(to.x, to.z) * Mathf::Rad2Deg;
        const float pitch = -std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z)) * Mathf::Rad2Deg;
        player->transform().SetRotation(Quaternion::Euler({0, yaw, 0}));
        // The pitch goes to both the mouse look's target and the head itself, so the two agree
        // from the first frame played.
        body->mouseLook.cameraTargetRot = Quaternion::Euler({pitch, 0, 0});
        head->SetLocalRotation(body->mouseLook.cameraTargetRot);
        // A few frames pass so that the look-at interaction can pick up the new view before a
        // caller presses a key or asks what is aimed at.
        PlayFrames(3);
    }

    // The name of what the look-at interaction aims at.
    std::string Aimed() const {
        auto* look = player->GetComponent<OrsolinClone::InteractionSystem>();
        OrsolinClone::Interactable* target = look ? look->currentlyLookingAt.Get() : nullptr;
        return target ? target->gameObject().name() : "nothing";
    }

    GameObject* player = nullptr;
    PlayerStates* states = nullptr;
    OrsolinClone::FirstPersonController* body = nullptr;
    std::vector<Vector3> alarms;
    std::vector<float> noiseRadii;
};

TEST_F(UtilityRoomTest, PullingTheBagFreesTheRubbleAndPushingItAwayOpensTheCupboard) {
    EnterHouse();
    auto* bag = Find<OrsolinClone::BagBlockingDrain>("DrainBag");
    auto* rubble = Find<OrsolinClone::RubbleBlockingDoor>("Rubble");
    auto* cupboard = Find<OrsolinClone::CabinetsInteractable>("Cupboard");
    ASSERT_TRUE(bag && rubble && cupboard);

    StandAndLookAt({6.8f, 0, -6}, rubble->transform().position());
    Press("E");
    EXPECT_EQ(rubble->solvedProgress, 0.0f) << "stuck until the drain is clear";

    // Aimed high on the bag, so it stays in view as it rises.
    StandAndLookAt({4.5f, 0, -5.3f}, bag->transform().position() + Vector3(0, 0.1f, 0));
    // The number of presses needed is left open. The cap of 20 makes a bag that never comes free
    // fail the check below where an open loop would run forever.
    for (int press = 0; press < 20 && !bag->isSolved; ++press) Press("E");
    Play(0.2f);
    EXPECT_TRUE(bag->isSolved);
    EXPECT_FALSE(rubble->isStuck);

    StandAndLookAt({7.3f, 0, -6}, rubble->transform().position());
    EXPECT_EQ(Aimed(), "Rubble");
    for (int press = 0; press < 10 && !rubble->solved; ++press) Press("E");
    EXPECT_TRUE(rubble->solved);
    EXPECT_FALSE(rubble->gameObject().activeSelf());
    EXPECT_TRUE(GameObject::Find("RubbleFallen") != nullptr);
    // The player never touches the cupboard: solving the rubble alone must both unlock and open
    // it.
    EXPECT_FALSE(cupboard->isLocked);
    EXPECT_TRUE(cupboard->isOpen);

    // The way into the alcove is open now.
    keys().KeyDown("W");
    Play(1.5f);
    keys().KeyUp("W");
    // The player stood at x 7.3 facing the rubble, so getting past 8.9 means walking 1.6 units
    // through the place it blocked.
    EXPECT_GT(player->transform().position().x, 8.9f);
}

TEST_F(UtilityRoomTest, ShootingTheWindowRaisesItsAlarmOnceAndEveryBreakIsHeard) {
    EnterHouse();
    auto* pane = Find<OrsolinClone::BreakableGlass>("WindowPane");
    ASSERT_NE(pane, nullptr);
    GameObject* relay = GameObject::Find("WindowAlarm");
    ASSERT_NE(relay, nullptr);
    const Vector3 alarmAt = relay->transform().position();
    // No frame is played before the checks, so the alarm, the noise and the pane's disappearance
    // must all happen during the raise.
    Message::GunDamageEvent.Raise(pane->collider.Get(), 100, pane->transform().position());
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_EQ(alarms[0], alarmAt);
    // Comparing with a whole one-element vector checks the number of noises and the radius
    // together.
    EXPECT_EQ(noiseRadii, std::vector<float>{100});
    EXPECT_FALSE(pane->gameObject().activeSelf());
    Play(0.5f);
    // The pane is inactive by now, and a second hit on its collider may add neither an alarm nor a
    // noise.
    Message::GunDamageEvent.Raise(pane->collider.Get(), 100, pane->transform().position());
    EXPECT_EQ(alarms.size(), 1u);
    EXPECT_EQ(noiseRadii.size(), 1u);
}

TEST_F(UtilityRoomTest, TheAlarmClockSetForAMinuteAndPutDownRingsAtTheFloorWhereItLies) {
    EnterHouse();
    GameObject* clock = GameObject::Find("AlarmClock");
    ASSERT_NE(clock, nullptr);
    auto* alarmClock = Child(clock, "ClockWork")->GetComponent<AlarmClockSet>();
    ASSERT_NE(alarmClock, nullptr);
    // Presses the button component directly, without a mouse pointer. The menu is fetched again on
    // each click, and a missing button ends only the lambda, not the test.
    auto Click = [&](const char* button) {
        GameObject* menu = alarmClock->setAlarmMenu.Get();
        GameObject* found = Child(menu, button);
        ASSERT_NE(found, nullptr) << button;
        found->GetComponent<Button>()->Press();
    };
    StandAndLookAt({7.8f, 0, -7.2f}, clock->transform().position());
    EXPECT_EQ(Aimed(), "AlarmClock");
    Press("E");
    Play(1.0f);
    auto* inventory = player->GetComponent<OrsolinClone::Inventory>();
    ASSERT_NE(inventory, nullptr);
    ASSERT_NE(inventory->EquippedItem.Get(), nullptr);
    EXPECT_EQ(inventory->EquippedItem->gameObject().name(), "AlarmClock");

    Press("E"); // uses the clock in hand: its menu
    EXPECT_TRUE(alarmClock->menuShown());
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::MousePuzzle);
    // This click comes right after the menu opens and must be ignored, leaving 30. The same click
    // 0.3 s later counts and adds 30, so the display reads 01:00.
    Click("AlarmMore");
    EXPECT_EQ(alarmClock->timeToAlarm, 30) << "the buttons wake a moment after opening";
    Play(0.3f);
    Click("AlarmMore");
    EXPECT_EQ(alarmClock->timeText->text, "01:00");
    Click("AlarmSet");
    EXPECT_TRUE(alarmClock->isSet);
    EXPECT_FALSE(alarmClock->menuShown());
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Normal);

    // Aims at the floor 1.4 units ahead, from z -7.2 to z -5.8. That spot is where the clock, and
    // later its alarm, is expected.
    StandAndLookAt({7.8f, 0, -7.2f}, {7.8f, 0, -5.8f});
    Press("E");
    Play(0.3f);
    Click("AlarmPutDown");
    Play(1.5f);
    EXPECT_NEAR(clock->transform().position().z, -5.8f, 0.3f) << "put down where the player looked";
    EXPECT_EQ(inventory->EquippedItem.Get(), nullptr);
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Normal);
    // About 1.9 s and a few frames have passed since the alarm was set (0.1 turning, 0.3 and 1.5
    // waiting), so this ends near 57 s with no alarm yet. The 4 s after it carry the clock past
    // 60.
    Play(55.0f); // a minute after setting, less the moments spent putting it down
    EXPECT_TRUE(alarms.empty());
    Play(4.0f);
    ASSERT_EQ(alarms.size(), 1u);
    // The height near 0 shows that the alarm is raised from the clock on the floor and not from
    // the player's hand.
    EXPECT_NEAR(alarms[0].y, 0.0f, 0.05f);
    EXPECT_NEAR(alarms[0].z, -5.8f, 0.3f);
}

TEST_F(UtilityRoomTest, HidingUnderTheBedAndComingOutAgain) {
    EnterHouse();
    GameObject* bed = GameObject::Find("HideBed");
    ASSERT_NE(bed, nullptr);
    StandAndLookAt({5.4f, 0, -7.9f}, bed->transform().position() + Vector3(0, 0.65f, 0));
    EXPECT_EQ(Aimed(), "HideBed");
    Press("E");
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Hiding);
    // Getting under the bed takes time, so the state changes at once but the position is checked
    // only after 2 s. The player moves from x 5.4 to 4.0 and comes out at about 5.2.
    Play(2.0f);
    EXPECT_NEAR(player->transform().position().x, 4.0f, 0.1f);
    EXPECT_NEAR(player->transform().position().z, -7.9f, 0.1f);
    Press("E");
    Play(2.5f);
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Normal);
    EXPECT_NEAR(player->transform().position().x, 5.2f, 0.2f);
}

TEST_F(UtilityRoomTest, ReadingTheLetterPagesThroughItAndRemembersIt) {
    EnterHouse();
    GameObject* letter = GameObject::Find("Letter");
    auto* reader = Find<Global::DocumentReader>("DocumentReader");
    ASSERT_TRUE(letter && reader);
    StandAndLookAt({4.6f, 0, -5.4f}, letter->transform().position());
    EXPECT_EQ(Aimed(), "Letter");
    Press("E");
    EXPECT_TRUE(reader->isOpen());
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::CantMove);
    // The letter is marked as read as soon as it opens, before any page is turned.
    EXPECT_TRUE(SaveFile::GetAchievementFile().Load("UtilityLetter", false));
    EXPECT_EQ(reader->DocumentTextDisplay->text, "The drain in the utility room is blocked again. Pull the bag out and "
                                                 "the water will wash the rubble loose.");
    Play(0.3f);
    reader->NextButtonClick();
    EXPECT_NE(reader->DocumentTextDisplay->text.find("Press E under the bed"), std::string::npos)
        << reader->DocumentTextDisplay->text;
    // With no page left to turn to, the reader hides its next button.
    EXPECT_FALSE(reader->NextButton->activeSelf());
    ASSERT_NE(reader->RawImageDisplay.Get(), nullptr);
    EXPECT_TRUE(reader->RawImageDisplay->gameObject().activeSelf()) << "the last page shows the photograph";
    EXPECT_NE(reader->RawImageDisplay->texture, nullptr);
    reader->ExitButtonClick();
    Play(0.2f);
    EXPECT_FALSE(reader->isOpen());
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Normal);
}

TEST_F(UtilityRoomTest, ALetterReadShowsInThePauseMenusDocumentsAndOpensAgainFromThere) {
    EnterHouse();
    GameObject* letter = GameObject::Find("Letter");
    auto* reader = Find<Global::DocumentReader>("DocumentReader");
    ASSERT_TRUE(letter && reader);
    StandAndLookAt({4.6f, 0, -5.4f}, letter->transform().position());
    Press("E");
    ASSERT_TRUE(reader->isOpen());
    Play(0.3f);
    reader->ExitButtonClick();
    Play(0.2f);
    // Closing a letter opened in the house leads back to Normal. The same exit button leads
    // elsewhere when the letter is opened from the list below.
    ASSERT_EQ(states->StateCheck(), PlayerStates::States::Normal);

    Press("Escape");
    ASSERT_EQ(states->StateCheck(), PlayerStates::States::Menu);
    GameObject* documentsButton = GameObject::Find("DocumentsButton");
    ASSERT_NE(documentsButton, nullptr);
    EXPECT_TRUE(documentsButton->activeInHierarchy()) << "the pause menu offers the documents";
    GameObject* pausedPanel = GameObject::Find("PausedPanel");
    ASSERT_NE(pausedPanel, nullptr);
    documentsButton->GetComponent<Button>()->Press();
    PlayFrames(2);
    // The list has a player state of its own, separate from Menu, and takes the place of the
    // paused panel.
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::DocumentReader);
    auto* viewer = Find<Global::DocumentViewerManager>("DocumentViewer");
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->gameObject().activeInHierarchy());
    EXPECT_FALSE(pausedPanel->activeSelf());
    // The letter is the only document read so far, so it fills the first entry and the second
    // stays empty.
    Global::DocumentSelect* entry = viewer->documentSelectList.front().Get();
    ASSERT_TRUE(entry && entry->holdsDocument());
    EXPECT_EQ(entry->documentData->DocName, "UtilityLetter");
    EXPECT_FALSE(viewer->documentSelectList[1]->holdsDocument()) << "the diary is still unread";
    EXPECT_EQ(viewer->pageText->text, "1/1");

    entry->btn->Press();
    EXPECT_TRUE(reader->isOpen());
    // This flag marks a reader opened from the list. Leaving it then brings the list back with the
    // DocumentReader state, where a letter opened in the house returns to Normal.
    EXPECT_TRUE(reader->onDocViewMenu);
    EXPECT_FALSE(viewer->gameObject().activeInHierarchy()) << "the reader takes the screen";
    EXPECT_NE(reader->DocumentTextDisplay->text.find("The drain in the utility room"), std::string::npos);
    Play(0.3f);
    reader->ExitButtonClick();
    PlayFrames(2);
    EXPECT_FALSE(reader->isOpen());
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::DocumentReader) << "back to the list, not the house";
    EXPECT_TRUE(viewer->gameObject().activeInHierarchy());

    // From the list, Escape goes straight back to play without passing through the pause menu
    // again.
    Press("Escape");
    EXPECT_EQ(states->StateCheck(), PlayerStates::States::Normal);
    EXPECT_FALSE(viewer->gameObject().activeInHierarchy());
}

} // namespace
} // namespace nh::test
