/*
 * Chooses the data and cache folders afresh on each call, from an override, the environment and
 * the user's home folder, in that order. Only the override is stored, so a changed environment
 * variable takes effect at the next call.
 */
#include "engine/store/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/base/Log.h"

namespace nh {

namespace {

// Made on first use, so it also works when called while other static objects are being set up.
std::string& Override() {
    static std::string path;
    return path;
}

std::string EnvOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeFolder() {
    if (std::string home = EnvOrEmpty("HOME"); !home.empty()) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no fixed limit, hence the size to fall back on.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is reported as success with `found` null, so both are checked. The
    // folder's text lies in `buffer` and is copied into the returned string before that goes away.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

} // namespace

std::string DataFolder::Path() {
    if (!Override().empty()) return Override();
    if (std::string env = EnvOrEmpty("NIGHTHOUSE_DATA_DIR"); !env.empty()) return env;
    // The base directory spec says a relative XDG_DATA_HOME is invalid and must be ignored.
    if (std::string xdg = EnvOrEmpty("XDG_DATA_HOME"); !xdg.empty() && std::filesystem::path(xdg).is_absolute())
        return (std::filesystem::path(xdg) / "nighthouse").string();
    if (std::string home = HomeFolder(); !home.empty())
        return (std::filesystem::path(home) / ".local" / "share" / "nighthouse").string();
    static bool warned = false;
    if (!warned) {
        warned = true;
        Log::Warning("No home folder is known; game data goes to ./nighthouse");
    }
    return "nighthouse";
}

void DataFolder::Set(std::string path) {
    if (!path.empty()) {
        std::error_code error;
        // Started in /games, "saves" becomes /games/saves. If this fails the path is kept as
        // given.
        auto absolute = std::filesystem::absolute(path, error);
        if (!error) path = absolute.lexically_normal().string();
    }
    Override() = std::move(path);
}

bool DataFolder::HasOverride() { return !Override().empty(); }

std::string DataFolder::CachePath() {
    if (HasOverride() || !EnvOrEmpty("NIGHTHOUSE_DATA_DIR").empty())
        return (std::filesystem::path(Path()) / "cache").string();
    if (std::string xdg = EnvOrEmpty("XDG_CACHE_HOME"); !xdg.empty() && std::filesystem::path(xdg).is_absolute())
        return (std::filesystem::path(xdg) / "nighthouse").string();
    if (std::string home = HomeFolder(); !home.empty())
        return (std::filesystem::path(home) / ".cache" / "nighthouse").string();
    // With no home folder the cache goes inside whatever folder Path() settles on.
    return (std::filesystem::path(Path()) / "cache").string();
}

} // namespace nh
