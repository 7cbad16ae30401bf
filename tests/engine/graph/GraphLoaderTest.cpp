/*
 * Loads graph files and text and checks what is reported for bad input and how well-formed graphs
 * behave once an owner runs them. The fixture makes a temporary folder, and Write puts files there
 * for CheckGraphFile, which returns the errors, or LoadGraphFile, which also returns a graph.
 * Running tests give a graph or file name to a GraphOwner, start it, then drive it with events,
 * blackboard values and steps. A last test, without the folder, feeds in very deep trees.
 */
#include "tests/engine/graph/GraphTestSupport.h"

#include <filesystem>
#include <fstream>

#include "engine/graph/TaskRegistry.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh::test {
namespace {

namespace fs = std::filesystem;

class GraphLoaderTest : public GraphFixture {
protected:
    GraphLoaderTest() {
        // The test's name is part of the path, so tests of this fixture do not write into one
        // another's folder.
        folder = fs::temp_directory_path() /
                 ("nh-graph-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    ~GraphLoaderTest() override { fs::remove_all(folder); }

    std::string Write(const std::string& name, const std::string& text) {
        // Binary mode keeps line ends as given. The stream is a temporary, closed at the end of
        // this statement, so the file is complete when its path is returned.
        std::ofstream(folder / name, std::ios::binary) << text;
        return (folder / name).string();
    }
    static std::vector<std::string> Texts(const std::vector<GraphError>& errors) {
        std::vector<std::string> out;
        for (const GraphError& e : errors) out.push_back(e.ToString());
        return out;
    }

    fs::path folder;
};

TEST_F(GraphLoaderTest, ErrorsNameTheFileTheNodeAndTheKey) {
    struct Case {
        const char* graph;
        // How the error names its place: a state or node name, a path for an unnamed tree node, or
        // empty for the graph as a whole.
        const char* node;
        // Usually a path within that object, as actions[0].params.secs inside Hunt; a duplicate
        // state name is located from the top instead, as states[1].name.
        const char* key;
        const char* message;
    };
    // Two tree cases show the naming: Spin has no name and is found as root.children[0], while the
    // Repeat is named Again and found by that. Text that breaks off has neither node nor key,
    // since it could not be read as JSON.
    const Case cases[] = {
        {R"({"version": 1, "type": "StateMachine", "states": [{"name": "Hunt", "actions": [{"task": "Fly"}]}]})",
         "Hunt", "actions[0].task", "unknown task 'Fly'"},
        {R"({"version": 1, "type": "StateMachine", "states": [{"name": "Hunt", "actions": [{"task": "Wait", "params": {"secs": 1}}]}]})",
         "Hunt", "actions[0].params.secs", "has no parameter 'secs'"},
        {R"({"version": 1, "type": "StateMachine", "states": [{"name": "Hunt", "actions": [{"task": "Wait", "params": {"seconds": "long"}}]}]})",
         "Hunt", "actions[0].params.seconds", "expected a number, got a string"},
        {R"({"version": 1, "type": "StateMachine", "states": [{"name": "Hunt", "transitions": [{"to": "Nowhere"}]}]})",
         "Hunt", "transitions[0].to", "no state named 'Nowhere'"},
        {R"({"version": 1, "type": "StateMachine", "states": [{"name": "Hunt", "transitions": [{"to": "Hunt", "condition": {"task": "Log"}}]}]})",
         "Hunt", "transitions[0].condition.task", "'Log' is an action, expected a condition"},
        {R"({"version": 1, "type": "StateMachine", "states": [{"name": "A"}, {"name": "A"}]})", "A", "states[1].name",
         "two states have this name"},
        {R"({"version": 1, "type": "StateMachine", "states": [{"name": "A", "type": "Dance"}]})", "A", "type",
         "unknown state type 'Dance'"},
        {R"({"version": 1, "type": "Tree", "root": {"node": "Sequence", "children": [{"node": "Spin"}]}})",
         "root.children[0]", "node", "unknown node type 'Spin'"},
        {R"({"version": 1, "type": "Tree", "root": {"node": "Repeat", "name": "Again", "mode": "Often", "child": {"node": "Wait"}}})",
         "Again", "mode", "unknown mode 'Often'"},
        {R"({"version": 1, "type": "StateMachine", "states": []})", "", "states", "at least one state"},
        {R"({"version": 2, "type": "Tree", "root": {"node": "Wait"}})", "", "version", "unsupported version 2"},
        {R"({"type": "Tree"})", "", "version", "missing"},
        {R"({"version": 1, "type": "Loop"})", "", "type", "unknown graph type 'Loop'"},
        {R"({"version": 1, "type": "Tree", "root": {"node": "Wait"}, "variables": [{"name": "x", "type": "Int", "value": 1.5}]})",
         "", "variables[0].value", "expected an integer, got a number"},
        {R"({"version": 1, "type": "Tree", "root": {"node": "Wait")", "", "", "invalid JSON at line 1"},
    };
    for (const Case& c : cases) {
        // The same file is rewritten for each case, and the first error is the one compared.
        const std::string path = Write("bad.json", c.graph);
        const std::vector<GraphError> errors = CheckGraphFile(path);
        ASSERT_FALSE(errors.empty()) << c.graph;
        const GraphError& e = errors.front();
        EXPECT_EQ(e.file, path);
        EXPECT_EQ(e.object, c.node) << c.graph;
        EXPECT_EQ(e.key, c.key) << c.graph;
        EXPECT_NE(e.message.find(c.message), std::string::npos) << e.ToString();
    }
}

TEST_F(GraphLoaderTest, CheckReportsEveryErrorOfAFile) {
    const std::string path = Write("many.json", R"({"version": 1, "type": "StateMachine", "states": [
        {"name": "A", "actions": [{"task": "Fly"}, {"task": "Wait", "params": {"seconds": true}}],
         "transitions": [{"to": "Z"}]}]})");
    // The lists are compared whole, so the order is fixed too: actions before transitions, as in
    // the file. Reading has to go on past Fly to reach the other two.
    EXPECT_EQ(Texts(CheckGraphFile(path)),
              (std::vector<std::string>{
                  path + R"(: node "A": key "actions[0].task": unknown task 'Fly')",
                  path + R"(: node "A": key "actions[1].params.seconds": expected a number, got a boolean)",
                  path + R"(: node "A": key "transitions[0].to": no state named 'Z')"}));
}

enum class LateMood { Calm, Cross };
// Has no behaviour of its own; it supplies a task with an enumeration parameter.
struct LateMoodTask : ActionTask {
    Param<LateMood> mood{LateMood::Calm};
};

TEST_F(GraphLoaderTest, AnEnumerationRegisteredAfterItsTaskIsStillReadByName) {
    // Declarations in two files run in either order at start-up: here the task comes first.
    TaskRegistry::Action<LateMoodTask>("LateMoodTask").Param("mood", &LateMoodTask::mood);
    // Comes after the task's registration, so the parameter could not look up its enumeration
    // then. It has to be found by the time Cross is read, which the last check confirms.
    RegisterEnum<LateMood>("LateMood", {{"Calm", LateMood::Calm}, {"Cross", LateMood::Cross}});
    GraphLoadResult loaded = LoadGraphText(R"({"version": 1, "type": "StateMachine", "states": [
        {"name": "A", "actions": [{"task": "LateMoodTask", "params": {"mood": "Cross"}}]}]})",
                                           "late.json");
    EXPECT_TRUE(loaded.errors.empty()) << (loaded.errors.empty() ? "" : loaded.errors[0].ToString());
    EXPECT_EQ(TaskRegistry::Find("LateMoodTask")->FindParam("mood")->type.typeName, "LateMood");
}

