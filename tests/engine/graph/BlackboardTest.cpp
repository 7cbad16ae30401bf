/*
 * Exercises the Blackboard, a store of typed, named variables, and Param, which reads and writes
 * one of them or holds a literal. Values go in through Add or Set and come back through Get by
 * name or handle; a read that finds no variable or the wrong type yields a default and a warning.
 * The saving tests hand text from Serialize to Deserialize and look at what comes back. A Param is
 * bound to a name and then attached to the board.
 */
#include <gtest/gtest.h>

#include "engine/graph/Blackboard.h"
#include "engine/graph/Param.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

enum class Mood { Calm, Angry };

class BlackboardTest : public WorldFixture {
protected:
    // Members are initialised after the fixture base is built, which is what lets this one call
    // Make.
    Blackboard& board = Make("Killer").AddComponent<Blackboard>();
};

TEST_F(BlackboardTest, TypedGetAndSetByNameAndByHandle) {
    board.Add("Speed", {VarKind::Float});
    // A type is a kind, an element kind for lists, and a type name for enumerations and
    // components.
    board.Add("Mood", {VarKind::Enum, VarKind::None, "Mood"});
    EXPECT_TRUE(board.Set("Speed", 2.5f));
    EXPECT_TRUE(board.Set("Mood", Mood::Angry));
    EXPECT_FLOAT_EQ(board.Get<float>("Speed"), 2.5f);
    EXPECT_EQ(board.Get<Mood>("Mood"), Mood::Angry);
    // The stored value carries its type name as well as its number, even when it was set from the
    // C++ enum.
    EXPECT_EQ(board.Find("Mood")->value.As<EnumValue>()->type, "Mood");

    VarHandle speed("Speed");
    board.Set(speed, 4.0f);
    EXPECT_FLOAT_EQ(board.Get<float>(speed), 4.0f);
    // A handle follows the variable when it is removed and added again.
    board.Remove("Speed");
    board.Add("Speed", {VarKind::Float}, 7.0f);
    EXPECT_FLOAT_EQ(board.Get<float>(speed), 7.0f);
}

TEST_F(BlackboardTest, MissingOrWrongTypeLogsOnceAndGivesTheDefault) {
    board.Add("Alive", {VarKind::Bool}, true);
    // Both failing reads are done twice: four reads, but the count of warnings below must be two.
    EXPECT_EQ(board.Get<int>("Alive"), 0);
    EXPECT_EQ(board.Get<int>("Alive"), 0);
    EXPECT_EQ(board.Get<float>("Nothing"), 0.0f);
    EXPECT_EQ(board.Get<float>("Nothing"), 0.0f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains("variable 'Alive' wrong type"));
    EXPECT_TRUE(log.Contains("variable 'Nothing' missing"));

    EXPECT_FALSE(board.Set("Alive", 3)); // wrong type: unchanged
    EXPECT_TRUE(board.Get<bool>("Alive"));
    EXPECT_TRUE(board.Set("Fresh", 3)); // missing: added
    EXPECT_EQ(board.Get<int>("Fresh"), 3);
}

TEST_F(BlackboardTest, EnumeratesVariablesWithTypeAndValue) {
    board.Add("Hits", {VarKind::Int}, 2);
    board.Add("Path", {VarKind::List, VarKind::Vector3}, Value::List{Vector3{1, 2, 3}});
    EXPECT_EQ(board.Describe(), "Hits (Int) = 2\nPath (List<Vector3>) = [(1, 2, 3)]\n");
}

