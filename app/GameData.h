#pragma once

#include <filesystem>
#include <string>

namespace nh {

class World;

// The app's one seam to the authored data: the build list and the scene files.
struct GameData {
    // NH_ASSETS when set, else the assets folder of the source tree this program was built from.
    static std::filesystem::path AssetsRoot();

    // Gives `world` its build list and scene source from `assetsRoot`. On success `startScene` is the
    // scene to start in (empty while there is nothing to load). False with `error` naming the file and
    // key when the data cannot be read.
    static bool Connect(World& world, const std::filesystem::path& assetsRoot, std::string& startScene,
                        std::string& error);
};

} // namespace nh
