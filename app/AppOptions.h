#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nh {

// What the command line asked for. Unset limits mean "the mode's default".
struct AppOptions {
    bool headless = false;
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    std::string scene;   // empty: the start-up scene of the build list
    std::string dataDir; // empty: the usual data folder
    std::optional<uint32_t> seed;
    std::string checkGraph;            // non-empty: only check this graph file and report its errors
    std::string screenshot;            // non-empty: write the last frame played to this PNG file (needs a window)
    std::string record;                // non-empty: write every frame's input to this file, for --replay
    std::string replay;                // non-empty: play this recorded input instead of the devices'
    bool keepLog = false;              // keep the engine log on in gameplay scenes (developers)
    bool listTypes = false;            // only print every type and graph task that data can name
    bool newGame = false;              // skip the title menu: the start-up goes on into a new game
    std::vector<std::string> settings; // "key=value" pairs written into the settings file before play
    bool help = false;
};

struct AppOptionsResult {
    AppOptions options;
    std::string error; // empty when the command line was understood
};

// Parses the arguments after the program name. Accepts "--name value" and "--name=value"; a later
// occurrence of an option replaces an earlier one, except --set, which adds up.
AppOptionsResult ParseAppOptions(std::span<const std::string_view> args);

std::string AppUsage();

} // namespace nh
