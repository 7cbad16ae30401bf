/*
 * Reads JSON into a registered component, writes it back and checks values, error texts,
 * inheritance and copying. Read parses the text and hands it to ReadComponentFields with a context
 * that turns ids into objects; on failure the result is false and the error text says why. Tables
 * of cases drive the round trips and the refusals, with one probe shared by the rows of a table.
 * Other tests look at the registry itself: base types, component lookup and double registration.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/object/ExecutionOrder.h"
#include "engine/reflect/FieldJson.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/engine/reflect/Probes.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using nlohmann::json;

class Fields : public WorldFixture {
protected:
    // The members below are already built when this body runs, so the ids and the context can
    // refer to them.
    Fields() {
        a.SetStableId("a");
        b.SetStableId("b");
        // Knows just two ids; null stands for an unknown one and leads to the "no object with id"
        // error.
        context.findObject = [this](std::string_view id) -> GameObject* {
            return id == "a" ? &a : id == "b" ? &b : nullptr;
        };
        // An event call without a target falls back to this object, as the onUsed row without one
        // shows.
        context.self = &a;
    }
    bool Read(const char* text, std::string& error) {
        // Malformed text makes json::parse throw, so the error string holds field problems, not
        // syntax errors.
        return ReadComponentFields(probe, json::parse(text), context, error);
    }

    GameObject& a = Make("a");
    GameObject& b = Make("b");
    FieldProbe& probe = a.AddComponent<FieldProbe>();
    FieldProbe& other = b.AddComponent<FieldProbe>();
    FieldReadContext context;
};

struct RoundTrip {
    const char* field;
    const char* input;
    const char* output; // null: the input comes back as it was
};

TEST_F(Fields, EveryFieldKindRoundTripsThroughJson) {
    // Rows with an output show accepted forms that are written another way: a mode of 5 becomes
    // its name, and a colour without alpha gains 1. The number 3 has no name in ProbeMode and
    // stays a number. A speed of 0.1 must come back as 0.1, although the nearest float, widened to
    // double, is a slightly different number.
    const RoundTrip cases[] = {
        {"flag", "true", nullptr},
        {"count", "-42", nullptr},
        {"count", "7.0", "7"},
        {"small", "200", nullptr},
        {"speed", "0.1", nullptr},
        {"speed", "3", nullptr},
        {"precise", "0.125", nullptr},
        {"label", "\"lamp\"", nullptr},
        {"mode", "\"Hunting\"", nullptr},
        {"mode", "5", "\"Hunting\""},
        {"mode", "3", "3"},
        {"v2", "[1, 2]", nullptr},
        {"v3", "[1, -2, 3.5]", nullptr},
        {"v4", "[1, 2, 3, 4]", nullptr},
        {"turn", R"({"x": 0, "y": 0.6, "z": 0, "w": 0.8})", nullptr},
        {"tint", "[1, 0.5, 0, 1]", nullptr},
        {"tint", "[0.2, 0.4, 0.6]", "[0.2, 0.4, 0.6, 1]"},
        {"tint", "\"#FF0000\"", "[1, 0, 0, 1]"},
        {"other", "\"b\"", nullptr},
        {"other", "null", nullptr},
        {"hinge", "\"b\"", nullptr},
        {"hinge", R"({"object": "b", "component": "Transform"})", "\"b\""},
        {"peer", R"({"object": "b", "component": "FieldProbe"})", "\"b\""},
        {"counts", "[3, 1, 2]", nullptr},
        {"flags", "[true, false, true]", nullptr},
        {"others", R"(["a", "b", null])", nullptr},
        {"waypoint", R"({"name": "door", "at": [1, 2, 3], "marks": [4]})", nullptr},
        {"route", R"([{"name": "p", "at": [0, 0, 1], "marks": []}, {"name": "q", "at": [1, 0, 0], "marks": [1, 2]}])",
         nullptr},
        {"onUsed", R"([{"target": "b", "component": "FieldProbe", "op": "Ping"}])", nullptr},
        {"onUsed",
         R"([{"target": "b", "op": "SetActive", "arg": false}, {"target": "a", "component": "FieldProbe", "op": "Follow", "arg": "b"}])",
         nullptr},
        {"onUsed", R"([{"op": "SetActive", "arg": true}])", R"([{"target": "a", "op": "SetActive", "arg": true}])"},
        {"onLevel",
         R"([{"target": "b", "component": "FieldProbe", "op": "SetSpeed", "dynamic": true}, {"target": "b", "component": "FieldProbe", "op": "SetCount", "arg": 2}])",
         nullptr},
        {"baseValue", "2.5", nullptr},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.input);
        std::string error;
        const json input = json::parse(c.input);
        // The inner pair of a string and a value makes nlohmann build an object with one field.
        ASSERT_TRUE(ReadComponentFields(probe, json{{c.field, input}}, context, error)) << error;
        // nlohmann compares integers and floats by value, so an input of 3 equals a written 3.0.
        EXPECT_EQ(WriteComponentFields(probe)[c.field], c.output ? json::parse(c.output) : input);
    }
}

TEST_F(Fields, ValuesLandInTheirCppFields) {
    std::string error;
    ASSERT_TRUE(Read(R"({"turn": [0, 90, 0], "hinge": "b", "peer": "b", "mode": "Hunting", "baseValue": 1.5})", error))
        << error;
    // A list of three numbers is read as Euler angles, whereas the round trip uses an object with
    // x, y, z and w.
    EXPECT_EQ(probe.turn, Quaternion::Euler(0, 90, 0));
    // The id "b" names an object; the type of the Ref decides which of its components is stored.
    EXPECT_EQ(probe.hinge.Get(), &b.transform());
    EXPECT_EQ(probe.peer.Get(), &other);
    EXPECT_EQ(probe.mode, ProbeMode::Hunting);
    EXPECT_EQ(probe.baseValue, 1.5f);
}

TEST_F(Fields, WrongValuesAreRejectedWithTheFieldAndTheReason) {
    // Each pair is an input and a piece of the expected message. The path in the message leads to
    // the nested value, as in route[0].name for the name of the first waypoint.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"speed": "fast"})", R"(field "speed": expected a number, got a string)"},
        {R"({"count": 1.5})", R"(field "count": expected an integer, got a number)"},
        {R"({"small": 300})", R"(field "small": out of range)"},
        {R"({"flag": 1})", R"(field "flag": expected true or false, got a number)"},
        {R"({"mode": "Sleeping"})", R"(field "mode": expected one of Idle, Hunting, got "Sleeping")"},
        {R"({"v3": [1, 2]})", R"(field "v3": expected [x, y, z], got an array)"},
        {R"({"turn": [0, 90]})", R"(field "turn": expected Euler angles [x, y, z])"},
        {R"({"tint": "red"})", R"(field "tint": expected [r, g, b], [r, g, b, a] or "#RRGGBB", got "red")"},
        {R"({"other": "nobody"})", R"(field "other": no object with id "nobody")"},
        {R"({"peer": {"object": "b", "component": "Nope"}})", R"(field "peer": unknown component type "Nope")"},
        {R"({"peer": {"object": "b", "component": "Transform"}})", R"(field "peer": object "b" has no )"},
        {R"({"route": [{"name": 3}]})", R"(field "route[0].name": expected a string, got a number)"},
        {R"({"route": [{"nmae": "x"}]})", R"(field "route[0].nmae": unknown field of ProbeWaypoint)"},
        {R"({"onUsed": [{"target": "b", "component": "FieldProbe", "op": "Explode"}]})",
         R"(field "onUsed[0].op": type "FieldProbe" has no operation "Explode")"},
        {R"({"onUsed": [{"target": "b", "op": "SetActive", "arg": "yes"}]})",
         R"(field "onUsed[0].arg": expected true or false, got a string)"},
        {R"({"onUsed": [{"target": "b", "op": "SetActive"}]})", R"(field "onUsed[0].arg": missing)"},
        {R"({"onUsed": [{"target": "b", "op": "SetActive", "dynamic": true}]})",
         R"(field "onUsed[0].dynamic": this event passes no value)"},
        {R"({"onLevel": [{"target": "b", "component": "FieldProbe", "op": "SetLabel", "dynamic": true}]})",
         R"(field "onLevel[0].dynamic": operation "SetLabel" takes a string, the event passes a float)"},
        {R"({"speeed": 1})", R"(unknown field "speeed")"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(Read(text, error));
        // A substring search, because a row may give only part of the message, such as the one
        // ending in "has no".
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
}

TEST_F(Fields, BaseFieldsAndNamesAreInherited) {
    const TypeInfo* type = TypeRegistry::Find("FieldProbe");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->base(), TypeRegistry::Find("ProbeBase"));
    EXPECT_NE(type->FindField("baseValue"), nullptr);
    EXPECT_TRUE(type->IsA("ProbeBase"));
    // A search by the base's name finds the derived component.
    EXPECT_EQ(TypeRegistry::FindComponent(b, "ProbeBase"), &other);
    EXPECT_EQ(TypeRegistry::FindComponent(b, "Transform"), &b.transform());
    EXPECT_EQ(TypeRegistry::FindComponent(b, "Door"), nullptr);
    EXPECT_EQ(ExecutionOrderOf(typeid(FieldProbe)), -7);
    EXPECT_EQ(type->Create()->type(), std::type_index(typeid(FieldProbe)));
}

TEST_F(Fields, CopyTakesEveryFieldAndOnlyAuthoredEventCalls) {
    std::string error;
    ASSERT_TRUE(Read(R"({"count": 3, "label": "x", "route": [{"name": "p"}], "baseValue": 2,
                         "onUsed": [{"target": "b", "op": "SetActive", "arg": false}]})",
                     error))
        << error;
    // Added in code, not authored, so it is what the copy has to leave behind.
    probe.onUsed.AddListener([] {});
    TypeRegistry::CopyFields(probe, other);
    // Comparing the written JSON covers the registered fields without listing them.
    EXPECT_EQ(WriteComponentFields(other), WriteComponentFields(probe));
    EXPECT_EQ(other.onUsed.calls().size(), 1u);
    EXPECT_EQ(other.onUsed.listenerCount(), 0u);
}

class DuplicateProbe : public Component {};

// The builder's scope ends before the checks, so its constructor and destructor have both run by
// then. The second use of the name is logged and dropped: FieldProbe keeps it, and DuplicateProbe
// stays unknown to the registry.
TEST_F(Fields, ANameRegisteredTwiceKeepsTheFirst) {
    { TypeBuilder<DuplicateProbe> second("FieldProbe"); }
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"FieldProbe\" is registered twice"));
    EXPECT_EQ(TypeRegistry::Find("FieldProbe")->type(), std::type_index(typeid(FieldProbe)));
    EXPECT_EQ(TypeRegistry::Find<DuplicateProbe>(), nullptr);
}

} // namespace
} // namespace nh::test
