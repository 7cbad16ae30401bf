/*
 * Takes a safe bear trap from pickup through arming to catching the killer and fading out.
 * SafeBearTrapTest builds the trap item with its jaws and killer trigger on the player rig;
 * KillerTrapTest adds a killer run by a small state graph and starts with the trap already armed.
 * Tests call Interact, Use or OnTriggerEnter directly and then step the clock for whatever takes
 * time. The alarm event and the trap count outlive a fixture, so the destructor puts them back.
 */
#include "interactables/SafeBearTrapInteractable.h"

#include <string>
#include <vector>

#include "core/hub/Message.h"
#include "engine/graph/GraphLoader.h"
#include "engine/graph/GraphOwner.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "interactables/BearTrap.h"
#include "tests/player/ModeRig.h"

namespace nh::test {
namespace {

using OrsolinClone::BearTrap;
using OrsolinClone::SafeBearTrapInteractable;
using OrsolinClone::SafeBearTrapKillerTrigger;

// A safe trap lying shut at the player's feet: the item, two jaws and its killer trigger switched off.
class SafeBearTrapTest : public ModeRig {
protected:
    SafeBearTrapTest() {
        interaction->r = refs;
        inventory->r = refs;
        GameObject& object = Make("SafeBearTrap");
        object.SetTag("Scenario");
        object.transform().SetPosition({0, 0.05f, 1});
        object.AddComponent<BoxCollider>().SetIsTrigger(true);
        object.AddComponent<Rigidbody>().SetIsKinematic(true);
        right = &Make("JawRight", &object.transform()).transform();
        left = &Make("JawLeft", &object.transform()).transform();
        GameObject& trigger = Make("KillerTrigger", &object.transform());
        jaws = &trigger.AddComponent<SafeBearTrapKillerTrigger>();
        jaws->trapRight = right;
        jaws->trapLeft = left;
        jaws->closedDegrees = 70;
        trigger.SetActive(false);
        trap = &object.AddComponent<SafeBearTrapInteractable>();
        trap->safeBearTrap = jaws;
        trap->isUsableSelf = true;
        refs->inventory = inventory;
        Begin();
    }

    // A failed ASSERT returns from this helper but not from the test that called it, so the test
    // body goes on even when the trap did not reach the hand.
    void PickUp() {
        trap->Interact();
        StepSeconds(0.7f);
        ASSERT_EQ(inventory->EquippedItem.Get(), trap);
    }

