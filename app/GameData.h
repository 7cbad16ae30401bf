#pragma once

#include <filesystem>
#include <string>

namespace nh {

class World;

// The app's one seam to the authored data: the build list and the scene files.
struct GameData {
    // The first of: the data installed beside this program (PREFIX/share/nighthouse for PREFIX/bin/nighthouse,
    // found from the program's own location, so an installed tree may be moved), NH_ASSETS when set, the
    // assets folder of the source tree this program was built from.
    static std::filesystem::path AssetsRoot();
    // The installed data beside the program at `program`, or empty when there is none.
    static std::filesystem::path InstalledDataBeside(const std::filesystem::path& program);

    // Gives `world` its build list and scene source from `assetsRoot`. On success `startScene` is the
    // scene to start in (empty while there is nothing to load). False with `error` naming the file and
    // key when the data cannot be read.
    static bool Connect(World& world, const std::filesystem::path& assetsRoot, std::string& startScene,
                        std::string& error);
};

} // namespace nh
