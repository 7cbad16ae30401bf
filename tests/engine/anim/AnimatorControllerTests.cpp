/*
 * Parses animator controllers from JSON text and checks both the good result and the error for bad
 * data. The shared test controller shows how names become indices and hashes, while a table of
 * broken texts shows that a failed parse returns null and fills the error string with the file
 * name and the path of the offending key.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/AnimatorController.h"
#include "engine/base/StringHash.h"
#include "tests/engine/anim/AnimatorTestFixture.h"

namespace nh {
namespace {

TEST(AnimatorControllerTest, ParsesParametersLayersStatesAndHashes) {
    std::string error;
    auto c = AnimatorController::Parse(test::TestController, "animators/tester.json", error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->name, "Tester");
    EXPECT_EQ(c->parameters.size(), 6u);
    // Index 4 is "Mode", the one int parameter, whose default in the data is 2.
    EXPECT_EQ(c->parameters[4].defaultInt, 2);
    ASSERT_EQ(c->layers.size(), 2u);
    EXPECT_EQ(c->FindLayer("Hand"), 1);
    const AnimatorStateDef& attack = c->layers[0].states[1];
    EXPECT_EQ(attack.fullPath, "Base.Attack");
    EXPECT_EQ(attack.fullPathHash, StringHash("Base.Attack"));
    EXPECT_EQ(attack.tagHash, StringHash("Swing"));
    // The data names the destination "Locomotion"; parsing turns that into its index in the layer,
    // 0.
    EXPECT_EQ(attack.transitions[0].destination, 0);
    EXPECT_TRUE(attack.transitions[0].hasExitTime);
    // A state can be looked up by the hash of its short name or of its full "Layer.State" path.
    // The result is an index within the given layer.
    EXPECT_EQ(c->FindState(0, StringHash("Idle")), 2);
    EXPECT_EQ(c->FindState(1, StringHash("Hand.HoldBoth")), 1);
}

TEST(AnimatorControllerTest, BadDataNamesTheFileAndTheKey) {
    struct Case {
        const char* text;
        const char* key;
    };
    // Each row pairs a text with a fragment its error must contain. The rules behind the less
    // obvious rows: a transition needs an exit time or conditions, a condition or blend may only
    // use a declared parameter, and an anyState transition may not have an exit time.
    const Case cases[] = {
        {R"({"layers": []})", "key \"layers\""},
        {R"({"parameters": [{"name": "A", "type": "vector"}], "layers": [{"name": "B", "states": [{"name": "S"}]}]})",
         "key \"parameters[0].type\""},
        {R"({"layers": [{"name": "B", "states": [{"name": "S", "length": -1}]}]})",
         "key \"layers[0].states[0].length\""},
        {R"({"layers": [{"name": "B", "states": [{"name": "S", "transitions": [{"to": "Nowhere", "exitTime": 1}]}]}]})",
         "key \"layers[0].states[0].transitions[0].to\""},
        {R"({"layers": [{"name": "B", "states": [{"name": "S", "transitions": [{"to": "S"}]}]}]})",
         "key \"layers[0].states[0].transitions[0].conditions\""},
        {R"({"layers": [{"name": "B", "states": [{"name": "S", "transitions": [{"to": "S", "conditions": [{"parameter": "X"}]}]}]}]})",
         "key \"layers[0].states[0].transitions[0].conditions[0].parameter\""},
        {R"({"layers": [{"name": "B", "states": [{"name": "S", "loop": "yes"}]}]})",
         "key \"layers[0].states[0].loop\""},
        {R"({"layers": [{"name": "B", "states": [{"name": "S", "events": [{"time": 2, "op": "X"}]}]}]})",
         "key \"layers[0].states[0].events[0].time\""},
        {R"({"layers": [{"name": "B", "states": [{"name": "S", "blend": {"type": "1d", "parameter": "F", "children": []}}]}]})",
         "key \"layers[0].states[0].blend.parameter\""},
        {R"({"layers": [{"name": "B", "states": [{"name": "S"}], "anyState": [{"to": "S", "exitTime": 0.5}]}]})",
         "key \"layers[0].anyState[0].exitTime\""},
        {R"({"layers": [{"name": "B", "states": [)", "invalid JSON"},
        {R"([1, 2])", "expected an object"},
    };
    for (const Case& c : cases) {
        // A fresh string per row keeps one row's message from satisfying the next row's checks.
        std::string error;
        EXPECT_FALSE(AnimatorController::Parse(c.text, "animators/bad.json", error)) << c.text;
        EXPECT_NE(error.find("animators/bad.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.key), std::string::npos) << error;
    }
}

TEST(AnimatorControllerTest, MissingFileIsAnErrorNamingIt) {
    std::string error;
    EXPECT_FALSE(AnimatorController::Load("no_such_controller", error));
    EXPECT_NE(error.find("no_such_controller"), std::string::npos) << error;
    // A name that climbs out of its directory must fail to load as well; here just the null result
    // is checked, not the message.
    EXPECT_FALSE(AnimatorController::Load("../../etc/passwd", error));
}

} // namespace
} // namespace nh
