/*
 * Checks both ways of getting a maze layout: parsing JSON text and loading a maze by its resource
 * name. Either call returns a pointer to the layout, or null with the reason written to an error
 * string, so the failure tests look at the pointer first and then search the message. The parser
 * tests use small inline layouts, while the loading tests depend on the maze resources being
 * reachable at run time.
 */
#include <gtest/gtest.h>

#include <string>

#include "world/maze/ZuvMazeLayout.h"

namespace {

std::shared_ptr<ZuvMazeLayout> Parse(const char* text, std::string* errorOut = nullptr) {
    std::string error;
    // The second argument is only a label for messages, which is why the expected texts begin with
    // this name though no such file is opened.
    auto layout = ParseZuvMazeLayout(text, "test.maze.json", error);
    if (errorOut) *errorOut = error;
    return layout;
}

struct LayoutErrorCase {
    const char* name;
    const char* text;
    const char* message;
};

TEST(ZuvMazeLayoutTest, ABadLayoutNamesTheFileAndTheKey) {
    // Apart from its one fault, a row-based case is kept valid, with one 'S', three 'K' and an
    // 'E', so that no other rule can reject it first. Rows and columns count from zero: in
    // "#.Q..#" the 'Q' is column 2 of rows[1].
    const LayoutErrorCase cases[] = {
        {"no rooms", R"({"version": 1})", R"(test.maze.json: key "rooms": missing)"},
        {"wrong version", R"({"version": 2, "rooms": []})", "test.maze.json"},
        {"unknown tile", R"({"version": 1, "rooms": [{"rows": ["#SKKKE", "#.Q..#"]}]})",
         R"(key "rooms[0].rows[1]": column 2: unknown tile 'Q')"},
        {"ragged rows", R"({"version": 1, "rooms": [{"rows": ["#SKKKE", "#.."]}]})",
         R"(key "rooms[0].rows[1]": expected 6 tiles like the first row, got 3)"},
        {"two starts", R"({"version": 1, "rooms": [{"rows": ["SSKKKE"]}]})", "expected one start tile 'S', found 2"},
        {"too few keys", R"({"version": 1, "rooms": [{"rows": ["S.KK.E"]}]})",
         "expected at least 3 key tiles 'K', found 2"},
        {"no exit", R"({"version": 1, "rooms": [{"rows": ["S.KKK."]}]})", "expected at least one exit tile 'E'"},
        {"spawn without a way out", R"({"version": 1, "rooms": [{"rows": ["S*KKKE"]}]})",
         "needs a tile 'o' for the killer"},
        {"unknown key", R"({"version": 1, "colour": "#FFFFFF", "rooms": [{"rows": ["SKKKE"]}]})", "colour"},
        {"bad colour", R"({"version": 1, "color": 5, "rooms": [{"rows": ["SKKKE"]}]})", R"(key "color")"},
        {"truncated", R"({"version": 1, "rooms": [)", "test.maze.json: invalid JSON"},
    };
    for (const LayoutErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(Parse(c.text, &error), nullptr);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(ZuvMazeLayoutTest, TheShippedMazesLoad) {
    for (const char* name : {"Maze1", "Maze2", "Maze3", "TitleMaze"}) {
        SCOPED_TRACE(name);
        std::string error;
        auto layout = LoadZuvMazeLayout(name, error);
        // Has to be an assertion that ends the test, since the next line reads through the
        // pointer.
        ASSERT_NE(layout, nullptr) << error;
        EXPECT_FALSE(layout->rooms.empty());
    }
}

TEST(ZuvMazeLayoutTest, AMissingMazeNamesItsFile) {
    std::string error;
    EXPECT_EQ(LoadZuvMazeLayout("NoSuchMaze", error), nullptr);
    EXPECT_NE(error.find("mazes/NoSuchMaze.maze.json"), std::string::npos) << error;
    // A name that climbs out of the folder is refused as a name, with a different message from
    // that of a missing maze.
    EXPECT_EQ(LoadZuvMazeLayout("../secrets", error), nullptr);
    EXPECT_NE(error.find("not a valid resource name"), std::string::npos) << error;
}

} // namespace