    SafeBearTrapInteractable* trap = nullptr;
    SafeBearTrapKillerTrigger* jaws = nullptr;
    Transform* right = nullptr;
    Transform* left = nullptr;
};

TEST_F(SafeBearTrapTest, UsedFromTheHandItIsSetOpenOnTheFloorAndPickedUpAgainItShuts) {
    PickUp();
    EXPECT_FALSE(trap->isSetUp);
    trap->Use();
    EXPECT_TRUE(trap->isSetUp);
    EXPECT_TRUE(jaws->isOpen);
    EXPECT_TRUE(jaws->gameObject().activeSelf()) << "armed";
    EXPECT_EQ(inventory->EquippedItem.Get(), nullptr) << "dropped where the player stands";
    EXPECT_TRUE(log.Contains("Set up trap"));
    StepSeconds(0.2f);
    EXPECT_NEAR(right->localEulerAngles().z, 0, 0.1f);

    PickUp(); // equipping closes the jaws
    EXPECT_FALSE(trap->isSetUp);
    EXPECT_FALSE(jaws->isOpen);
    EXPECT_FALSE(jaws->gameObject().activeSelf());
    EXPECT_NEAR(right->localEulerAngles().z, 70, 0.1f);
    // The jaws mirror each other: right shuts at z = 70 and left at -70, which Euler angles in the
    // range 0 to 360 report as 290.
    EXPECT_NEAR(left->localEulerAngles().z, 360 - 70, 0.1f);
}

TEST_F(SafeBearTrapTest, ATrapThatCaughtTheKillerCannotBePickedUp) {
    trap->caughtKiller = true;
    trap->Interact();
    // Waits as long as PickUp() does, so a pickup that wrongly started would have filled the hand
    // by now.
    StepSeconds(0.7f);
    EXPECT_EQ(inventory->EquippedItem.Get(), nullptr);
    EXPECT_TRUE(inventory->items.empty());
}

TEST_F(SafeBearTrapTest, ADropTheInventoryRefusesLeavesTheTrapShutInTheHand) {
    PickUp();
    inventory->canDropItem = false;
    // Arming depends on the drop. When the inventory refuses it, the jaws and the trigger must
    // stay as they were, or a live trap would sit in the hand.
    trap->Use();
    EXPECT_EQ(inventory->EquippedItem.Get(), trap) << "still held";
    EXPECT_FALSE(trap->isSetUp);
    EXPECT_FALSE(jaws->isOpen);
    EXPECT_FALSE(jaws->gameObject().activeSelf()) << "not armed in the player's hand";
}

TEST_F(SafeBearTrapTest, ASavedSetUpTrapLoadsOpenAndArmed) {
    trap->LoadSetup();
    EXPECT_TRUE(trap->isSetUp);
    EXPECT_TRUE(jaws->isOpen);
    EXPECT_TRUE(jaws->gameObject().activeSelf());
}

// The killer (tagged "Enemy", on the layer "Agent") with a graph that takes "Trapped" as the house's does:
// it marks itself "inTheTrap" while held.
class KillerTrapTest : public SafeBearTrapTest {
protected:
    static constexpr int AgentLayer = 11;
    // Trapped is taken from anyState, its value goes into Trap, and Caught sets inTheTrap. Nothing
    // here leaves Caught or clears the flag, so a test that needs a free killer again has to do
    // both itself.
    static constexpr const char* KillerGraph = R"({"version": 1, "type": "StateMachine",
        "variables": [{"name": "inTheTrap", "type": "Bool", "value": false},
                      {"name": "trappedTime", "type": "Float", "value": 5},
                      {"name": "Trap", "type": "Component", "typeName": "Transform", "value": null}],
        "anyState": [{"to": "Caught", "event": "Trapped", "storeValueIn": "Trap"}],
        "states": [{"name": "Free", "actions": []},
                   {"name": "Caught", "actions": [{"task": "SetBool", "params": {"variable": {"var": "inTheTrap"}, "value": true}}]}]})";

    KillerTrapTest() {
        // SetNames takes the full list, so the present names are copied first and just entry 11
        // changes.
        std::vector<std::string> names(32);
        for (int i = 0; i < 32; ++i) names[size_t(i)] = LayerMask::LayerToName(i);
        names[AgentLayer] = "Agent";
        LayerMask::SetNames(names);
        jaws->gameObject().AddComponent<BoxCollider>().SetIsTrigger(true);
        GameObject& part = Make("SafeTrapBase", &trap->transform());
        jaws->renderers.push_back(&part.AddComponent<MeshRenderer>());

        killer = &Make("Killer");
        killer->SetTag("Enemy");
        killer->SetLayer(AgentLayer);
        // Five metres from the trap at z = 1, so the killer does not touch the trigger by itself;
        // the tests pass its collider to OnTriggerEnter.
        killer->transform().SetPosition({0, 0, 6});
        body = &killer->AddComponent<CapsuleCollider>();
        owner = &killer->AddComponent<GraphOwner>();
        owner->SetGraph(LoadGraphText(KillerGraph, "killer.json").graph);
        owner->StartGraph();
        Message::AlarmAlertEvent.Add(this, &KillerTrapTest::Alarm);
        BearTrap::SpawnedTraps = 1;
        trap->LoadSetup();
    }
    ~KillerTrapTest() override {
        // A listener left on the event would be called on a destroyed fixture.
        Message::AlarmAlertEvent.Remove(this, &KillerTrapTest::Alarm);
        BearTrap::SpawnedTraps = 0;
    }
    void Alarm(Transform* at) {
        alarms.push_back(world().clocks().time);
        alarmAt = at;
    }
    Blackboard& board() { return *owner->activeBlackboard(); }

