/*
 * Checks which folder DataFolder picks for saved data and for cached files. Each table row puts
 * the environment in place through ScopedEnv, hands the flag to DataFolder::Set and compares the
 * resulting path. The choice outlives the call, so the tests end with Reset to keep it from
 * reaching the next one.
 */
#include "engine/store/DataFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace nh {
namespace {

// Sets or clears an environment variable for the length of a test, then puts it back.
class ScopedEnv {
public:
    // nullopt removes the variable, while an empty string leaves it set but empty; the tables need
    // both. The name is kept as a pointer, so it must outlive the object, as a literal does.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // Copied into a string before the change, because setenv and unsetenv may invalidate the
        // pointer from getenv.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DataFolder, TheFlagBeatsTheEnvironmentWhichBeatsTheUserDataFolder) {
    struct Case {
        const char* what;
        std::optional<std::string> flag, dataDir, xdg, home;
        std::string expected;
    };
    const Case cases[] = {
        {"flag first", "/flag", "/env", "/xdg", "/home/u", "/flag"},
        {"then the variable", std::nullopt, "/env", "/xdg", "/home/u", "/env"},
        {"an empty variable is ignored", std::nullopt, "", "/xdg", "/home/u", "/xdg/nighthouse"},
        {"then XDG_DATA_HOME", std::nullopt, std::nullopt, "/xdg", "/home/u", "/xdg/nighthouse"},
        {"a relative XDG_DATA_HOME is ignored", std::nullopt, std::nullopt, "rel", "/home/u",
         "/home/u/.local/share/nighthouse"},
        {"then the home folder", std::nullopt, std::nullopt, std::nullopt, "/home/u",
         "/home/u/.local/share/nighthouse"},
    };
    for (const auto& c : cases) {
        // The guards last for one row, so each row starts from the real environment again.
        ScopedEnv dataDir("NIGHTHOUSE_DATA_DIR", c.dataDir);
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        // A row without a flag passes an empty string, which must count as no choice and let the
        // variables decide.
        DataFolder::Set(c.flag.value_or(""));
        EXPECT_EQ(DataFolder::Path(), c.expected) << c.what;
    }
    DataFolder::Reset();
    EXPECT_FALSE(DataFolder::HasOverride());
}

TEST(DataFolder, MadeFilesGoToTheUserCacheFolderUnlessTheDataFolderWasChosen) {
    struct Case {
        const char* what;
        std::optional<std::string> flag, dataDir, xdgCache, home;
        std::string expected;
    };
    // A chosen folder gets its cache inside it, as /flag/cache; otherwise the cache variable or
    // the home folder gives a place apart from the saves.
    const Case cases[] = {
        {"a chosen folder keeps its cache", "/flag", std::nullopt, "/xdg", "/home/u", "/flag/cache"},
        {"so does one chosen by the variable", std::nullopt, "/env", "/xdg", "/home/u", "/env/cache"},
        {"else XDG_CACHE_HOME", std::nullopt, std::nullopt, "/xdg", "/home/u", "/xdg/nighthouse"},
        {"a relative XDG_CACHE_HOME is ignored", std::nullopt, std::nullopt, "rel", "/home/u",
         "/home/u/.cache/nighthouse"},
        {"then the home folder", std::nullopt, std::nullopt, std::nullopt, "/home/u", "/home/u/.cache/nighthouse"},
    };
    for (const auto& c : cases) {
        ScopedEnv dataDir("NIGHTHOUSE_DATA_DIR", c.dataDir);
        ScopedEnv xdg("XDG_CACHE_HOME", c.xdgCache);
        ScopedEnv home("HOME", c.home);
        DataFolder::Set(c.flag.value_or(""));
        EXPECT_EQ(DataFolder::CachePath(), c.expected) << c.what;
    }
    DataFolder::Reset();
}

TEST(DataFolder, ARelativeFlagIsFixedAgainstTheFolderAtStartUp) {
    DataFolder::Set("saves");
    // The path comes back absolute, joined to the current folder.
    EXPECT_EQ(DataFolder::Path(), (std::filesystem::current_path() / "saves").string());
    DataFolder::Reset();
}

} // namespace
} // namespace nh
