// The shipped data against the game's registrations: every component type and graph task the game's folders
// register is named by some scene, template, graph or animator in assets/, so playing the house runs it. A
// type that no data names is built and tested but never played; this test names it. The few that stay out of
// the house say why below.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "engine/graph/TaskRegistry.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/app/SourceRegistrations.h"

namespace {

namespace fs = std::filesystem;

// Registered types and tasks that no data names, each with the reason. Keep it short: a type belongs here only
// when nothing in the house could or should place it yet.
const std::map<std::string, std::string>& Unplaced() {
    static const std::map<std::string, std::string> list = {
        // Console and store services: absent in this build, their managers and tasks do nothing.
        {"SonySetup", "console start-up: destroys its own object, nothing to play"},
        {"PS5Manager", "console service manager: no behaviour in this build"},
        {"GamePadPS5", "console pad: never connected in this build"},
        {"GamecoreManager", "console service manager: no behaviour in this build"},
        {"UDSManager", "console activity manager: no behaviour in this build"},
        {"XboxStartUpDelay", "console start-up delay: no behaviour in this build"},
        {"PS5ActivityStart", "console activity task: ends at once, the activities service is absent"},
        {"PS5ActivityUnlock", "console activity task: ends at once, the activities service is absent"},
        {"PS5ActivityEnd", "console activity task: ends at once, the activities service is absent"},
        {"PS5ActivityAbandoned", "console activity task: ends at once, the activities service is absent"},
        // Developer tools that the shipped game does not use.
        {"ConsoleDevTest", "a developer's marker: hides itself whenever performance mode is on, which every "
                           "gameplay scene turns on"},
        {"DisableDebugger", "a developer's check: logs when it is disabled"},
        {"ManualLanguageAssignTest", "a developer's check of the language controller at start"},
        {"RevolverFirstPerson", "a stand-alone view model for trying the firing motion; the revolver item is "
                                "what the house uses"},
        // Waiting for the parts they need.
        {"Config", "the static settings front: its start puts the look and input settings back to fixed "
                   "defaults, over the player's own; the settings screens that use it are not built yet"},
        {"SaveConfigSetting", "stores nothing by design (the settings menu writes \"Config\"); kept so graphs that "
                              "name it load, and it warns when run"},
        {"UpdateNewGameSelection", "the title menu's new-game button that an unlock flag gates; the title menu that "
                                   "shows it comes with the start-up scene's menus"},
        {"UIHighlightCheck", "marks the inventory ring's document-view and menu buttons, which come with the "
                             "documents viewer and the pause menu screens"},
        {"DamageDealtCheck", "the retreat when hurt; nothing raises the damage it listens for until the melee weapon"},
        {"LighterCheck", "needs the sight layer masks of the full hunt graph: left unset it would blind the killer"},
        {"MakeNoise", "the scare props that make noises on purpose (scene scripts still to come)"},
        {"UpdateWhenNearby",
         "ticks a graph while a 2D collider tagged \"Player\" stays in its 2D trigger: the house is "
         "3D and its player has no 2D collider"},
        {"AnimatorSetSpeed", "the victims' graphs, still to come"},
        {"NavMeshAgentMoveToAnimator", "the victims' graphs, still to come"},
        {"PickObjective", "names the killer's target among the player's party for its actions on captives, whose "
                          "graph states are still to come"},
        {"BabyVentHoleNav", "the third agent's vent crossing: that agent is not in this house (the killer crosses "
                            "the vent hole with its AgentLinkMover)"},
        {"CompareAudioClip", "tests which clip a sound source holds: the house's scripted moments play sources whose "
                             "clip never changes, so no graph has a clip to tell apart"},
        {"BabyGunDelay", "the third agent's wait before it reacts to the player's gun: that agent is not in this "
                         "house"},
        {"HealthPickupZuv", "built by ZuvMaze from the 'H' tiles of the arcade's mazes (assets/mazes)"},
        {"ScareSoundTriggerZuv", "built by ZuvMaze from the '?' tiles of the arcade's mazes (assets/mazes)"},
        {"RoomChangeZuv", "built by ZuvMaze from the '+' doorway tiles of the arcade's mazes (assets/mazes)"},
        {"EventTrigger2d", "built by ZuvMaze from the last arcade maze's 'X' way out (assets/mazes)"},
        {"PerformanceModeFog", "does nothing by design (the performance mode's fog comes from the settings); kept so "
                               "graphs that name it load"},
        {"DropCartChangeParent", "takes the killer's cart off the killer: the house has no cart"},
        {"ParkCartChangeParent", "parks the killer's cart on the lift: the house has no cart"},
        {"CheckIfMobile", "always true: the house's graphs have no branch for mobile devices"},
        {"MeshCheck", "tells which mesh an object draws: the house swaps no meshes at run time, so no graph has a "
                      "mesh to tell apart"},
        {"CheckStringIsEmpty", "the house's graphs hold no text that may be empty"},
        {"CarScript", "turns a vehicle towards where its navigation agent steers: the house has no vehicle, and its "
                      "agents are characters that turn themselves"},
        {"DeselectButton", "drops a clicked button's selection: every menu in the house is also driven by the pad, "
                           "whose focus it would drop"},
    };
    return list;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every `"type": "X"` (scene components, animator behaviours) and `"task": "X"` (graph tasks) in assets/.
std::set<std::string> NamedInAssets() {
    static const std::regex named(R"x("(?:type|task)"\s*:\s*"([^"]+)")x");
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator("assets")) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        const std::string text = ReadFile(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it) names.insert((*it)[1]);
    }
    return names;
}

// A base type is played through the types derived from it: it counts as placed when one of them is.
bool PlacedOrDerivedPlaced(const nh::TypeInfo& type, const std::set<std::string>& named) {
    if (named.count(type.name())) return true;
    for (const nh::TypeInfo* other : nh::TypeRegistry::All())
        for (const nh::TypeInfo* base = other->base(); base; base = base->base())
            if (base == &type && named.count(other->name())) return true;
    return false;
}

// One instance of a generic value task ("SaveInt" of "SaveBool", "SaveFloat"...) runs the same code as every
// other: the family counts as placed when one of its instances is.
bool SiblingInstancePlaced(const std::string& name, const std::set<std::string>& named) {
    static const char* const kinds[] = {"Bool", "Int", "Float", "String", "Vector2", "Vector3", "Quaternion", "Color"};
    for (const char* kind : kinds) {
        const std::string suffix = kind;
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string family = name.substr(0, name.size() - suffix.size());
        for (const char* other : kinds)
            if (named.count(family + other)) return true;
    }
    return false;
}

TEST(Placement, EveryGameComponentAndGraphTaskIsNamedByTheShippedData) {
    const nh::test::Registered sources = nh::test::ScanSources();
    ASSERT_FALSE(sources.gameComponents.empty()) << "no registration found: is the test run from the source root?";
    const std::set<std::string> named = NamedInAssets();

    std::set<std::string> missing;
    for (const std::string& name : sources.gameComponents) {
        const nh::TypeInfo* type = nh::TypeRegistry::Find(name);
        ASSERT_NE(type, nullptr) << name << " is registered in the sources but not in this program";
        if (!type->isComponent()) continue; // a record is a value inside a component
        if (!PlacedOrDerivedPlaced(*type, named) && !Unplaced().count(name)) missing.insert(name);
    }
    for (const std::string& name : sources.gameTasks)
        if (!named.count(name) && !SiblingInstancePlaced(name, named) && !Unplaced().count(name)) missing.insert(name);

    std::string list;
    for (const std::string& name : missing) list += "\n  " + name;
    EXPECT_TRUE(missing.empty()) << "registered but named by no file in assets/ (place each in the house, or add "
                                    "it to the exceptions with the reason):"
                                 << list;
}

TEST(Placement, NoExceptionNamesATypeTheDataPlaces) {
    const std::set<std::string> named = NamedInAssets();
    for (const auto& [name, reason] : Unplaced())
        EXPECT_FALSE(named.count(name)) << name << " is placed now: take it off the exceptions (" << reason << ")";
}

} // namespace