TEST_F(BlackboardTest, SerialisationRoundTripsEveryTypeAndReferencesByStableId) {
    GameObject& door = Make("Door");
    // References to door and to its transform are saved by this id; without one they could not be
    // found again on loading.
    door.SetStableId("door-1");
    board.Add("b", {VarKind::Bool}, true);
    board.Add("i", {VarKind::Int}, -4);
    board.Add("f", {VarKind::Float}, 1.25f);
    // The quotes inside the string have to be escaped on writing and restored on reading.
    board.Add("s", {VarKind::String}, "hi \"there\"");
    board.Add("v2", {VarKind::Vector2}, Vector2{1, 2});
    board.Add("v3", {VarKind::Vector3}, Vector3{1, 2, 3});
    board.Add("q", {VarKind::Quaternion}, Quaternion{0, 0.70710677f, 0, 0.70710677f});
    board.Add("c", {VarKind::Color}, Color{0.1f, 0.2f, 0.3f, 0.4f});
    // Sets the highest and the lowest of 32 bits, so a reader going through a signed int could
    // lose the top one.
    board.Add("m", {VarKind::LayerMask}, LayerMaskBits{0x80000001u});
    board.Add("e", {VarKind::Enum, VarKind::None, "Mood"}, EnumValue{"Mood", 1});
    board.Add("o", {VarKind::Object}, Ref<GameObject>(&door));
    board.Add("t", {VarKind::Component, VarKind::None, "Transform"}, Ref<Component>(&door.transform()));
    board.Add("line", {VarKind::Statement}, Statement{"Hello", "guid-1", "voice_01", "m"});
    board.Add("ints", {VarKind::List, VarKind::Int}, Value::List{1, 2, 3});
    const std::string text = board.Serialize();

    Blackboard& other = Make("Copy").AddComponent<Blackboard>();
    std::string error;
    ASSERT_TRUE(other.Deserialize(text, &error)) << error;
    ASSERT_EQ(other.variables().size(), board.variables().size());
    // Compared by position, so the order of the variables must survive as well.
    for (size_t i = 0; i < board.variables().size(); ++i) {
        const Variable& a = *board.variables()[i];
        const Variable& b = *other.variables()[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.type, b.type) << a.name;
        EXPECT_EQ(a.value, b.value) << a.name << ": " << a.value.ToString() << " vs " << b.value.ToString();
    }
    EXPECT_EQ(other.Get<Ref<Transform>>("t").Get(), &door.transform());
}

TEST_F(BlackboardTest, DeserialiseDropsVariablesTheTextLacks) {
    board.Add("isDead", {VarKind::Bool}, true);
    // Taken before scratch exists and while isDead is true, so loading has to remove the one and
    // restore the other.
    const std::string saved = board.Serialize();
    board.Add("scratch", {VarKind::Int}, 9);
    board.Set("isDead", false);
    ASSERT_TRUE(board.Deserialize(saved));
    EXPECT_TRUE(board.Get<bool>("isDead"));
    EXPECT_EQ(board.Find("scratch"), nullptr);
}

TEST_F(BlackboardTest, UnreadableTextLeavesTheBlackboardAsItWasAndNamesTheKey) {
    board.Add("keep", {VarKind::Int}, 5);
    struct Case {
        const char* text;
        // A fragment to look for in the error: a path such as variables[1].value, or part of the
        // parser's message.
        const char* key;
    };
    // Some cases put a valid variable a before the bad one. Finding keep alone afterwards shows
    // that nothing is applied from a text that fails further on.
    const Case cases[] = {
        {R"({"version": 1, "variables": [{"name": "a", "type": "Int", "value": 1}, {"name": "b", "type": "Int", "va)",
         "invalid JSON at line 1"},
        {"[1, 2]", "SaveFile1: expected an object, got an array"},
        {R"({"variables": []})", "version"},
        {R"({"version": 2, "variables": []})", "version"},
        {R"({"version": 1, "variables": [{"name": "a", "type": "Banana"}]})", "variables[0].type"},
        {R"({"version": 1, "variables": [{"name": "a", "type": "Int", "value": 1}, {"name": "b", "type": "Int", "value": "x"}]})",
         "variables[1].value"},
        {R"({"version": 1, "variables": [{"name": "a", "type": "Int"}, {"name": "a", "type": "Int"}]})",
         "variables[1].name"},
    };
    for (const Case& c : cases) {
        std::string error;
        // The third argument is the name by which errors refer to the source of the text.
        EXPECT_FALSE(board.Deserialize(c.text, &error, "SaveFile1")) << c.text;
        EXPECT_NE(error.find("SaveFile1"), std::string::npos) << error;
        EXPECT_NE(error.find(c.key), std::string::npos) << error;
        ASSERT_EQ(board.variables().size(), 1u);
        EXPECT_EQ(board.Get<int>("keep"), 5);
    }
}

