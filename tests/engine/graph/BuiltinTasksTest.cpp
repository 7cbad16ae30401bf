/*
 * Ticks built-in graph tasks directly, with no graph around them, and checks their status, their
 * effect and the log. Helpers make a fresh task for each call, give it a context naming the agent,
 * fill in its parameters and return the status of one Tick. Results go to blackboard variables or
 * to an object's transform, and these live on between calls, so a failed call can be shown to
 * leave the earlier result alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/graph/Blackboard.h"
#include "engine/graph/BuiltinTasks.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/WorldFixture.h"

// The gap between 0 and 3 gives the tests a number, 1, that belongs to no enumerator.
enum class LatchState { Open = 0, Shut = 3 };
NH_REGISTER_ENUM(LatchState, {"Open", LatchState::Open}, {"Shut", LatchState::Shut});

namespace nh::test {
namespace {

class BuiltinTasksTest : public WorldFixture {
protected:
    Status Set(const std::string& text) {
        SetEnumTask task;
        // The task is handed the address of this local, so it has to stay in scope until Tick is
        // done.
        GraphContext context;
        context.agent = &agent;
        context.blackboard = &board;
        task.SetContext(&context);
        task.variable.Bind("Latch");
        task.variable.Attach(&board);
        task.value.SetLiteral(text);
        return task.Tick();
    }
    GameObject& agent = Make("Agent");
    // Declared after agent because members are initialised in that order and this one needs it.
    Blackboard& board = agent.AddComponent<Blackboard>();
};

TEST_F(BuiltinTasksTest, WritesTheEnumeratorByNameOrNumberIntoTheVariablesOwnEnumeration) {
    board.Add("Latch", VarType{VarKind::Enum, VarKind::None, "LatchState"}, Value(EnumValue{"LatchState", 0}));
    struct Case {
        std::string text;
        Status status;
        LatchState after;
    };
    // Order counts: the variable starts Open and is carried from case to case. The case "3" writes
    // Shut, and the three failures after it must leave Shut. Names are matched with their
    // capitals, so "shut" fails.
    const Case cases[] = {
        {"Shut", Status::Success, LatchState::Shut}, {"0", Status::Success, LatchState::Open},
        {"3", Status::Success, LatchState::Shut},    {"Ajar", Status::Failure, LatchState::Shut},
        {"shut", Status::Failure, LatchState::Shut}, {"1", Status::Failure, LatchState::Shut},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Set(c.text), c.status) << c.text;
        EXPECT_EQ(board.Get<LatchState>("Latch"), c.after) << c.text;
    }
    EXPECT_TRUE(log.Contains("'Ajar' is not a value of LatchState"));
}

TEST_F(BuiltinTasksTest, AVariableOfNoRegisteredEnumerationFails) {
    board.Add("Latch", VarType{VarKind::Enum, VarKind::None, "NoSuchEnum"}, Value(EnumValue{"NoSuchEnum", 0}));
    EXPECT_EQ(Set("Shut"), Status::Failure);
    EXPECT_TRUE(log.Contains("'NoSuchEnum' is not a registered enumeration"));
}

TEST_F(BuiltinTasksTest, GetComponentWritesTheNamedComponentOfTheObjectOrFails) {
    board.Add("Found", VarType{VarKind::Component, VarKind::None, "Component"}, Value(Ref<Component>()));
    GameObject& lamp = Make("Lamp");
    // No blackboard goes into this context: the output parameter is attached to the board
    // directly.
    auto get = [&](GameObject* object, const std::string& type) {
        GetComponentTask task;
        GraphContext context;
        context.agent = &agent;
        task.SetContext(&context);
        task.object.SetLiteral(Ref<GameObject>(object));
        task.component.SetLiteral(type);
        task.variable.Bind("Found");
        task.variable.Attach(&board);
        return task.Tick();
    };
    EXPECT_EQ(get(&lamp, "Transform"), Status::Success);
    EXPECT_EQ(board.Get<Ref<Component>>("Found").Get(), &lamp.transform());
    EXPECT_EQ(get(nullptr, "Blackboard"), Status::Success) << "the agent's own";
    EXPECT_EQ(board.Get<Ref<Component>>("Found").Get(), &board);
    EXPECT_EQ(get(&lamp, "Blackboard"), Status::Failure);
    EXPECT_TRUE(log.Contains("'Lamp' has no Blackboard"));
    EXPECT_EQ(board.Get<Ref<Component>>("Found").Get(), &board) << "left as it was";
}

TEST_F(BuiltinTasksTest, SetPositionMovesTheTargetOrElseTheAgentToThePoint) {
    GameObject& marker = Make("Marker");
    auto put = [&](GameObject* target, Vector3 at) {
        SetPositionTask task;
        GraphContext context;
        context.agent = &agent;
        task.SetContext(&context);
        // A null target becomes an empty reference, which makes the task fall back to the agent.
        task.target.SetLiteral(target ? Ref<Transform>(&target->transform()) : Ref<Transform>());
        task.position.SetLiteral(at);
        return task.Tick();
    };
    EXPECT_EQ(put(&marker, {1, 2, 3}), Status::Success);
    EXPECT_EQ(marker.transform().position(), (Vector3{1, 2, 3}));
    EXPECT_EQ(agent.transform().position(), Vector3{}) << "only the target moved";
    EXPECT_EQ(put(nullptr, {4, 0, -1}), Status::Success);
    EXPECT_EQ(agent.transform().position(), (Vector3{4, 0, -1}));
}

} // namespace
} // namespace nh::test
