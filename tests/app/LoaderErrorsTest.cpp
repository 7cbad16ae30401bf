/*
 * Feeds broken JSON to the engine's and the game's loaders and checks that each error names the
 * file, the key path and what was expected. Write puts a case's text under a temporary asset root,
 * and Load picks the loader for the case's kind and turns its own way of reporting into one
 * string, empty on success. The first test walks a table of single bad values; the second nests
 * arrays up to the depth limit and past it. Each file is removed after its case, so the next one
 * starts without it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "core/language/LanguageLoader.h"
#include "engine/anim/AnimatorController.h"
#include "engine/base/Log.h"
#include "engine/data/DataReader.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneFiles.h"
#include "engine/graph/Blackboard.h"
#include "engine/graph/GraphLoader.h"
#include "engine/input/InputConfig.h"
#include "engine/nav/NavigationSettings.h"
#include "engine/physics/PhysicsSettings.h"
#include "tests/support/WorldFixture.h"

// Every loader reads through the one data reader, so every kind of bad value (a missing key, a wrong
// type, a value out of range, an unknown name, a number beyond a double) reads the same way in every
// kind of file: "file: [object "x": ]key "path": what was expected", and never stops the program.
namespace nh::test {
namespace {

namespace fs = std::filesystem;

// Points the process-wide resource root at a temporary folder for the length of one test, so that
// loaders which take a bare name or no path find the test's files. The old root is saved in the
// initializer list, before it is replaced.
class LoaderErrors : public WorldFixture {
protected:
    LoaderErrors() : previousRoot_(Resources::Root()) {
        root_ = fs::temp_directory_path() / ("nh-loader-errors-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        Resources::SetRoot(root_.string());
        // The world finds scenes by name through its own source, which therefore needs the same
        // folder: "Bad" then means scenes/Bad.scene.json.
        world().SetSceneSource(std::make_shared<FileSceneSource>(root_.string()));
        // The build list cases name Start, so a valid scene of that name has to exist for their
        // errors to come from the value under test.
        Write("scenes/Start.scene.json", R"({"version": 1, "objects": []})");
    }
    ~LoaderErrors() override {
        Resources::SetRoot(previousRoot_);
        // The error_code form does not throw. A destructor is noexcept by default, so an exception
        // from the clean-up would end the program.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Creates the missing parent folders and replaces an earlier file of the same name. The stream
    // is a temporary that closes at the end of its statement, so the text is in the file before a
    // loader opens it.
    std::string Write(const std::string& relative, const std::string& text) {
        const fs::path path = root_ / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path.string();
    }

    // Loads the file `relative` of the given kind; returns the loader's error (empty when it loaded).
    std::string Load(const std::string& kind, const std::string& relative) {
        // Each branch returns an empty string when its loader succeeds. Most failures fall through
        // to the last line, which hands back the error the loader filled in; the graph, dialog and
        // blackboard branches have returns of their own.
        std::string error;
        const std::string path = (root_ / relative).string();
        if (kind == "scene" || kind == "template") {
            // A template is not loaded by itself: the scene UsesBad holds an object made from the
            // template Bad, so loading that scene reads it. The test must have written UsesBad
            // first.
            if (world().LoadSceneNow(kind == "scene" ? "Bad" : "UsesBad", LoadSceneMode::Single, &error)) return {};
        } else if (kind == "build list") {
            std::string start;
            if (LoadBuildList(world(), root_.string(), start, error)) return {};
        } else if (kind == "layers") {
            std::vector<std::string> names;
            if (LoadLayerNames(root_.string(), names, error)) return {};
        } else if (kind == "physics") {
            PhysicsSettings settings;
            if (PhysicsSettings::LoadFile(path, settings, error)) return {};
        } else if (kind == "navigation") {
            NavigationSettings settings;
            // Takes the path relative to the resource root, where the physics, graph and input
            // loaders get the full path. The expected text begins with the relative path, so both
            // forms match.
            if (NavigationSettings::Load(relative, settings, error)) return {};
        } else if (kind == "graph") {
            GraphLoadResult result = LoadGraphFile(path);
            // A graph load gives a list of errors instead of a flag. The first one stands for the
            // result, and an empty list means that the graph loaded.
            return result.errors.empty() ? std::string() : result.errors.front().ToString();
        } else if (kind == "animator") {
            if (AnimatorController::Load("Bad", error)) return {};
        } else if (kind == "input map") {
            InputConfig config;
            if (InputConfig::LoadFile(path, config, error)) return {};
        } else if (kind == "localization") {
            Tessoral::Tools::Language::LanguageControllerMainData data;
            if (Tessoral::Tools::Language::LanguageLoader::LoadMainData(data, error)) return {};
        } else if (kind == "dialog") {
            std::string text;
            // A file that cannot be read gives the reader's own error at once, since there is no
            // text to parse.
            if (!ReadDataFile(path, text, error)) return error;
            // The dialog parser reports through the log and not through an error string, so a
            // capture around the call collects its message and the first error line is returned.
            LogCapture log;
            if (Tessoral::Tools::Language::LanguageLoader::ParseDialogFile(text, relative)) return {};
            for (const LogLine& line : log.lines())
                if (line.level == LogLevel::Error) return line.text;
        } else if (kind == "blackboard") {
            std::string text;
            if (!ReadDataFile(path, text, error)) return error;
            Blackboard board;
            // The board sees only text, so the relative path is passed along for its messages to
            // name.
            if (board.Deserialize(text, &error, relative)) return {};
        } else {
            // ADD_FAILURE marks the test as failed but does not leave the function; the line after
            // the chain still returns a text.
            ADD_FAILURE() << "no loader for " << kind;
        }
        // An empty string means success to the callers, so a loader that fails silently has to be
        // given some text.
        return error.empty() ? "(failed without a message)" : error;
    }

    fs::path root_;
    std::string previousRoot_;
};

// One bad value: which loader to use, where the file goes, its text and the message it must give.
// The message may be only the beginning of the real one, as in the row that stops at "column",
// because the test searches for it inside the error.
struct Case {
    const char* kind;
    const char* file; // relative to the assets folder
    const char* text;
    const char* expected; // after "<file>: "
};

// 1e999 is larger than a double can hold, so it is refused while the text is parsed, with the path
// counted from the file's root. 1e40 is a valid double and gets as far as the field's own check,
// which names the object and the component. 1e10 and 5000000000 are whole numbers above
// 2147483647, the largest 32-bit signed integer, and so are out of range for their fields. The raw
// strings keep the quotes of the JSON and of the messages readable.
const Case Cases[] = {
    // Scenes and templates: the object and the component's field.
    {"scene", "scenes/Bad.scene.json", R"({"version": 1})", R"(key "objects": missing)"},
    {"scene", "scenes/Bad.scene.json", R"({"version": 1, "objects": [{"id": "a", "position": "up"}]})",
     R"(object "a": key "position": expected [x, y, z], got a string)"},
    {"scene", "scenes/Bad.scene.json", R"({"version": 1, "objects": [{"id": "a", "position": [0, 1e999, 0]}]})",
     R"(key "objects[0].position[1]": number out of range: 1e999 (line 1, column)"},
    {"scene", "scenes/Bad.scene.json",
     R"({"version": 1, "objects": [{"id": "a", "components": [{"type": "GraphOwner", "updateMode": 1e40}]}]})",
     R"(object "a": key "GraphOwner.updateMode": expected an enumerator name or an integer, got a number)"},
    {"scene", "scenes/Bad.scene.json",
     R"({"version": 1, "objects": [{"id": "a", "components": [{"type": "GraphOwner", "updateMode": "Often"}]}]})",
     R"(object "a": key "GraphOwner.updateMode": expected one of Normal, LateUpdate, FixedUpdate, Manual, got "Often")"},
    {"template", "templates/Bad.template.json", R"({"version": 1, "root": {"scale": [1, 1e999, 1]}})",
     R"(key "root.scale[1]": number out of range: 1e999)"},
    {"template", "templates/Bad.template.json",
     R"({"version": 1, "root": {"components": [{"type": "GraphOwner", "startOnEnable": 1}]}})",
     R"(object "root": key "GraphOwner.startOnEnable": expected true or false, got a number)"},
    // Build list and layers.
    {"build list", "build.json", R"({"version": 1})", R"(key "scenes": missing)"},
    {"build list", "build.json", R"({"version": 1e999, "scenes": ["Start"]})",
     R"(key "version": number out of range: 1e999)"},
    {"build list", "build.json", R"({"version": 1, "scenes": ["Start"], "startScene": "House"})",
     R"(key "startScene": expected one of the listed scenes, got "House")"},
    {"layers", "layers.json", R"({"version": 1, "layers": [1]})", R"(key "layers[0]": expected a name, got a number)"},
    {"layers", "layers.json", R"({"version": 1, "layers": ["Default", 1e999]})",
     R"(key "layers[1]": number out of range: 1e999)"},
    // Settings files.
    {"physics", "physics.json", R"({"solverIterations": "six"})",
     R"(key "solverIterations": expected an integer, got a string)"},
    {"physics", "physics.json", R"({"solverIterations": 300})",
     R"(key "solverIterations": out of range: 300 (1..255))"},
    {"physics", "physics.json", R"({"gravity": [0, -1e999, 0]})", R"(key "gravity[1]": number out of range: -1e999)"},
    {"physics", "physics.json", R"({"ignoreCollisions": [["Default", "Nope"]]})",
     R"(key "ignoreCollisions[0][0]": unknown layer "Default")"},
    {"navigation", "navigation.json", R"({"areas": [{"cost": 2}]})", R"(key "areas[0].name": missing)"},
    {"navigation", "navigation.json", R"({"agent": {"radius": "wide"}})",
     R"(key "agent.radius": expected a number, got a string)"},
    {"navigation", "navigation.json", R"({"agent": {"radius": 1e999}})",
     R"(key "agent.radius": number out of range: 1e999)"},
    {"navigation", "navigation.json", R"({"build": {"tileSize": 1000}})",
     R"(key "build.tileSize": out of range: 1000 (8..200))"},
    // Graphs: the node and the key.
    {"graph", "graphs/Bad.json",
     R"({"version": 1, "type": "StateMachine", "states": [{"name": "A", "actions": [{}]}]})",
     R"(node "A": key "actions[0].task": missing)"},
    {"graph", "graphs/Bad.json", R"({"version": 1, "type": "Tree", "root": {"node": "Wait", "seconds": "long"}})",
     R"(node "root": key "seconds": expected a number, got a string)"},
    {"graph", "graphs/Bad.json", R"({"version": 1, "type": "Tree", "root": {"node": "Wait", "seconds": 1e999}})",
     R"(key "root.seconds": number out of range: 1e999)"},
    {"graph", "graphs/Bad.json",
     R"({"version": 1, "type": "Tree", "root": {"node": "Wait"}, "variables": [{"name": "n", "type": "Int", "value": 1e10}]})",
     R"(key "variables[0].value": out of range: 10000000000)"},
    {"graph", "graphs/Bad.json",
     R"({"version": 1, "type": "Tree", "root": {"node": "Repeat", "mode": "Often", "child": {"node": "Wait"}}})",
     R"(node "root": key "mode": unknown mode 'Often')"},
    // Animator controllers.
    {"animator", "animators/Bad.json", R"({"parameters": []})", R"(key "layers": missing)"},
    {"animator", "animators/Bad.json", R"({"layers": [{"name": "Base", "states": [{"name": "Idle", "loop": "yes"}]}]})",
     R"(key "layers[0].states[0].loop": expected true or false, got a string)"},
    {"animator", "animators/Bad.json",
     R"({"layers": [{"name": "Base", "states": [{"name": "Idle", "length": 1e999}]}]})",
     R"(key "layers[0].states[0].length": number out of range: 1e999)"},
    {"animator", "animators/Bad.json",
     R"({"parameters": [{"name": "Speed", "type": "double"}], "layers": [{"name": "Base", "states": [{"name": "Idle"}]}]})",
     R"(key "parameters[0].type": unknown type "double")"},
    // Input maps.
    {"input map", "input/Bad.input.json", R"({"actions": [{"type": "Button"}]})", R"(key "actions[0].name": missing)"},
    {"input map", "input/Bad.input.json", R"({"mouseAxisScale": "fast"})",
     R"(key "mouseAxisScale": expected a number, got a string)"},
    {"input map", "input/Bad.input.json", R"({"joystickDeadZone": 1e999})",
     R"(key "joystickDeadZone": number out of range: 1e999)"},
    {"input map", "input/Bad.input.json",
     R"({"actions": [{"name": "Jump"}], "categories": [{"name": "Default"}], "maps": [{"category": "Default", "controller": "Wheel", "bindings": []}]})",
     R"(key "maps[0].controller": expected one of Keyboard, Mouse, Joystick, Custom, got "Wheel")"},
    // Localization.
    {"localization", "localization/main.json", R"({"translationList": [{"LanguageName": "English"}]})",
     R"(key "translationList[0].TranslationIdx": missing)"},
    {"localization", "localization/main.json",
     R"({"translationList": [{"LanguageName": "English", "TranslationIdx": "0"}]})",
     R"(key "translationList[0].TranslationIdx": expected an integer, got a string)"},
    {"localization", "localization/main.json",
     R"({"translationList": [{"LanguageName": "English", "TranslationIdx": 1e999}]})",
     R"(key "translationList[0].TranslationIdx": number out of range: 1e999)"},
    {"localization", "localization/main.json",
     R"({"translationList": [{"LanguageName": "English", "TranslationIdx": 5000000000}]})",
     R"(key "translationList[0].TranslationIdx": out of range: 5000000000)"},
    // A graph owner's blackboard as saves keep it.
    {"blackboard", "SaveFile1.txt", R"({"version":1,"variables":[{"name":"a","type":"Float","value":1e999}]})",
     R"(key "variables[0].value": number out of range: 1e999)"},
    {"blackboard", "SaveFile1.txt",
     R"({"version":1,"variables":[{"name":"a","type":"Enum","typeName":"UpdateMode","value":"Often"}]})",
     R"(key "variables[0].value": expected one of Normal, LateUpdate, FixedUpdate, Manual, got "Often")"},
};

TEST_F(LoaderErrors, EveryLoaderNamesTheFileAndTheKeyOfABadValue) {
    // Written once, outside the loop, because the template cases load through it and the clean-up
    // inside the loop removes only the case's own file.
    Write("scenes/UsesBad.scene.json", R"({"version": 1, "objects": [{"id": "b", "template": "Bad"}]})");
    for (const Case& c : Cases) {
        SCOPED_TRACE(std::string(c.kind) + ": " + c.text);
        const std::string path = Write(c.file, c.text);
        const std::string error = Load(c.kind, c.file);
        // Searched for, not compared whole: a loader given the full path puts the temporary folder
        // in front of the relative one.
        EXPECT_NE(error.find(std::string(c.file) + ": " + c.expected), std::string::npos) << error;
        // The JSON library puts this text into the messages of its own exceptions. Its absence
        // shows that the reader reported the error in its own words.
        EXPECT_EQ(error.find("json.exception"), std::string::npos) << error;
        // A bad file left behind could be read by a later case and give an error that belongs to
        // this one.
        fs::remove(path);
    }
}

// Every loader takes JSON nested to the shared depth limit and refuses it past the limit with the
// file and the key path, before anything walks the tree. `@` marks where the nesting goes.
TEST_F(LoaderErrors, EveryLoaderReadsNestingToTheDepthLimitAndNamesTheKeyPastIt) {
    struct DeepCase {
        const char* kind;
        const char* file;
        const char* text;
        const char* keyPath; // where the nesting starts
    };
    // Includes the dialog loader, which the table of bad values leaves out. The key path is that
    // of the value at the mark: "scenes[1]" in the build list, because "Start" takes index 0.
    const DeepCase cases[] = {
        {"scene", "scenes/Bad.scene.json", R"({"version": 1, "objects": [{"id": "a", "tag": @}]})", "objects[0].tag"},
        {"template", "templates/Bad.template.json", R"({"version": 1, "root": {"tag": @}})", "root.tag"},
        {"build list", "build.json", R"({"version": 1, "scenes": ["Start", @]})", "scenes[1]"},
        {"layers", "layers.json", R"({"version": 1, "layers": @})", "layers"},
        {"physics", "physics.json", R"({"gravity": @})", "gravity"},
        {"navigation", "navigation.json", R"({"agent": {"radius": @}})", "agent.radius"},
        {"graph", "graphs/Bad.json", R"({"version": 1, "type": "Tree", "root": {"node": "Wait", "seconds": @}})",
         "root.seconds"},
        {"animator", "animators/Bad.json", R"({"layers": @})", "layers"},
        {"input map", "input/Bad.input.json", R"({"actions": @})", "actions"},
        {"localization", "localization/main.json", R"({"translationList": @})", "translationList"},
        {"dialog", "localization/dialogs/Bad.json", R"({"FileName": "Bad", "dialogList": {"entries": @}})",
         "dialogList.entries"},
        {"blackboard", "SaveFile1.txt", R"({"version":1,"variables":[{"name":"a","type":"Float","value":@}]})",
         "variables[0].value"},
    };
    Write("scenes/UsesBad.scene.json", R"({"version": 1, "objects": [{"id": "b", "template": "Bad"}]})");
    for (const DeepCase& c : cases) {
        const std::string text = c.text;
        const size_t at = text.find('@');
        // Counts the objects and arrays still open at the mark: opening brackets before it minus
        // closing ones. For the scene text these are an object, the objects array and the object
        // in it, so 3. Counting plain characters works because no string in these texts contains a
        // bracket.
        const int around = int(std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '{') +
                               std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '[') -
                               std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '}') -
                               std::count(text.begin(), text.begin() + std::ptrdiff_t(at), ']'));
        // The nesting adds to the levels already around it, so the limit is reached by the sum.
        // With 3 around and a limit of 1024, the arrays nest 1021 deep (just allowed), 1022 deep
        // (one too many) and 100000 deep, where code that walked the tree by recursion could run
        // out of stack.
        for (const int levels : {MaxDataDepth - around, MaxDataDepth - around + 1, 100000}) {
            SCOPED_TRACE(std::string(c.kind) + ", " + std::to_string(around + levels) + " levels");
            // All the opening brackets and then as many closing ones: for 2 levels this is "[[]]",
            // each array being the only element of the one outside it.
            const std::string nested = std::string(size_t(levels), '[') + std::string(size_t(levels), ']');
            // The second part starts one past the mark, so the "@" itself is not written and the
            // text stays valid JSON.
            const std::string path = Write(c.file, text.substr(0, at) + nested + text.substr(at + 1));
            const std::string error = Load(c.kind, c.file);
            if (around + levels <= MaxDataDepth) {
                // At the limit a load may still fail, since nested arrays are the wrong type for a
                // field such as a radius. Only the complaint about depth must be absent.
                EXPECT_EQ(error.find("nests deeper"), std::string::npos) << error;
            } else {
                // Each level is element 0 of the one outside it, so the path goes on from the key
                // as "[0][0]" and so on. This shows that the error points into the nesting and not
                // at the file as a whole.
                EXPECT_NE(error.find(std::string(c.file) + ": key \"" + c.keyPath + "[0][0]"), std::string::npos)
                    << error;
                // The path in the message ends in "...", so it is cut short and does not list an
                // index for each of more than a thousand levels.
                EXPECT_NE(error.find("...\": nests deeper than 1024 levels"), std::string::npos) << error;
            }
            // The three depths reuse one file name, and the next kind must not find this file.
            fs::remove(path);
        }
    }
}

} // namespace
} // namespace nh::test
