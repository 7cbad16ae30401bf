/*
 * Calls operations by name through CallOperationTask and checks the returned status and the state
 * of a lamp. A table of cases runs in order against one lamp with a GraphOwner, each case giving
 * component, operation and argument as text. An empty component means the object itself, and no
 * target means the agent.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/graph/BuiltinTasks.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/GameObject.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

class CallOperationTest : public WorldFixture {
protected:
    Status Call(const std::string& component, const std::string& op, const std::string& arg, GameObject* target) {
        CallOperationTask task;
        GraphContext context;
        context.agent = agent;
        task.SetContext(&context);
        task.target.SetLiteral(Ref<GameObject>(target));
        task.component.SetLiteral(component);
        task.op.SetLiteral(op);
        task.arg.SetLiteral(arg);
        return task.Tick();
    }
    GameObject* agent = &Make("Agent");
};

TEST_F(CallOperationTest, CallsTheNamedOperationWithItsArgumentReadFromText) {
    GameObject& lamp = Make("Lamp");
    GraphOwner& graph = lamp.AddComponent<GraphOwner>();
    // Keeps the lamp's switching below from starting a graph.
    graph.startOnEnable = false;
    struct Case {
        const char* name;
        std::string component, op, arg;
        GameObject* target;
        Status status;
        // State expected after the case, including what earlier cases did.
        bool lampActive, graphEnabled;
    };
    // The lamp goes off, then its graph is disabled. The next four cases must leave both as they
    // are: one acts on the agent and three fail. The last switches the lamp on, and the graph
    // stays disabled.
    const Case cases[] = {
        {"on the target object", "", "SetActive", "false", &lamp, Status::Success, false, true},
        {"on a component", "GraphOwner", "SetEnabled", "false", &lamp, Status::Success, false, false},
        {"the agent when no target", "", "SetActive", "true", nullptr, Status::Success, false, false},
        {"a missing component", "Camera", "SetEnabled", "true", &lamp, Status::Failure, false, false},
        {"an unknown operation", "", "Explode", "", &lamp, Status::Failure, false, false},
        {"text that is not a bool", "", "SetActive", "yes", &lamp, Status::Failure, false, false},
        {"back on", "", "SetActive", "true", &lamp, Status::Success, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call(c.component, c.op, c.arg, c.target), c.status) << c.name;
        EXPECT_EQ(lamp.activeSelf(), c.lampActive) << c.name;
        EXPECT_EQ(graph.enabled(), c.graphEnabled) << c.name;
    }
    EXPECT_TRUE(agent->activeSelf());
    EXPECT_TRUE(log.Contains("no operation 'Explode'"));
    EXPECT_TRUE(log.Contains("'yes' is not an argument of SetActive"));
}

} // namespace
} // namespace nh::test
