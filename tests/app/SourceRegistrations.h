#pragma once

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace nh::test {

// What the sources register, read from the tree (tests run from the source root).
struct Registered {
    std::set<std::string> gameComponents; // NH_REGISTER names in the game's folders (records included)
    std::set<std::string> gameTasks;      // graph tasks registered in the game's folders
    std::set<std::string> all;            // every registered name, engine included
    std::set<std::string> tasks;          // every graph task, engine included
};

inline bool IsGameFolder(const std::string& top) {
    return top == "core" || top == "player" || top == "interactables" || top == "characters" || top == "world" ||
           top == "flow";
}

// NH_REGISTER(Type, "Name") and TaskRegistry::Action<...>("Name") or Condition, in every .cpp of the tree's code.
inline Registered ScanSources() {
    namespace fs = std::filesystem;
    static const std::regex typeRegistration(R"(NH_REGISTER\(\s*[A-Za-z_:][A-Za-z0-9_:<>]*\s*,\s*"([^"]+)\")");
    static const std::regex taskRegistration(R"(TaskRegistry::(?:Action|Condition)<.*?>\(\s*"([^"]+)\")");
    Registered found;
    for (const char* top : {"engine", "core", "player", "interactables", "characters", "world", "flow"}) {
        if (!fs::exists(top)) continue;
        const bool game = IsGameFolder(top);
        for (const auto& entry : fs::recursive_directory_iterator(top)) {
            if (entry.path().extension() != ".cpp") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string source = text.str();
            for (std::sregex_iterator it(source.begin(), source.end(), typeRegistration), end; it != end; ++it) {
                found.all.insert((*it)[1]);
                if (game) found.gameComponents.insert((*it)[1]);
            }
            for (std::sregex_iterator it(source.begin(), source.end(), taskRegistration), end; it != end; ++it) {
                found.all.insert((*it)[1]);
                found.tasks.insert((*it)[1]);
                if (game) found.gameTasks.insert((*it)[1]);
            }
        }
    }
    return found;
}

} // namespace nh::test
