/*
 * Checks that the two FSM event senders push their configured event into a GraphOwner and that its
 * state machine reacts. The fixture loads a small graph whose transitions store the event's value
 * on the blackboard, while a Heard listener records what the owner announces. Each case sends
 * through one component and then looks at the state and the recorded sender. The stored values are
 * read from the blackboard at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graph/Blackboard.h"
#include "engine/graph/GraphLoader.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "tests/support/WorldFixture.h"
#include "world/graphevents/FsmEventInt.h"
#include "world/graphevents/FsmEventTransform.h"

namespace nh::test {
namespace {

// Counted and Pointed are left only by "Reset", so a case that begins elsewhere than in Idle would
// ignore its event. The variables carry the same names as the events that fill them.
constexpr const char* Receiver = R"({"version": 1, "type": "StateMachine", "name": "Receiver",
  "variables": [{"name": "Count", "type": "Int", "value": 0},
                {"name": "Point", "type": "Component", "typeName": "Transform", "value": null}],
  "states": [
    {"name": "Idle", "transitions": [{"to": "Counted", "event": "Count", "storeValueIn": "Count"},
                                     {"to": "Pointed", "event": "Point", "storeValueIn": "Point"}]},
    {"name": "Counted", "transitions": [{"to": "Idle", "event": "Reset"}]},
    {"name": "Pointed", "transitions": [{"to": "Idle", "event": "Reset"}]}]})";

struct Heard : GraphEventListener {
    std::vector<GraphEvent> events;
    bool OnGraphEvent(const GraphEvent& event) override {
        events.push_back(event);
        return false;
    }
};

class FsmEventSendersTest : public WorldFixture {
protected:
    void SetUp() override {
        GameObject& object = Make("Receiver");
        owner = &object.AddComponent<GraphOwner>();
        GraphLoadResult loaded = LoadGraphText(Receiver, "Receiver.json");
        ASSERT_TRUE(loaded.graph) << (loaded.errors.empty() ? "" : loaded.errors[0].ToString());
        owner->SetGraph(std::move(loaded.graph));
        owner->StartGraph();
        owner->AddListener(&heard);
    }
    // Takes the listener off while both sides still exist, since heard is a member and dies with
    // the fixture. The owner is assigned before the assertion in SetUp that can return early, so
    // it is not null here.
    void TearDown() override { owner->RemoveListener(&heard); }
    GraphOwner* owner = nullptr;
    Heard heard;
};

TEST_F(FsmEventSendersTest, EachSenderDeliversItsEventWithItsValueAndItselfAsSender) {
    GameObject& point = Make("Point");
    auto& count = Make("CountButton").AddComponent<FsmEventInt>();
    count.fsmOwner = owner;
    count.eventName = "Count";
    count.value = 7;
    auto& pointer = Make("PointButton").AddComponent<FsmEventTransform>();
    pointer.fsmOwner = owner;
    pointer.eventName = "Point";
    pointer.target = &point.transform();
    auto& unowned = Make("Loose").AddComponent<FsmEventInt>();
    unowned.eventName = "Count";

    struct Case {
        const char* what;
        Component* sender;
        std::string state;
    };
    const Case cases[] = {
        {"a number", &count, "Counted"}, {"a transform", &pointer, "Pointed"}, {"no owner", &unowned, "Idle"}};
    for (const Case& c : cases) {
        // Brings the machine back to Idle from the previous case. The record is cleared after
        // this, so that the "Reset" is not counted among the sender's own events.
        owner->SendEvent("Reset");
        heard.events.clear();
        if (auto* i = dynamic_cast<FsmEventInt*>(c.sender)) i->SendEventToFsm();
        if (auto* t = dynamic_cast<FsmEventTransform*>(c.sender)) t->SendEventToFsm();
        EXPECT_EQ(owner->currentStateName(), c.state) << c.what;
        // The loose sender carries the name "Count", which would lead from Idle to Counted if it
        // were sent; staying in Idle with an empty record shows that it went nowhere.
        if (c.sender == &unowned) {
            EXPECT_TRUE(heard.events.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(heard.events.size(), 1u) << c.what;
        EXPECT_EQ(heard.events[0].sender.Get(), c.sender) << c.what;
    }
    // Read after the loop on purpose: the 7 stored in the first case has to outlast the later
    // resets and the transform event.
    const Blackboard& board = *owner->activeBlackboard();
    ASSERT_NE(board.GetValue("Count"), nullptr);
    EXPECT_EQ(*board.GetValue("Count"), Value(7));
    ASSERT_NE(board.GetValue("Point"), nullptr);
    EXPECT_EQ(*board.GetValue("Point"), Value(Ref<Component>(&point.transform())));
}

} // namespace
} // namespace nh::test