TEST_F(GraphLoaderTest, NestedFilesLoadAndAFileThatIncludesItselfIsAnError) {
    Write("inner.json", R"({"version": 1, "type": "StateMachine", "states": [{"name": "Deep"}]})");
    // The nested name is written without a folder: it is looked up beside the outer file.
    const std::string outer = Write("outer.json", R"({"version": 1, "type": "StateMachine", "states": [
        {"name": "Wrap", "type": "StateMachine", "file": "inner.json"}]})");
    GraphLoadResult ok = LoadGraphFile(outer);
    EXPECT_TRUE(ok.errors.empty());
    ASSERT_TRUE(ok.graph);

    // Names its own file, so following it without a check would not end.
    const std::string loop = Write("loop.json", R"({"version": 1, "type": "StateMachine", "states": [
        {"name": "Again", "type": "StateMachine", "file": "loop.json"}]})");
    const auto errors = CheckGraphFile(loop);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front().key, "file");
    EXPECT_NE(errors.front().message.find("includes itself"), std::string::npos);

    // A nested path that climbs out of the folder ends in an error on its file key.
    const std::string escape = Write("escape.json", R"({"version": 1, "type": "StateMachine", "states": [
        {"name": "Out", "type": "Tree", "file": "../../etc/passwd"}]})");
    EXPECT_EQ(CheckGraphFile(escape).front().key, "file");
}