    GameObject* killer = nullptr;
    CapsuleCollider* body = nullptr;
    GraphOwner* owner = nullptr;
    std::vector<double> alarms;
    Transform* alarmAt = nullptr;
};

TEST_F(KillerTrapTest, ACaughtKillerIsHeldForItsTrappedTimeAndASecondThenAlertedAndTheTrapFades) {
    ASSERT_TRUE(jaws->isOpen);
    const double caughtAt = world().clocks().time;
    jaws->OnTriggerEnter(*body);
    EXPECT_EQ(owner->currentStateName(), "Caught");
    EXPECT_EQ(board().Get<Ref<Transform>>("Trap").Get(), &jaws->transform()) << "the event carries the trap";
    EXPECT_TRUE(board().Get<bool>("inTheTrap"));
    EXPECT_TRUE(trap->caughtKiller);
    EXPECT_TRUE(log.Contains("Killer on trap"));
    EXPECT_FALSE(jaws->isOpen) << "sprung";
    // The hold is the killer's trappedTime plus one second, 5 + 1 = 6, so the trap is still shut
    // after 5.9 s and open after 6.1 s.
    EXPECT_FLOAT_EQ(jaws->trapTime, 6);

    StepSeconds(5.9f, 0.05f);
    EXPECT_FALSE(jaws->isOpen) << "still held at 5.9 s";
    StepSeconds(0.2f, 0.05f);
    EXPECT_TRUE(jaws->isOpen) << "released at 6 s";
    EXPECT_TRUE(alarms.empty());
    // The alarm follows 0.7 s after the release, at 6 + 0.7 = 6.7 s; the margin of 0.06 allows for
    // one 0.05 s step. The trap is still there at 6.8 s and gone by 7.9 s.
    StepSeconds(0.7f, 0.05f);
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_NEAR(alarms[0] - caughtAt, 6.7f, 0.06f);
    EXPECT_EQ(alarmAt, &jaws->transform());
    EXPECT_TRUE(trap->gameObject().activeSelf()) << "fading";
    StepSeconds(1.1f, 0.05f);
    EXPECT_FALSE(trap->gameObject().activeSelf()) << "faded away";
    EXPECT_EQ(BearTrap::SpawnedTraps, 0) << "counted off once";
    trap->Interact();
    StepSeconds(0.7f);
    EXPECT_TRUE(inventory->items.empty()) << "a trap that caught the killer is not picked up";
}

TEST_F(KillerTrapTest, OnlyAFreeKillersOwnColliderOnItsLayerSpringsTheTrap) {
    struct Case {
        const char* what;
        bool inTheTrap;
        bool child;
        int layer;
        bool caught;
    };
    // The child in the second row gets the layer but no tag here, so the killer has to be found
    // through its parent. In the other rows the collider sits on the killer itself.
    const Case cases[] = {{"the killer's body", false, false, AgentLayer, true},
                          {"a collider on a child of the killer", false, true, AgentLayer, true},
                          {"a killer already held by another trap", true, false, AgentLayer, false},
                          {"the killer's collider off its layer", false, false, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the catch of the row before, then opens the jaws again.
        jaws->isTriggered = false;
        trap->caughtKiller = false;
        trap->LoadSetup();
        board().Set("inTheTrap", c.inTheTrap);
        GameObject& object = c.child ? Make("KillerFoot", &killer->transform()) : *killer;
        object.SetLayer(c.layer);
        Collider& collider = c.child ? static_cast<Collider&>(object.AddComponent<SphereCollider>()) : *body;
        jaws->OnTriggerEnter(collider);
        EXPECT_EQ(trap->caughtKiller, c.caught);
        EXPECT_EQ(jaws->isOpen, !c.caught);
        // Without a child, object is the killer itself, so its layer is put back. The restart
        // takes the graph out of Caught for the next row.
        killer->SetLayer(AgentLayer);
        owner->RestartGraph();
    }
}

} // namespace
} // namespace nh::test
