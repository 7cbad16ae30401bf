// The shipped program against the sources: every type and graph task registered anywhere in the tree is in
// the program's registries, and data naming each of them loads there. This is what a forgotten link rule or
// a registration function nobody calls would break, and unit tests, which name their types directly, cannot
// notice.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "tests/app/SourceRegistrations.h"

namespace {

namespace fs = std::filesystem;
using nh::test::Registered;
using nh::test::ScanSources;

// The exit code stays -1 when the pipe cannot be opened or the command ends by a signal, so a
// comparison with 0 fails in both cases.
struct ProgramRun {
    int exitCode = -1;
    std::string output;
};

// Runs the program through the shell and collects stdout and stderr together. Both parameters are
// pasted into the command line as they are, so a caller must quote paths itself. The environment
// goes in front of the program as NAME='value' and holds for this one command.
ProgramRun RunProgram(const std::string& arguments, const std::string& environment = "") {
    const std::string command = environment + " '" NH_NIGHTHOUSE_PROGRAM "' " + arguments + " 2>&1";
    ProgramRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.output.append(buffer.data(), n);
    // Reading to the end of the output comes first: a program still writing to a full pipe could
    // not finish, and pclose waits for it to finish.
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The program's own list: "component X", "record X" or "task X", one a line.
std::set<std::string> ListedNames(const std::string& listing, std::set<std::string>* records = nullptr) {
    std::set<std::string> names;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        // The name is all that follows the first space: "record Foo" gives "Foo". A line without a
        // space is skipped.
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        names.insert(line.substr(space + 1));
        if (records && line.rfind("record ", 0) == 0) records->insert(line.substr(space + 1));
    }
    return names;
}

// Gives each test a scratch folder named after the test and the process id, so parallel runs do
// not share files.
class ShippedProgram : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("nh-registrations-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                "-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
};

TEST_F(ShippedProgram, ListsEveryTypeAndTaskTheSourcesRegister) {
    const Registered sources = ScanSources();
    // With nothing scanned, the loop below would check nothing and the test would pass.
    ASSERT_FALSE(sources.gameComponents.empty()) << "no registration found: is the test run from the source root?";
    const ProgramRun run = RunProgram("--list-types");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::set<std::string> listed = ListedNames(run.output);
    for (const std::string& name : sources.all) EXPECT_TRUE(listed.count(name)) << name << " is not in the program";
}

TEST_F(ShippedProgram, LoadsASceneNamingEveryGameComponentAndAGraphNamingEveryTask) {
    const Registered sources = ScanSources();
    std::set<std::string> records;
    const ProgramRun listing = RunProgram("--list-types");
    ASSERT_EQ(listing.exitCode, 0) << listing.output;
    ListedNames(listing.output, &records);

    const fs::path assets = root / "assets";
    // The source path is relative, so this too needs the source root as working directory. The
    // added scene and graph go into the copy, leaving the real assets untouched.
    fs::copy("assets", assets, fs::copy_options::recursive);
    nlohmann::json objects = nlohmann::json::array();
    for (const std::string& type : sources.gameComponents) {
        if (records.count(type)) continue; // a record is a value inside a component, not a component
        // A type "Foo" becomes {"id": "withFoo", "components": [{"type": "Foo"}]}. One object for
        // each type keeps the components from sharing an object.
        objects.push_back({{"id", "with" + type}, {"components", {{{"type", type}}}}});
    }
    // The unnamed stream closes at the end of this statement, so the scene is fully on disk before
    // the program starts.
    std::ofstream(assets / "scenes" / "EveryGameType.scene.json")
        << nlohmann::json{{"version", 1}, {"objects", objects}};

    const std::string environment = "NH_ASSETS='" + assets.string() + "'";
    const ProgramRun play = RunProgram(
        "--headless --frames 5 --scene EveryGameType --data-dir '" + (root / "data").string() + "'", environment);
    EXPECT_EQ(play.exitCode, 0) << play.output;
    EXPECT_EQ(play.output.find("unknown component type"), std::string::npos) << play.output;

    nlohmann::json actions = nlohmann::json::array();
    for (const std::string& task : sources.tasks) actions.push_back({{"task", task}});
    // A single state, also the start state, carries one action for each task, given by name alone
    // without parameters.
    const nlohmann::json graph = {{"version", 1},
                                  {"type", "StateMachine"},
                                  {"name", "EveryTask"},
                                  {"start", "All"},
                                  {"states", {{{"name", "All"}, {"actions", actions}}}}};
    const fs::path graphFile = assets / "graphs" / "EveryTask.json";
    std::ofstream(graphFile) << graph;
    const ProgramRun check = RunProgram("--check-graph '" + graphFile.string() + "'", environment);
    // Only an unknown name counts here. The exit code is not checked, so other complaints about
    // the bare tasks do not fail the test.
    EXPECT_EQ(check.output.find("unknown task"), std::string::npos) << check.output;
}

} // namespace