TEST_F(BlackboardTest, ObjectsWithoutStableIdSaveAsNoneWithAWarning) {
    GameObject& spawned = Make("Spawned");
    board.Add("o", {VarKind::Object}, Ref<GameObject>(&spawned));
    Blackboard& other = Make("Copy").AddComponent<Blackboard>();
    // Loading succeeds all the same: the missing id costs a warning, and the reference comes back
    // empty.
    ASSERT_TRUE(other.Deserialize(board.Serialize()));
    EXPECT_FALSE(other.Get<Ref<GameObject>>("o"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Spawned' has no stable id"));
}

TEST_F(BlackboardTest, ParameterReadsLiteralOrBoundVariableAndWritesOutputs) {
    board.Add("Dist", {VarKind::Float}, 1.5f);
    Param<float> p(3.0f);
    EXPECT_FALSE(p.isBound());
    EXPECT_FLOAT_EQ(p.value(), 3.0f);

    // Binding records a name, and Attach gives the board on which it is looked up, so both come
    // before the read.
    p.Bind("Dist");
    p.Attach(&board);
    EXPECT_TRUE(p.isBound());
    EXPECT_FLOAT_EQ(p.value(), 1.5f);
    p.Set(1.2f); // output parameter: writes the variable
    EXPECT_FLOAT_EQ(board.Get<float>("Dist"), 1.2f);

    p.SetLiteral(9.0f); // replaced by a literal at run time
    EXPECT_FALSE(p.isBound());
    EXPECT_FLOAT_EQ(p.value(), 9.0f);
    // Set now changes the literal alone: Dist stays at 1.2 from the earlier write.
    p.Set(8.0f);
    EXPECT_FLOAT_EQ(board.Get<float>("Dist"), 1.2f);
    EXPECT_FLOAT_EQ(p.value(), 8.0f);
}

TEST_F(BlackboardTest, ComponentParameterOfWrongTypeReadsEmpty) {
    GameObject& go = Make("Thing");
    // The variable is declared as a plain Component, so a read depends on what it holds: asking
    // for a Transform fits, asking for a Blackboard does not.
    board.Add("Who", {VarKind::Component, VarKind::None, "Component"}, Ref<Component>(&go.transform()));
    EXPECT_EQ(board.Get<Ref<Transform>>("Who").Get(), &go.transform());
    EXPECT_FALSE(board.Get<Ref<Blackboard>>("Who"));
    EXPECT_TRUE(log.Contains("variable 'Who' wrong type"));
}

// A list read and written every frame goes through the variable's own storage: no copy, same buffer.
TEST_F(BlackboardTest, ListParameterIsViewedInPlaceAndWrittenIntoTheVariablesBuffer) {
    const VarType floats{VarKind::List, VarKind::Float, ""};
    board.Add("Seen", floats, Value::List{Value(1.0f), Value(2.0f), Value(3.0f)});
    Param<Value::List> p;
    p.Bind("Seen");
    p.Attach(&board);
    // Addresses are compared, not contents, so a copy with equal elements would fail.
    EXPECT_EQ(&p.view(), board.GetValue("Seen")->As<Value::List>()) << "the variable's own list";
    ASSERT_EQ(p.view().size(), 3u);

    // Going from three elements to two fits in the existing storage, so a changed pointer would
    // mean that the list was replaced rather than refilled.
    const Value* storage = board.GetValue("Seen")->As<Value::List>()->data();
    p.Set(Value::List{Value(4.0f), Value(5.0f)});
    EXPECT_EQ(board.GetValue("Seen")->As<Value::List>()->data(), storage) << "the buffer is kept";
    EXPECT_EQ(board.Get<Value::List>("Seen"), (Value::List{Value(4.0f), Value(5.0f)}));

    p.Set(Value::List{Value(std::string("not a number"))}); // the element type is kept
    // Still the two floats from before: a list with a wrong element is rejected as a whole.
    EXPECT_EQ(board.Get<Value::List>("Seen").size(), 2u);
    EXPECT_TRUE(log.Contains("variable 'Seen' wrong type"));

    Param<Value::List> unbound(Value::List{Value(7.0f)});
    EXPECT_EQ(unbound.view().size(), 1u);
    Param<Value::List> missing;
    // No such variable exists yet, so view falls back to an empty list.
    missing.Bind("Nowhere");
    missing.Attach(&board);
    EXPECT_TRUE(missing.view().empty());
    missing.Set(Value::List{Value(1.0f)}); // written before the graph declared it: added, not lost
    EXPECT_EQ(board.Get<Value::List>("Nowhere").size(), 1u);
}

TEST_F(BlackboardTest, ObjectParameterBoundToAComponentReadsTheComponentsObject) {
    GameObject& go = Make("Captive");
    board.Add("Who", {VarKind::Component, VarKind::None, "Transform"}, Ref<Component>(&go.transform()));
    // An empty reference is still of the right type: it reads as null and logs nothing, unlike a
    // mismatch.
    board.Add("Nobody", {VarKind::Component, VarKind::None, "Transform"}, Ref<Component>());
    EXPECT_EQ(board.Get<Ref<GameObject>>("Who").Get(), &go);
    EXPECT_EQ(board.Get<Ref<GameObject>>("Nobody").Get(), nullptr);
    EXPECT_FALSE(log.Contains("wrong type"));
}

} // namespace
} // namespace nh::test