TEST_F(GraphLoaderTest, MissingOrTruncatedFilesAreErrorsAndOwnersReportThem) {
    EXPECT_EQ(CheckGraphFile((folder / "absent.json").string()).front().message, "file not found");
    // A parent path and an absolute path both give errors here.
    EXPECT_FALSE(LoadGraphAsset("../secrets.json").errors.empty());
    EXPECT_FALSE(LoadGraphAsset("/etc/hosts").errors.empty());

    GameObject& go = Make("Door");
    // An owner loads its graph when it becomes active, so the file name has to be set while the
    // object is off.
    go.SetActive(false);
    GraphOwner& owner = go.AddComponent<GraphOwner>();
    owner.graphFile = "NoSuchGraph.json";
    go.SetActive(true);
    EXPECT_EQ(owner.status(), Status::Error);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "NoSuchGraph.json: file not found"));
    EXPECT_FALSE(owner.SendEvent("Open"));
}

TEST_F(GraphLoaderTest, ExamplePatrolAndChaseGraphRunsFromItsAsset) {
    EXPECT_TRUE(CheckGraphFile(GraphsRoot() + "/PatrolAndChase.json").empty());

    GameObject& go = Make("Killer");
    go.SetActive(false);
    GraphOwner& owner = go.AddComponent<GraphOwner>();
    owner.graphFile = "PatrolAndChase.json";
    go.SetActive(true);
    Blackboard& board = *owner.activeBlackboard();
    EXPECT_EQ(owner.currentStateName(), "Patrol");

    StepSeconds(2.1f);
    EXPECT_EQ(board.Get<int>("PatrolPoint"), 1);

    // One step is enough for a change of this variable to move the machine: true leads to Chase,
    // false to Search, and 4.2 s of Search lead back to Patrol.
    board.Set("CanSeePlayer", true);
    Step();
    EXPECT_EQ(owner.currentStateName(), "Chase");
    board.Set("CanSeePlayer", false);
    Step();
    EXPECT_EQ(owner.currentStateName(), "Search");
    StepSeconds(4.2f);
    EXPECT_EQ(owner.currentStateName(), "Patrol");

    // Takes effect inside the call, without a step, and Dead ends the graph with Failure.
    owner.SendEvent("Death");
    EXPECT_EQ(owner.currentStateName(), "Dead");
    EXPECT_EQ(owner.status(), Status::Failure);
}

TEST_F(GraphLoaderTest, SetActiveShowsAndHidesANamedDescendantOfTheAgent) {
    // The final false holds back the start: Hide runs as the first state and needs Panel to exist.
    // Show leaves out active, which then counts as true.
    GraphOwner& owner = MakeOwner(R"({"version": 1, "type": "StateMachine", "anyState": [
        {"to": "Show", "event": "On"}, {"to": "Hide", "event": "Off"}, {"to": "Missing", "event": "Bad"}],
        "states": [{"name": "Hide", "actions": [{"task": "SetActive", "params": {"child": "Panel", "active": false}}]},
                   {"name": "Show", "actions": [{"task": "SetActive", "params": {"child": "Panel"}}]},
                   {"name": "Missing", "actions": [{"task": "SetActive", "params": {"child": "Nope"}}]}]})",
                                  UpdateMode::Manual, false);
    // Puts Panel two levels down, so a search of direct children would miss it.
    GameObject& holder = Make("Holder", &owner.transform());
    GameObject& panel = Make("Panel", &holder.transform());
    owner.StartGraph();
    EXPECT_FALSE(panel.activeSelf());
    owner.SendEvent("On");
    EXPECT_TRUE(panel.activeSelf());
    owner.SendEvent("Off");
    EXPECT_FALSE(panel.activeSelf());
    owner.SendEvent("Bad");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no object named 'Nope' under the agent"));
}

