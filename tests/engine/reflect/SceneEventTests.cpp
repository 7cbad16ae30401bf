/*
 * Builds events by hand and checks what Invoke does with their two kinds of receivers: authored
 * calls, which name a target, component and operation, and listeners added in code. Authored calls
 * leave their trace in the probes' lists, which the tests compare along with what the listeners
 * saw.
 */
#include <gtest/gtest.h>

#include "engine/reflect/SceneEvent.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/engine/reflect/Probes.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

class SceneEvents : public WorldFixture {
protected:
    // The object's name doubles as targetId, which lets the warning name the target after it is
    // destroyed. An empty component sends the call to the object itself.
    static SceneEventCall Call(GameObject& target, std::string component, std::string op, OpArg arg = {}) {
        SceneEventCall call;
        call.target = &target;
        call.targetId = target.name();
        call.component = std::move(component);
        call.op = std::move(op);
        call.arg = std::move(arg);
        return call;
    }

    GameObject& a = Make("a");
    GameObject& b = Make("b");
    FieldProbe& first = a.AddComponent<FieldProbe>();
    FieldProbe& second = b.AddComponent<FieldProbe>();
};

TEST_F(SceneEvents, AuthoredCallsRunInListOrderThenListeners) {
    std::vector<std::string> order;
    SceneEvent event;
    event.AddListener([&] { order.push_back("listener 1"); });
    event.AddCall(Call(b, "FieldProbe", "SetCount", OpArg::Int(1)));
    event.AddCall(Call(a, "FieldProbe", "Ping"));
    event.AddCall(Call(b, "ProbeBase", "Reset"));
    const int removed = event.AddListener([&] { order.push_back("removed"); });
    // Reads first.calls while the event runs: a size of 1 proves that Ping came before this
    // listener.
    event.AddListener([&] { order.push_back("listener 2 after " + std::to_string(first.calls.size())); });
    event.RemoveListener(removed);
    event.Invoke();
    EXPECT_EQ(second.calls, (std::vector<std::string>{"SetCount 1", "Reset"}));
    EXPECT_EQ(first.calls, (std::vector<std::string>{"Ping"}));
    EXPECT_EQ(order, (std::vector<std::string>{"listener 1", "listener 2 after 1"}));
}

TEST_F(SceneEvents, ADeadTargetIsSkippedWithAWarning) {
    SceneEvent event;
    event.AddCall(Call(b, "FieldProbe", "Ping"));
    event.AddCall(Call(a, "", "SetActive", OpArg::Bool(false)));
    world().DestroyImmediate(b);
    // Only the call to b is skipped; the next one must still switch a off.
    event.Invoke();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Event call \"Ping\" skipped: its target \"b\" is gone"));
    EXPECT_FALSE(a.activeSelf());
}

TEST_F(SceneEvents, ValueEventsPassTheirValueToDynamicCallsOnly) {
    SceneEvent1<float> event;
    SceneEventCall dynamic = Call(b, "FieldProbe", "SetSpeed");
    // Marks the call that takes the event's 0.25; the other one keeps its authored 9.
    dynamic.dynamic = true;
    event.AddCall(dynamic);
    event.AddCall(Call(b, "FieldProbe", "SetSpeed", OpArg::Float(9)));
    float heard = 0;
    event.AddListener([&](float value) { heard = value; });
    event.Invoke(0.25f);
    EXPECT_EQ(second.calls, (std::vector<std::string>{"SetSpeed 0.250000", "SetSpeed 9.000000"}));
    EXPECT_EQ(heard, 0.25f);
}

} // namespace
} // namespace nh::test
