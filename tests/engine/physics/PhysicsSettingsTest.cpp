/*
 * Parses physics settings from JSON text and checks both the values read and the errors for bad
 * input. No world is needed: Parse and LoadFile fill a settings object and an error string and
 * return whether they succeeded.
 */
#include <gtest/gtest.h>

#include "engine/physics/PhysicsSettings.h"

namespace nh::test {

TEST(PhysicsSettings, ReadsGravityIterationsLayersAndIgnoredPairs) {
    PhysicsSettings s;
    std::string error;
    // A layer's number is its place in the list, and empty names hold places: Player is 8 and Door
    // is 9. An ignored pair may give names or numbers.
    ASSERT_TRUE(PhysicsSettings::Parse(R"({"gravity":[0,-20,0],"solverIterations":6,
        "layers":["Default","","Ignore Raycast","","","","","","Player","Door"],
        "ignoreCollisions":[["Player","Door"],[0,2]]})",
                                       "physics.json", s, error))
        << error;
    EXPECT_EQ(s.gravity, (Vector3{0, -20, 0}));
    EXPECT_EQ(s.solverIterations, 6);
    // A pair counts in both orders, whichever way the file lists it.
    EXPECT_FALSE(s.LayersCollide(8, 9));
    EXPECT_FALSE(s.LayersCollide(9, 8));
    EXPECT_FALSE(s.LayersCollide(2, 0));
    // Ignoring Door leaves Player colliding with its own layer.
    EXPECT_TRUE(s.LayersCollide(8, 8));
}

TEST(PhysicsSettings, BadFilesNameTheFileAndKeyAndChangeNothing) {
    // Each text is wrong in one way, and `mentions` is a piece the error must contain, down to the
    // index of the bad element.
    struct Case {
        const char* text;
        const char* mentions;
    } cases[] = {
        {R"({"gravity":[0,-9]})", "\"gravity\""},
        {R"({"solverIterations":"six"})", "\"solverIterations\""},
        {R"({"layers":[1,2]})", "\"layers[0]\""},
        {R"({"ignoreCollisions":[["Nope","Default"]]})", "\"ignoreCollisions[0][0]\": unknown layer \"Nope\""},
        {R"({"gravity":[0,)", "invalid JSON at line 1"},
    };
    for (const Case& c : cases) {
        PhysicsSettings s;
        // A value to recognise: if a failed parse wrote anything here, the check below would see
        // it.
        s.solverIterations = 9;
        std::string error;
        EXPECT_FALSE(PhysicsSettings::Parse(c.text, "assets/physics.json", s, error)) << c.text;
        // Parse is given the text itself; the path serves to name the file in the error.
        EXPECT_NE(error.find("assets/physics.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(s.solverIterations, 9);
    }
    PhysicsSettings s;
    std::string error;
    EXPECT_FALSE(PhysicsSettings::LoadFile("/nonexistent/physics.json", s, error));
    EXPECT_NE(error.find("/nonexistent/physics.json"), std::string::npos);
}

} // namespace nh::test
