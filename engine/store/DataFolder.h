#pragma once

#include <string>

namespace nh {

// Where the game keeps its files. In order of precedence: the folder given on the command line
// (--data-dir), the environment variable NIGHTHOUSE_DATA_DIR, $XDG_DATA_HOME/nighthouse, then
// ~/.local/share/nighthouse. The folder is not created here; writing a file creates it.
class DataFolder {
public:
    static std::string Path();
    // From the command line. A relative path is made absolute now, so a later change of the working
    // folder does not move the saves. An empty path forgets the override.
    static void Set(std::string path);
    static void Reset() { Set({}); }
    static bool HasOverride();

    // Where files the game makes for itself and can make again (navigation caches, generated data) go:
    // $XDG_CACHE_HOME/nighthouse, else ~/.cache/nighthouse. A data folder chosen by --data-dir or
    // NIGHTHOUSE_DATA_DIR keeps its own cache inside it ("cache"), so such a run writes nowhere else.
    static std::string CachePath();
};

} // namespace nh
