/*
 * Exercises the killer's alert conditions and light switch tasks by raising global message events
 * and evaluating the tasks directly, with no graph running. An alert event writes its outputs,
 * such as the marker's position or a hit point, as soon as it is raised and sets a latch that a
 * later Check reports and clears. The fixture fills one context with the killer as agent, and Task
 * hands it to whatever a test creates. Tests that search the scene for switches call
 * Physics::SyncTransforms after placing objects, so that queries see the new positions.
 */
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "characters/Health.h"
#include "characters/KillerAlertTasks.h"
#include "engine/graph/GraphOwner.h"
#include "interactables/LightSwitch.h"
#include "tests/characters/SensesFixture.h"

namespace nh::test {
namespace {

using namespace GraphTasks;

// The killer (a box collider on its own object) and the marker its alerts move.
class KillerAlertTasksTest : public SensesFixture {
protected:
    KillerAlertTasksTest() {
        killer = &Box("Killer", {0, 0.9f, 0}, AgentLayer, {0.6f, 1.8f, 0.6f}, "Enemy");
        GraphOwner& owner = killer->AddComponent<GraphOwner>();
        // Cleared before the first Step, so the owner only serves the context and the tests alone
        // decide when a task is evaluated.
        owner.startOnEnable = false;
        context.owner = &owner;
        context.agent = killer;
        marker = &Make("Marker").transform();
        Step();
    }

    template <class T>
    std::unique_ptr<T> Task() {
        auto task = std::make_unique<T>();
        task->SetContext(&context);
        // Conditions listen for events between Enable and Disable, so they are enabled here, after
        // the context that names their agent is set. The compile-time branch leaves the call out
        // for tasks that are not conditions; those are driven by Tick.
        if constexpr (std::is_base_of_v<ConditionTask, T>) task->Enable();
        return task;
    }
    void Noise(Transform* agent, Vector3 at) { Message::Detectable::NoiseAlertEvent.Raise(agent, at, 8); }
    // Toggle is the present state and StartToggle the one that counts as default, so different
    // values make a switch that is out of its start position. The way point lies on the floor, 0.6
    // towards -z: a switch at {2, 1.3, 0} gets {2, 0, -0.6}.
    LightSwitch& Switch(const std::string& name, Vector3 at, bool toggle, bool startToggle) {
        GameObject& object = Box(name, at, ScenarioCollisionLayer, {0.1f, 0.2f, 0.1f});
        LightSwitch& s = object.AddComponent<LightSwitch>();
        s.collider = object.GetComponent<Collider>();
        s.Toggle = toggle;
        s.StartToggle = startToggle;
        s.WayPt = &Make(name + "WayPt").transform();
        s.WayPt->SetPosition({at.x, 0, at.z - 0.6f});
        return s;
    }

