/*
 * Covers reading navigation settings from JSON, first from parsed text and then from a file found
 * by the navigation system. Reading reports failure through its result and an error string that
 * names the file and the offending key, and leaves the areas it was given as they were. The
 * system, by contrast, logs the error and carries on with the defaults. The file tests point the
 * global resource root at a temporary folder and create a new World after each write, so that the
 * settings are read afresh.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/nav/NavigationSettings.h"

namespace nh::test {

TEST(NavigationSettingsTest, ReadsAreasAndAgentFromData) {
    NavigationSettings s;
    std::string error;
    const auto json = nlohmann::json::parse(R"({
        "areas": [{"name": "Walkable"}, {"name": "Not Walkable"}, {"name": "Jump", "cost": 2},
                  {"name": "Crawl", "cost": 3}, {"name": "Crouch"}],
        "agent": {"radius": 0.26, "height": 1.7, "maxClimb": 0.3, "maxSlope": 40},
        "build": {"cellSize": 0.15, "tileSize": 32, "maxNodes": 1024, "cacheFolder": "/tmp/x"}
    })");
    ASSERT_TRUE(NavigationSettings::FromJson(json, "navigation.json", s, error)) << error;
    // An area's index is its place in the list.
    EXPECT_EQ(s.AreaIndex("Crawl"), 3);
    EXPECT_EQ(s.areas[3].cost, 3);
    // "Walkable" gives no cost in the data, so it gets 1.
    EXPECT_EQ(s.areas[0].cost, 1);
    EXPECT_EQ(s.notWalkableArea(), 1);
    EXPECT_FLOAT_EQ(s.agent.height, 1.7f);
    EXPECT_EQ(s.build.tileSize, 32);
    EXPECT_EQ(s.build.cacheFolder, "/tmp/x");
}

TEST(NavigationSettingsTest, BadDataNamesTheFileAndKeyAndChangesNothing) {
    struct Case {
        const char* json;
        const char* key;
    };
    // Every second entry must appear in the error text. List entries are named by index, and of
    // two equal names the later one is blamed, hence areas[1].name.
    const Case cases[] = {
        {R"([])", "navigation.json: expected an object"},
        {R"({"areas": {}})", "areas"},
        {R"({"areas": []})", "areas"},
        {R"({"areas": [{"cost": 1}]})", "areas[0].name"},
        {R"({"areas": [{"name": "A"}, {"name": "A"}]})", "areas[1].name"},
        {R"({"areas": [{"name": "A", "cost": 0.5}]})", "areas[0].cost"},
        {R"({"areas": [{"name": "A", "cost": "high"}]})", "areas[0].cost"},
        {R"({"agent": {"radius": -1}})", "agent.radius"},
        {R"({"agent": 3})", "agent"},
        {R"({"build": {"tileSize": 1.5}})", "build.tileSize"},
        {R"({"build": {"maxNodes": 0}})", "build.maxNodes"},
        {R"({"build": {"cacheFolder": 7}})", "build.cacheFolder"},
    };
    for (const Case& c : cases) {
        // The defaults hold five areas and no case lists more than two, so a failed read that had
        // already stored its areas would change the count.
        NavigationSettings s = NavigationSettings::Defaults();
        std::string error;
        EXPECT_FALSE(NavigationSettings::FromJson(nlohmann::json::parse(c.json), "navigation.json", s, error))
            << c.json;
        EXPECT_NE(error.find("navigation.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.key), std::string::npos) << error;
        EXPECT_EQ(s.areas.size(), 5u);
    }
    NavigationSettings s;
    std::string error;
    EXPECT_FALSE(NavigationSettings::Load("no-such-navigation.json", s, error));
    EXPECT_NE(error.find("no-such-navigation.json"), std::string::npos);
}

} // namespace nh::test

#include <filesystem>
#include <fstream>

#include "engine/data/Resources.h"
#include "engine/nav/NavigationSystem.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {

class NavigationSettingsFileTest : public WorldFixture {
protected:
    // The old root is saved before the body replaces it. The process id in the folder name keeps
    // test processes running side by side out of each other's files.
    NavigationSettingsFileTest() : previous_(Resources::Root()) {
        folder_ = std::filesystem::temp_directory_path() / ("nh-nav-settings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        Resources::SetRoot(folder_.string());
    }
    ~NavigationSettingsFileTest() override {
        // The root is global, so it is put back for later tests before the folder goes away.
        // Passing an error code keeps remove_all from throwing out of the destructor.
        Resources::SetRoot(previous_);
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    // The stream is a temporary that closes at the end of the statement, so the text is written
    // out before a World reads it.
    void Write(const std::string& text) { std::ofstream(folder_ / "navigation.json") << text; }

    std::filesystem::path folder_;
    std::string previous_;
};

TEST_F(NavigationSettingsFileTest, TheSystemReadsTheFileAndFallsBackToDefaultsWhenItIsBad) {
    Write(R"({"areas": [{"name": "Walkable"}, {"name": "Mud", "cost": 4}]})");
    {
        World other;
        EXPECT_EQ(NavigationSystem::Of(other).settings().AreaIndex("Mud"), 1);
    }
    Write(R"({"agent": {"height": "tall"}})");
    World bad;
    // The file doesn't mention "Crawl", so finding it at index 3 shows that the defaults are in
    // use.
    EXPECT_EQ(NavigationSystem::Of(bad).settings().AreaIndex("Crawl"), 3);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "navigation.json: key \"agent.height\""));
}

} // namespace nh::test
