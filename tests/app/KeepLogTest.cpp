/*
 * Checks the --keep-log option twice: as parsed from the command line, and by its effect on a
 * whole headless run. The run is played once without the option and once with it, and the log's
 * final state must equal the option.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "app/App.h"
#include "app/AppOptions.h"
#include "core/platform/PlatformSceneController.h"
#include "core/platform/PlatformStartUp.h"
#include "core/save/SaveFile.h"
#include "engine/base/Log.h"
#include "engine/base/StaticResets.h"
#include "engine/store/DataFolder.h"

namespace nh {
namespace {

namespace fs = std::filesystem;

TEST(KeepLogOption, IsAFlagWithoutAValue) {
    std::vector<std::string_view> args{"--keep-log"};
    EXPECT_TRUE(ParseAppOptions(args).options.keepLog);
    EXPECT_FALSE(ParseAppOptions({}).options.keepLog);
    // Any value is refused, even one that reads like agreement, and the message names the option
    // without the value.
    std::vector<std::string_view> withValue{"--keep-log=yes"};
    EXPECT_EQ(ParseAppOptions(withValue).error, "option --keep-log takes no value");
}

// A run long enough to reach the house, whose platform controller switches the log off.
class KeepLogRun : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("nh-keeplog-" + std::to_string(::getpid()));
        fs::remove_all(root);
        options.headless = true;
        options.frames = 40;
        options.dataDir = (root / "data").string();
    }
    void TearDown() override {
        // The run leaves the log switch and other statics changed; they are put back here so that
        // the second parameter, and other tests in the process, start fresh.
        StaticResets::ResetAll();
        DataFolder::Reset();
        fs::remove_all(root);
    }

    fs::path root;
    AppOptions options;
    LogCapture log;
};

TEST_P(KeepLogRun, TheHouseSwitchesTheLogOffUnlessTheDeveloperSwitchKeepsIt) {
    options.keepLog = GetParam();
    EXPECT_EQ(RunApp(options), ExitOk);
    EXPECT_TRUE(log.Contains("Load: Title"));
    EXPECT_TRUE(log.Contains("New game on Medium")) << "headless, the title goes on into the house";
    // With false the house has switched the log off by the end of the run; with true it is still
    // on.
    EXPECT_EQ(Log::Enabled(), GetParam());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// Bool() supplies false and true, so both sides of the switch are played.
INSTANTIATE_TEST_SUITE_P(WithAndWithout, KeepLogRun, ::testing::Bool());

} // namespace
} // namespace nh
