/*
 * Tests the obstacles in the player's way: a bag pulled out of a drain, rubble pushed from a door,
 * glass that breaks and raises an alarm, and an alarm clock used as a lure. The fixture writes the
 * dialog texts that the prompts look up and records slider, alarm and noise events from the static
 * hub. Tests drive an obstacle by interacting or raising a damage event, then step time, since
 * draining, timers and falling happen per frame. The clock tests extend this fixture with a floor,
 * a held item and a menu, reusing its alarm relay and recorded alarms.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/hub/Message.h"
#include "core/util/InstanceParent.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "interactables/AlarmAlert.h"
#include "interactables/AlarmClockSet.h"
#include "interactables/BagBlockingDrain.h"
#include "interactables/BreakableGlass.h"
#include "interactables/RubbleBlockingDoor.h"
#include "tests/interactables/InteractableFixture.h"

namespace nh::test {
namespace {

using OrsolinClone::AlarmAlert;
using OrsolinClone::BagBlockingDrain;
using OrsolinClone::BreakableGlass;
using OrsolinClone::RubbleBlockingDoor;

// Every hub event the obstacles raise, written down as it comes.
class ObstaclesTest : public InteractableFixture {
protected:
    ObstaclesTest() {
        // The dialog file is written before any obstacle exists, so its GUIDs can be resolved from
        // the first prompt on.
        WriteDialog("obstacles.json", "Obstacles",
                    TextEntry(BagBlockingDrain::PullingGUID, "Keep pulling") + "," +
                        TextEntry(BagBlockingDrain::NoProgressGUID, "Pull the bag") + "," +
                        TextEntry(BagBlockingDrain::OutGUID, "The drain is clear") + "," +
                        TextEntry(RubbleBlockingDoor::StuckGUID, "It won't budge") + "," +
                        TextEntry(RubbleBlockingDoor::FellGUID, "It has fallen"));
        Message::SliderUiToggleEvent.Add(this, &ObstaclesTest::OnSliderShown);
        Message::SliderUiSetEvent.Add(this, &ObstaclesTest::OnSliderSet);
        Message::AlarmAlertEvent.Add(this, &ObstaclesTest::OnAlarm);
        Message::Detectable::NoiseMadeEvent.Add(this, &ObstaclesTest::OnNoise);
    }
    ~ObstaclesTest() override {
        // These events outlive the fixture, so every subscription made above has its removal here.
        Message::SliderUiToggleEvent.Remove(this, &ObstaclesTest::OnSliderShown);
        Message::SliderUiSetEvent.Remove(this, &ObstaclesTest::OnSliderSet);
        Message::AlarmAlertEvent.Remove(this, &ObstaclesTest::OnAlarm);
        Message::Detectable::NoiseMadeEvent.Remove(this, &ObstaclesTest::OnNoise);
    }
    void OnSliderShown(bool shown) { sliderShown = shown; }
    void OnSliderSet(float value) { sliderValues.push_back(value); }
    // An alarm without an origin is still recorded, under a position that no test uses, so the
    // count stays right and the mistake shows up in the comparison.
    void OnAlarm(Transform* origin) { alarms.push_back(origin ? origin->position() : Vector3(-1, -1, -1)); }
    void OnNoise(Vector3 at, float radius) { noises.push_back({at, radius}); }

    BagBlockingDrain& Bag(float fillRate, float drainRate) {
        GameObject* object = nullptr;
        BagBlockingDrain& bag = Dormant<BagBlockingDrain>(object, "Bag");
        Rigidbody& body = object->AddComponent<Rigidbody>();
        // The body is held still while the bag is stuck; taking it out is what hands it over to
        // physics.
        body.SetIsKinematic(true);
        object->AddComponent<BoxCollider>();
        object->transform().SetLocalPosition({1, 0, 0});
        bag.fillRate = fillRate;
        bag.drainRate = drainRate;
        // This is an offset from where the bag lies, not a target: at full progress a bag at (1,
        // 0, 0) ends at (1, 0.5, 0).
        bag.pulloutPos = {0, 0.5f, 0};
        object->SetActive(true);
        return bag;
    }
    RubbleBlockingDoor& Rubble(float solveRate) {
        GameObject* object = nullptr;
        RubbleBlockingDoor& rubble = Dormant<RubbleBlockingDoor>(object, "Rubble");
        // The rubble's own text, set before waking. Tests look for it again once a temporary
        // message has run out.
        rubble.InteractionString = "Push the rubble";
        rubble.solveRate = solveRate;
        object->SetActive(true);
        return rubble;
    }
    BreakableGlass& Pane(Vector3 at, AlarmAlert* relay) {
        GameObject& object = Make("Pane");
        object.transform().SetPosition(at);
        object.transform().SetLocalScale({1, 0.05f, 1});
        object.AddComponent<MeshRenderer>();
        object.AddComponent<BoxCollider>();
        BreakableGlass& glass = object.AddComponent<BreakableGlass>();
        // The relay may be null, which gives a pane that makes noise when it breaks but raises no
        // alarm.
        glass.firstAlert = relay;
        // One step lets the pane start, so its collider reference is ready when a test raises a
        // hit on it.
        Step();
        return glass;
    }
    AlarmAlert& Relay(Vector3 origin) {
        AlarmAlert& relay = Make("AlarmRelay").AddComponent<AlarmAlert>();
        GameObject& point = Make("AlarmPoint");
        point.transform().SetPosition(origin);
        // The alarm reports this separate point, so its position can be told apart from that of
        // the pane that broke.
        relay.alarmOrigin = &point.transform();
        return relay;
    }

    struct Noise {
        Vector3 at;
        float radius;
    };
    bool sliderShown = false;
    std::vector<float> sliderValues;
    std::vector<Vector3> alarms;
    std::vector<Noise> noises;
};

TEST_F(ObstaclesTest, APullOverTheThresholdTakesTheBagOutAtTheNextLoopStep) {
    // Two presses of 0.5 bring the progress to 1.0. The step of 0.1 s then drains 0.1 * 0.1 =
    // 0.01, and the remaining 0.99 is still above the threshold of 0.95.
    BagBlockingDrain& bag = Bag(0.5f, 0.1f);
    int solvedCalls = 0;
    bag.solvedEvent.AddListener([&] { ++solvedCalls; });
    bag.Interact();
    EXPECT_TRUE(sliderShown);
    EXPECT_EQ(bag.InteractionString, "Keep pulling");
    bag.Interact();
    EXPECT_FALSE(bag.isSolved) << "the press only adds; the loop decides";
    Step(0.1f);
    EXPECT_TRUE(bag.isSolved);
    EXPECT_GT(bag.solvedProgress, 0.95f);
    EXPECT_LT(bag.solvedProgress, 1.0f) << "the step drains before it checks";
    EXPECT_EQ(solvedCalls, 1);
    EXPECT_FALSE(sliderShown);
    EXPECT_EQ(bag.InteractionString, "The drain is clear");
    EXPECT_FALSE(bag.rigidbody->isKinematic());
    // The bag stays at the height its last progress gave it, 0.5 * 0.99 = 0.495, and does not jump
    // to the full offset.
    EXPECT_NEAR(bag.transform().localPosition().y, 0.5f * bag.solvedProgress, 1e-4f);

    // The slider events are counted before the extra press, so one more update from a solved bag
    // would be noticed.
    const size_t values = sliderValues.size();
    bag.Interact();
    Step(0.1f);
    EXPECT_EQ(sliderValues.size(), values) << "an emptied drain takes no more pulls";
    EXPECT_EQ(solvedCalls, 1);
}

TEST_F(ObstaclesTest, APausedPullSinksBackToNothingAndNeverBelow) {
    // One press gives 0.3 and the drain takes 0.1 per step, so the bag is back at nothing after
    // about three of the ten steps. The others check the floor at zero.
    BagBlockingDrain& bag = Bag(0.3f, 1.0f);
    bag.Interact();
    for (int i = 0; i < 10; ++i) Step(0.1f);
    EXPECT_EQ(bag.solvedProgress, 0.0f);
    ASSERT_FALSE(sliderValues.empty());
    for (float value : sliderValues) EXPECT_GE(value, 0.0f);
    EXPECT_EQ(bag.InteractionString, "Pull the bag");
    EXPECT_NEAR(bag.transform().localPosition().y, 0.0f, 1e-5f);
    EXPECT_NEAR(bag.transform().localPosition().x, 1.0f, 1e-5f) << "the pull offsets from where the bag lay";
    EXPECT_FALSE(bag.isSolved);
}

TEST_F(ObstaclesTest, StuckRubbleShowsWhyForTwoSecondsFromTheLatestPress) {
    RubbleBlockingDoor& rubble = Rubble(0.5f);
    rubble.Interact();
    EXPECT_EQ(rubble.InteractionString, "It won't budge");
    // One second, a new press and then 1.5 s make 2.5 s since the first press but 1.5 s since the
    // second. The last 0.6 s bring that to 2.1 and let the message end.
    StepSeconds(1.0f, 0.1f);
    rubble.Interact();
    StepSeconds(1.5f, 0.1f);
    EXPECT_EQ(rubble.InteractionString, "It won't budge") << "the second press restarted the two seconds";
    StepSeconds(0.6f, 0.1f);
    EXPECT_EQ(rubble.InteractionString, "Push the rubble");
    // Presses on stuck rubble add no progress, although the solve rate is 0.5.
    EXPECT_EQ(rubble.solvedProgress, 0.0f);
}

TEST_F(ObstaclesTest, FreedRubbleFallsOnlyAboveTheThresholdAndThenSaysSo) {
    // One push lands exactly on the threshold of 0.95, which must not be enough because the
    // comparison is strict.
    RubbleBlockingDoor& rubble = Rubble(0.95f);
    int fell = 0;
    rubble.solvedEvent.AddListener([&] { ++fell; });
    // Rubble is stuck until told otherwise; from here on a press adds the solve rate.
    rubble.Stuck(false);
    rubble.Interact();
    EXPECT_FLOAT_EQ(rubble.solvedProgress, 0.95f);
    EXPECT_FALSE(rubble.solved) << "exactly the threshold holds";
    EXPECT_EQ(rubble.InteractionString, "Push");
    EXPECT_TRUE(sliderShown);
    StepSeconds(1.0f, 0.1f);
    EXPECT_FLOAT_EQ(rubble.solvedProgress, 0.95f) << "a push does not drain";
    EXPECT_GT(rubble.animationProgress(), 0.5f) << "the animation follows the progress";
    rubble.Interact();
    // Unlike the bag, the rubble checks its threshold within the press itself, so no step is
    // needed here.
    EXPECT_TRUE(rubble.solved);
    EXPECT_EQ(fell, 1);
    EXPECT_FALSE(sliderShown);
    EXPECT_EQ(rubble.InteractionString, "Push the rubble");
    // The press that brings the rubble down restores its own text. Only a press after that reports
    // the fall, and it does not raise the event again.
    rubble.Interact();
    EXPECT_EQ(rubble.InteractionString, "It has fallen");
    EXPECT_EQ(fell, 1);
    rubble.ResetProgress();
    EXPECT_FALSE(rubble.solved);
    EXPECT_EQ(rubble.solvedProgress, 0.0f);
}

TEST_F(ObstaclesTest, OnlyTheFirstPaneOnARelayAlarmsAndEveryBreakIsLoud) {
    AlarmAlert& relay = Relay({4, 0, 4});
    BreakableGlass& first = Pane({0, 1, 2}, &relay);
    BreakableGlass& second = Pane({3, 1, 2}, &relay);
    // The damage event goes to every listener, and a pane picks out its own hits by the collider.
    // The second pane stays whole here, as the single noise shows.
    Message::GunDamageEvent.Raise(first.collider.Get(), 50, {0, 1, 2});
    ASSERT_EQ(alarms.size(), 1u);
    // The alarm comes from the relay's point, while the noise below comes from the pane.
    EXPECT_EQ(alarms[0], Vector3(4, 0, 4));
    ASSERT_EQ(noises.size(), 1u);
    EXPECT_EQ(noises[0].at, Vector3(0, 1, 2));
    EXPECT_EQ(noises[0].radius, 100.0f);
    EXPECT_FALSE(first.gameObject().activeSelf()) << "shattered";
    EXPECT_NE(GameObject::Find("PaneFragment"), nullptr);

    // Broken by a direct call this time: the noise is made again, but the shared relay has already
    // been used up.
    second.BreakGlass();
    EXPECT_EQ(alarms.size(), 1u);
    EXPECT_EQ(noises.size(), 2u);
}

TEST_F(ObstaclesTest, ABrokenPaneOrOneThatCannotBreakIgnoresHits) {
    BreakableGlass& pane = Pane({0, 1, 2}, nullptr);
    BreakableGlass& sturdy = Pane({3, 1, 2}, nullptr);
    // The flag also stops gun hits, not just thrown objects.
    sturdy.collisionBreak = false;
    int broken = 0;
    pane.OnBroken.AddListener([&] { ++broken; });
    Message::GunDamageEvent.Raise(sturdy.collider.Get(), 50, {3, 1, 2});
    EXPECT_TRUE(noises.empty());
    pane.BreakGlass();
    // A broken pane is normally inactive. Switching it on again proves that the broken state
    // itself blocks a second break, and not the inactive object.
    pane.gameObject().SetActive(true); // a fracture that left the pane standing
    pane.BreakGlass();
    Message::GunDamageEvent.Raise(pane.collider.Get(), 50, {0, 1, 2});
    EXPECT_EQ(broken, 1);
    EXPECT_EQ(noises.size(), 1u);
    EXPECT_TRUE(alarms.empty()) << "no relay, no alarm";
}

TEST_F(ObstaclesTest, AThrownScenarioObjectBreaksThePaneAndAnythingElseBouncesOff) {
    BreakableGlass& pane = Pane({0, 0, 0}, nullptr);
    BreakableGlass& other = Pane({3, 0, 0}, nullptr);
    // The two objects differ only in tag and position. Each falls about half a metre, which takes
    // roughly 0.3 s under normal gravity, so one second of stepping is ample.
    auto Drop = [&](Vector3 at, const char* tag) {
        GameObject& thrown = Make("Thrown");
        thrown.SetTag(tag);
        thrown.transform().SetPosition(at);
        thrown.transform().SetLocalScale({0.1f, 0.1f, 0.1f});
        thrown.AddComponent<BoxCollider>();
        thrown.AddComponent<Rigidbody>();
    };
    Drop({0, 0.5f, 0}, "Scenario");
    Drop({3, 0.5f, 0}, "Untagged");
    StepSeconds(1.0f);
    EXPECT_TRUE(pane.broken());
    EXPECT_FALSE(other.broken());
}

class AlarmClockTest : public ObstaclesTest {
protected:
    static constexpr int Ground = 8;
    AlarmClockTest() {
        std::vector<std::string> names(32);
        names[0] = "Default", names[Ground] = "Ground";
        LayerMask::SetNames(names);
    }

    // A clock held 1 m over a floor at height 0 on layer `floorLayer`.
    AlarmClockSet& Clock(int floorLayer = 8) {
        GameObject& floor = Make("Floor");
        floor.SetLayer(floorLayer);
        // The slab is 0.2 thick and centred at -0.1, which puts its top surface at height 0.
        floor.transform().SetPosition({0, -0.1f, 0});
        floor.transform().SetLocalScale({10, 0.2f, 10});
        floor.AddComponent<BoxCollider>();
        GameObject& item = Make("AlarmClock");
        item.transform().SetPosition({0, 1, 0});
        BoxCollider& shape = item.AddComponent<BoxCollider>();
        // While the clock is carried its collider is a disabled trigger. Putting it down has to
        // reverse both settings and free the body.
        shape.SetIsTrigger(true);
        shape.SetEnabled(false);
        item.AddComponent<Rigidbody>().SetIsKinematic(true);
        // The component sits on a child, so the item that gets moved and put down is its parent.
        AlarmClockSet& clock = Make("ClockMenuHolder", &item.transform()).AddComponent<AlarmClockSet>();
        clock.groundLayers = 1u << Ground;
        // The relay starts far away at (9, 9, 9), so an alarm heard at the floor proves that its
        // origin was moved there.
        clock.alarmAlert = &Relay({9, 9, 9});
        clock.clockAlertOrigin = clock.alarmAlert->alarmOrigin;
        GameObject& menu = Make("AlarmMenu");
        menu.SetActive(false);
        clock.setAlarmMenu = &menu;
        clock.buttons.push_back(&Make("Up", &menu.transform()).AddComponent<Button>());
        clock.timeText = &Make("Time", &menu.transform()).AddComponent<Text>();
        clock.flare = &Make("Flare", &item.transform());
        clock.flare->SetActive(false);
        Step();
        return clock;
    }
};

TEST_F(AlarmClockTest, ChangeTimeStepsByHalfMinutesWithinHalfAMinuteAndTwo) {
    AlarmClockSet& clock = Clock();
    struct Case {
        bool add;
        int seconds;
        const char* shown;
    };
    // The clock starts at 30 s, so the first decrease already checks the lower bound. The repeated
    // rows at 120 and 30 check that a press at either end changes nothing.
    const Case cases[] = {{false, 30, "00:30"}, {true, 60, "01:00"},  {true, 90, "01:30"},
                          {true, 120, "02:00"}, {true, 120, "02:00"}, {false, 90, "01:30"},
                          {false, 60, "01:00"}, {false, 30, "00:30"}, {false, 30, "00:30"}};
    for (const Case& c : cases) {
        clock.ChangeTime(c.add);
        EXPECT_EQ(clock.timeToAlarm, c.seconds);
        EXPECT_EQ(clock.timeText->text, c.shown);
    }
}

TEST_F(AlarmClockTest, ASetClockRingsAfterItsTimeAtTheFloorBelowIt) {
    AlarmClockSet& clock = Clock();
    // One increase sets 60 s. The steps below stop at 59.5 s, before the ring, and then go on to
    // 60.5 s.
    clock.ChangeTime(true);
    clock.SetAlarm();
    StepSeconds(59.5f, 0.1f);
    EXPECT_TRUE(alarms.empty());
    StepSeconds(1.0f, 0.1f);
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_NEAR(alarms[0].y, 0.0f, 1e-3f);
    EXPECT_NEAR(alarms[0].x, 0.0f, 1e-3f);
    EXPECT_FALSE(clock.isSet);
    // Longer than another full period, so a clock that was still set would ring a second time.
    StepSeconds(70.0f, 0.1f);
    EXPECT_EQ(alarms.size(), 1u) << "rings once per setting";
}

TEST_F(AlarmClockTest, WithNoFloorBelowTheClockStaysSetAndTriesAgain) {
    // Layer 9 is not in the clock's ground mask, so the search below finds no floor although a
    // slab is there.
    AlarmClockSet& clock = Clock(9);
    clock.SetAlarm();
    StepSeconds(31.0f, 0.1f);
    EXPECT_TRUE(alarms.empty());
    EXPECT_TRUE(clock.isSet);
    // The default of 30 s ran out within the 31 s, so the counter restarted and stands at about 1.
    EXPECT_LT(clock.counter, 2.0f) << "a new period began";
    EXPECT_TRUE(log.Contains("No place for the alarm found underneath"));
}

TEST_F(AlarmClockTest, PuttingDownNeedsAFlatGroundSurfaceWithinReach) {
    // The parent that a clock is moved under once it has been put down.
    InstanceParent& runtime = Make("Runtime").AddComponent<InstanceParent>();
    GameObject& eye = Make("Eye");
    eye.SetTag("MainCamera");
    eye.AddComponent<Camera>();
    eye.transform().SetPosition({0, 1.6f, -2});
    AlarmClockSet& clock = Clock(10);
    GameObject& wall = Make("Wall");
    wall.SetLayer(Ground);
    // The near face is at z = -0.1, 1.9 m in front of the eye and on the Ground layer. Distance
    // and layer therefore pass, and only the upright surface is refused.
    wall.transform().SetPosition({0, 1, 0});
    wall.transform().SetLocalScale({2, 2, 0.2f});
    wall.AddComponent<BoxCollider>();
    Step();
    Transform& item = *clock.transform().parent();

    eye.transform().LookAt({0, 1.6f, 0});
    clock.PutDownClock();
    EXPECT_TRUE(log.Contains("hit normal isn't right"));
    // The wall has to go, or it could still be part of the later attempts.
    wall.SetActive(false);

    // The view now slopes down and meets the floor at (0, 0, -1), about 1.9 m away, which is where
    // the clock should end up.
    eye.transform().LookAt({0, 0, -1});
    clock.PutDownClock();
    EXPECT_TRUE(log.Contains("Clock NOT hitting ground")) << "the floor here is not on the Ground layer";
    EXPECT_EQ(item.parent(), nullptr);

    GameObject* floor = GameObject::Find("Floor");
    // Nothing but the layer changes between the refused and the accepted attempt.
    floor->SetLayer(Ground);
    clock.PutDownClock();
    EXPECT_EQ(item.parent(), runtime.Transform.Get());
    EXPECT_TRUE(clock.flare->activeSelf());
    // The item is parented at once but takes time to reach the spot, so position and physics are
    // checked after the move.
    StepSeconds(1.2f);
    EXPECT_NEAR(item.position().z, -1.0f, 0.05f);
    EXPECT_TRUE(item.gameObject().GetComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(item.gameObject().GetComponent<BoxCollider>()->isTrigger()) << "it lies on the floor, not in it";
    EXPECT_FALSE(item.gameObject().GetComponent<Rigidbody>()->isKinematic());
}

TEST_F(AlarmClockTest, TheMenuPutsThePlayerInAPuzzleAndItsButtonsWakeAfterAMoment) {
    std::vector<Message::PlayerState> modes;
    // A local listener that writes through a pointer. It must be removed from the static event
    // before this test returns, or the hub would keep the address of a dead object.
    struct Listener {
        std::vector<Message::PlayerState>* modes;
        void On(Message::PlayerState mode) { modes->push_back(mode); }
    } listener{&modes};
    Message::PlayerStateChangeEvent.Add(&listener, &Listener::On);
    AlarmClockSet& clock = Clock();
    Button& button = *clock.buttons[0].Get();
    EXPECT_FALSE(button.interactable);
    clock.OpenAlarmMenu();
    // Opening twice, like closing twice below, must act once: the recorded modes hold one entry
    // for each change.
    clock.OpenAlarmMenu();
    EXPECT_TRUE(clock.menuShown());
    // The buttons stay dead right after opening and are usable 0.3 s later, so a press in the
    // opening moment has no effect.
    EXPECT_FALSE(button.interactable);
    StepSeconds(0.3f, 0.05f);
    EXPECT_TRUE(button.interactable);
    clock.CloseAlarmMenu();
    clock.CloseAlarmMenu();
    EXPECT_FALSE(clock.menuShown());
    EXPECT_FALSE(button.interactable);
    Message::PlayerStateChangeEvent.Remove(&listener, &Listener::On);
    EXPECT_EQ(modes,
              (std::vector<Message::PlayerState>{Message::PlayerState::MousePuzzle, Message::PlayerState::Normal}));
}

} // namespace
} // namespace nh::test