TEST_F(GraphLoaderTest, AMenuGraphShowsItsPanelOnMenuOnAndHidesItOnMenuOff) {
    // The shape of a pause menu: a panel shown by one event, hidden by another, from any state.
    GraphLoadResult loaded = LoadGraphText(R"({"version": 1, "type": "StateMachine", "name": "Menu", "start": "Playing",
        "anyState": [{"to": "Paused", "event": "MenuOn"}, {"to": "Playing", "event": "MenuOff"}],
        "states": [{"name": "Playing", "actions": [{"task": "SetActive", "params": {"child": "PausedPanel", "active": false}}]},
                   {"name": "Paused", "actions": [{"task": "SetActive", "params": {"child": "PausedPanel", "active": true}}]}]})",
                                           "Menu.json");
    ASSERT_TRUE(loaded.errors.empty()) << loaded.errors.front().ToString();
    GameObject& menu = Make("PauseMenu");
    // Switched off during set-up so that adding the owner starts nothing before its graph and
    // modes are set.
    menu.SetActive(false);
    GraphOwner& owner = menu.AddComponent<GraphOwner>();
    // Ownership of the graph passes to the owner here, so loaded.graph is not to be used
    // afterwards.
    owner.SetGraph(std::move(loaded.graph));
    owner.startOnEnable = false;
    owner.updateMode = UpdateMode::Manual;
    GameObject& panel = Make("PausedPanel", &menu.transform());
    menu.SetActive(true);
    owner.StartGraph();
    EXPECT_FALSE(panel.activeSelf());
    owner.SendEvent("MenuOn");
    EXPECT_TRUE(panel.activeSelf());
    owner.SendEvent("MenuOff");
    owner.SendEvent("MenuOff"); // the mode machine sends it twice
    // Being sent to Playing again has to leave the panel hidden: the action sets a state and does
    // not toggle it.
    EXPECT_FALSE(panel.activeSelf());
    owner.SendEvent("MenuOn");
    EXPECT_TRUE(panel.activeSelf());
}

} // namespace
} // namespace nh::test

namespace nh::test {
namespace {

// Past the tree's own limit the loader says so; thousands deep the document is past the limit every
// data file shares and is refused before it is read as a tree.
TEST(GraphLoaderDepth, ATreeNestedThousandsDeepIsAnErrorNotACrash) {
    // 300 inverters and the Wait make 301 nested nodes, over the limit of 256. With 5000 the text
    // looked for is the start of a long key path, which shows where reading gave up.
    for (const auto& [inverters, expected] :
         {std::pair<int, const char*>{300, "nests more than 256 nodes deep"}, {5000, "key \"root.child.child.child"}}) {
        SCOPED_TRACE(inverters);
        std::string root = R"({"node": "Wait", "params": {"seconds": 1}})";
        // Wraps from the inside out: the Wait stays at the centre and each pass adds one parent.
        for (int i = 0; i < inverters; ++i) root = R"({"node": "Inverter", "child": )" + root + "}";
        const GraphLoadResult result =
            LoadGraphText(R"({"version": 1, "type": "Tree", "root": )" + root + "}", "deep.json");
        EXPECT_EQ(result.graph, nullptr);
        ASSERT_FALSE(result.errors.empty());
        EXPECT_NE(result.errors.front().ToString().find(expected), std::string::npos)
            << result.errors.front().ToString();
    }
}

} // namespace
} // namespace nh::test