    GameObject* killer = nullptr;
    Transform* marker = nullptr;
    GraphContext context;
};

TEST_F(KillerAlertTasksTest, HearingLatchesTheFirstNoiseAndIgnoresOthersDuringTheWindDown) {
    auto heard = Task<HeardNoiseAlert>();
    heard->Target.SetLiteral(marker);
    EXPECT_FALSE(heard->Check());
    Noise(&killer->transform(), {3, 0, 0});
    Noise(&killer->transform(), {-3, 0, 0});
    // The marker has moved before any Check, so the event handler writes it and Check only reports
    // the latch.
    EXPECT_EQ(marker->position(), (Vector3{3, 0, 0})) << "the second noise fell in the wind-down";
    EXPECT_TRUE(heard->Check());
    EXPECT_FALSE(heard->Check()) << "reported once";
    // Outlasts the wind-down started by the first noise. The ignored noises that follow must not
    // start a new one, or the killer's own noise right after them would be lost.
    StepSeconds(2.1f);
    Noise(&Make("Dog").transform(), {5, 0, 0});
    Noise(nullptr, {5, 0, 0});
    EXPECT_FALSE(heard->Check()) << "alerts for another agent, or none, are not this killer's";
    Noise(&killer->transform(), {-3, 0, 0});
    EXPECT_TRUE(heard->Check());
    EXPECT_EQ(marker->position(), (Vector3{-3, 0, 0}));
}

TEST_F(KillerAlertTasksTest, HearingAndTheLightSwitchAlertListenAgainWhenReEnabled) {
    auto heard = Task<HeardNoiseAlert>();
    heard->Target.SetLiteral(marker);
    auto toggled = Task<LightSwitchToggledAlert>();
    toggled->Target.SetLiteral(marker);
    LightSwitch& s = Switch("Hall Light Switch", {2, 1.3f, 0}, false, true);
    heard->Disable();
    toggled->Disable();
    Noise(&killer->transform(), {3, 0, 0});
    Message::AlertLightToggleEvent.Raise(&killer->transform(), &s);
    // No time is stepped between the noise raised while disabled and the one raised after this, so
    // neither a latch nor a wind-down may carry over from the disabled spell.
    heard->Enable();
    toggled->Enable();
    EXPECT_FALSE(heard->Check()) << "nothing heard while the state was left";
    EXPECT_FALSE(toggled->Check());
    Noise(&killer->transform(), {3, 0, 0});
    Message::AlertLightToggleEvent.Raise(&killer->transform(), &s);
    EXPECT_TRUE(heard->Check()) << "not deaf after the first state change";
    EXPECT_TRUE(toggled->Check());
    // Both tasks share the marker and the toggle was raised last, so the noise's {3, 0, 0} is
    // overwritten by the way point, {2, 0, -0.6}. The hand position keeps the switch's own height,
    // 1.3.
    EXPECT_EQ(marker->position(), s.WayPt->position());
    EXPECT_EQ(toggled->LightSwitch.value().Get(), &s);
    EXPECT_EQ(toggled->TargetIKPos.value(), s.transform().position());
}

TEST_F(KillerAlertTasksTest, AnAlarmMovesTheTargetToTheOriginWithoutAMeshAndWithoutOriginOrTargetDoesNothing) {
    auto alarm = Task<AlarmAlerted>();
    EXPECT_FALSE(alarm->Check()); // initialised: listening from now on
    Transform& shot = Make("Shot").transform();
    shot.SetPosition({10, 0, 0});
    Message::AlarmAlertEvent.Raise(&shot);
    EXPECT_TRUE(log.Contains("Killer target is null"));
    // Without a target the alarm is logged and dropped: it sets no latch that could fire once a
    // target is given.
    EXPECT_FALSE(alarm->Check());
    alarm->Target.SetLiteral(marker);
    Message::AlarmAlertEvent.Raise(nullptr);
    EXPECT_FALSE(alarm->Check()) << "an alarm with no origin is ignored";
    Message::AlarmAlertEvent.Raise(&shot);
    EXPECT_EQ(marker->position(), shot.position()) << "no mesh within 6 m: the shot's own position";
    alarm->Disable();
    Message::AlarmAlertEvent.Raise(&shot);
    EXPECT_TRUE(alarm->Check()) << "latched, also while not evaluated";
    // Two alarms were raised since the last false Check, yet they report once, because the latch
    // is a flag and not a count.
    EXPECT_FALSE(alarm->Check());
}

TEST_F(KillerAlertTasksTest, DamageCountsOnTheOwnColliderAndTheThresholdConsumesTheLatch) {
    auto damaged = Task<ReceivedDamage>();
    Humanoid::Health& health = killer->AddComponent<Humanoid::Health>();
    damaged->characterHealth.SetLiteral(&health);
    EXPECT_FALSE(damaged->Check());
    Message::GunDamageEvent.Raise(Wall({5, 0, 0}).GetComponent<Collider>(), 10, {5, 1, 0});
    EXPECT_FALSE(damaged->Check()) << "another collider's hit";
    // The hit point is stored when the event arrives. The threshold is set only afterwards, so the
    // same pending hit is then judged against it.
    Message::GunDamageEvent.Raise(killer->GetComponent<Collider>(), 10, {0, 1, 0.3f});
    EXPECT_EQ(damaged->hitPt.value(), (Vector3{0, 1, 0.3f}));
    damaged->minimumHealthLeftToTrigger.SetLiteral(true);
    damaged->healthThreshold.SetLiteral(50);
    EXPECT_FALSE(damaged->Check()) << "health 90 is above the threshold";
    // 40 is below the threshold of 50, so only the missing hit can make the next Check false. The
    // earlier Check used the hit up although it failed; a fresh one is needed for the condition to
    // hold.
    health.HealthMeter = 40;
    EXPECT_FALSE(damaged->Check()) << "the latch was consumed";
    Message::GunDamageEvent.Raise(killer->GetComponent<Collider>(), 10, {0, 1, 0.3f});
    EXPECT_TRUE(damaged->Check());
}

TEST_F(KillerAlertTasksTest, DamageDealtAddsUpOnlyWhileAttacking) {
    auto dealt = Task<DamageDealtCheck>();
    dealt->maxDamageDealt.SetLiteral(30);
    EXPECT_FALSE(dealt->Check());
    // Raised before isAttacking is set, so it must not count: the total ends at 20 + 10 = 30, not
    // 50. Reaching the maximum of 30 exactly is enough.
    Message::HumanoidEvents::DamageEvent.Raise(marker, {}, {}, 20);
    dealt->isAttacking.SetLiteral(true);
    Message::HumanoidEvents::DamageEvent.Raise(marker, {}, {}, 20);
    EXPECT_FALSE(dealt->Check());
    Message::HumanoidEvents::DamageEvent.Raise(marker, {}, {}, 10);
    EXPECT_TRUE(dealt->Check());
    EXPECT_EQ(dealt->damageDealt.value(), 30.0f);
}

TEST_F(KillerAlertTasksTest, SwitchesInViewAreFoundByModeDistanceAndSight) {
    auto inView = Task<LightSwithInView>();
    EXPECT_FALSE(inView->Check()) << "no switch near";
    LightSwitch& near = Switch("Near Light Switch", {2, 1.3f, 0}, false, true);
    LightSwitch& far = Switch("Far Light Switch", {-6, 1.3f, 0}, false, true);
    // This switch is on and in its start position, so it fits neither search. The socket is off
    // and out of its start position like the two expected switches, but lacks their "Light Switch"
    // name and must not be found.
    Switch("Lit Light Switch", {0, 1.3f, 3}, true, true);
    Switch("Socket", {0, 1.3f, -2}, false, true);
    Physics::SyncTransforms();
    struct Case {
        const char* what;
        LightSwithInView::Mode mode;
        bool useSight;
        LightSwitch* expected;
    };
    const Case cases[] = {
        {"not in their start position, farthest first", LightSwithInView::Mode::NotDefault, false, &far},
        {"off, first in sight", LightSwithInView::Mode::TurnOn, true, &near},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inView->SearchMode.SetLiteral(c.mode);
        inView->UseSight.SetLiteral(c.useSight);
        EXPECT_TRUE(inView->Check());
        EXPECT_EQ(inView->SaveAs.value().Get(), c.expected);
        EXPECT_EQ(inView->Target.value().Get(), c.expected->WayPt.Get());
    }
    // The walls stand at x = 1 and x = -3, between the killer at x = 0 and the switches at x = 2
    // and x = -6. Mode and sight keep the values of the last case, and the socket is left
    // uncovered, so finding it would fail the check. A failed search also clears SaveAs.
    Wall({1, 1.5f, 0}, {0.2f, 3, 3});
    Wall({-3, 1.5f, 0}, {0.2f, 3, 3});
    Physics::SyncTransforms();
    EXPECT_FALSE(inView->Check()) << "both off switches are behind walls";
    EXPECT_EQ(inView->SaveAs.value().Get(), nullptr);
}

TEST_F(KillerAlertTasksTest, TheToggleTaskSetsSilentlyOrBackToTheStart) {
    LightSwitch& s = Switch("Hall Light Switch", {2, 1.3f, 0}, true, true);
    auto toggle = Task<LightSwitchToggle>();
    toggle->LightSwitch.SetLiteral(&s);
    toggle->Toggle.SetLiteral(false);
    EXPECT_EQ(toggle->Tick(), Status::Success);
    EXPECT_FALSE(s.Toggle);
    auto isDefault = Task<IsLightSwitchToggledToDefault>();
    EXPECT_FALSE(isDefault->Check()) << "no switch";
    isDefault->LightSwitch.SetLiteral(&s);
    EXPECT_FALSE(isDefault->Check());
    // The Toggle parameter is still false here, so a switch that ends up on shows that
    // setToDefault takes precedence and restores StartToggle.
    toggle->setToDefault.SetLiteral(true);
    EXPECT_EQ(toggle->Tick(), Status::Success);
    EXPECT_TRUE(s.Toggle);
    EXPECT_TRUE(isDefault->Check());
}

} // namespace
} // namespace nh::test
