/*
 * Checks how command-line arguments become an AppOptions and which messages refuse them, then runs
 * the graph check through RunApp. A parse result carries both the options and an error text; an
 * empty error means success. Refusals are mostly matched by a part of the message, which leaves
 * the rest of its wording free.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/App.h"
#include "app/AppOptions.h"

namespace nh {
namespace {

AppOptionsResult Parse(std::vector<std::string_view> args) { return ParseAppOptions(args); }

TEST(AppOptions, NoArgumentsLeaveEveryDefault) {
    const AppOptionsResult r = Parse({});
    EXPECT_EQ(r.error, "");
    EXPECT_FALSE(r.options.headless);
    EXPECT_FALSE(r.options.frames);
    EXPECT_FALSE(r.options.seconds);
    EXPECT_FALSE(r.options.seed);
    EXPECT_EQ(r.options.scene, "");
    EXPECT_EQ(r.options.dataDir, "");
    EXPECT_FALSE(r.options.help);
    EXPECT_FALSE(r.options.newGame);
}

// Both spellings must give the same options. The seed is 2^32 - 1, the largest 32-bit value; one
// more, 4294967296, is among the refused values further down.
TEST(AppOptions, EveryOptionIsReadWithSeparateOrJoinedValues) {
    for (const auto& args : std::vector<std::vector<std::string_view>>{
             {"--headless", "--frames", "12", "--seconds", "2.5", "--scene", "House", "--data-dir", "/tmp/d", "--seed",
              "4294967295", "--new-game"},
             {"--headless", "--frames=12", "--seconds=2.5", "--scene=House", "--data-dir=/tmp/d", "--seed=4294967295",
              "--new-game"}}) {
        const AppOptionsResult r = Parse(args);
        ASSERT_EQ(r.error, "");
        EXPECT_TRUE(r.options.headless);
        EXPECT_TRUE(r.options.newGame);
        EXPECT_EQ(r.options.frames, 12);
        // 2.5 has an exact binary form, so the comparison needs no tolerance.
        EXPECT_EQ(r.options.seconds, 2.5);
        EXPECT_EQ(r.options.scene, "House");
        EXPECT_EQ(r.options.dataDir, "/tmp/d");
        EXPECT_EQ(r.options.seed, 4294967295u);
    }
}

TEST(AppOptions, RecordAndReplayTakeFilesThatMustDiffer) {
    const AppOptionsResult r = Parse({"--record", "run.jsonl", "--replay=old.jsonl"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.record, "run.jsonl");
    EXPECT_EQ(r.options.replay, "old.jsonl");
    EXPECT_NE(Parse({"--record", "a", "--replay", "a"}).error.find("name the same file 'a'"), std::string::npos);
    // As the last argument, --replay has nothing after it to take as its value.
    EXPECT_NE(Parse({"--replay"}).error.find("--replay needs a value"), std::string::npos);
}

TEST(AppOptions, HelpIsRecognisedInLongAndShortForm) {
    EXPECT_TRUE(Parse({"--help"}).options.help);
    EXPECT_TRUE(Parse({"-h"}).options.help);
}

// Separate and joined spellings count as the same option, so --scene=B replaces --scene A.
TEST(AppOptions, LaterOccurrenceReplacesEarlierOne) {
    const AppOptionsResult r = Parse({"--frames", "5", "--frames", "7", "--scene", "A", "--scene=B"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.frames, 7);
    EXPECT_EQ(r.options.scene, "B");
}

// Unlike --frames and --scene, --set collects: both fovCam entries survive in the order given,
// because the parser does not merge them by key.
TEST(AppOptions, SettingsAddUpInTheirOrder) {
    const AppOptionsResult r = Parse({"--set", "fovCam=80", "--set=vSync=false", "--set", "fovCam=90"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.settings, (std::vector<std::string>{"fovCam=80", "vSync=false", "fovCam=90"}));
    EXPECT_NE(Parse({"--set"}).error, "");
}

// The argument after --data-dir is taken as its value before it could be read as an option;
// otherwise it would be refused as unknown, like --fullscreen in the next test.
TEST(AppOptions, ValueMayLookLikeAnOptionWhenGivenSeparately) {
    const AppOptionsResult r = Parse({"--data-dir", "--odd-folder-name"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.dataDir, "--odd-folder-name");
}

TEST(AppOptions, BadOptionsAndValuesAreRejectedWithAMessageNamingThem) {
    struct Case {
        std::vector<std::string_view> args;
        std::string expected;
    };
    // An empty value counts as missing for --scene and --data-dir, but for --seed it is reported
    // as a bad number, quoted as ''. Common number parsers accept nan and inf, so a plain parse
    // would not refuse them, and 99999999999999999999 does not fit in 64 bits.
    const std::vector<Case> cases = {
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--"}, "unknown option '--'"},
        {{"house"}, "unexpected argument 'house'"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--new-game=Hard"}, "--new-game takes no value"},
        {{"--frames"}, "--frames needs a value"},
        {{"--headless", "--seed"}, "--seed needs a value"},
        {{"--scene="}, "--scene needs a value"},
        {{"--data-dir", ""}, "--data-dir needs a value"},
        {{"--frames", "0"}, "not '0'"},
        {{"--frames", "-3"}, "not '-3'"},
        {{"--frames", "12x"}, "not '12x'"},
        {{"--frames", "1.5"}, "not '1.5'"},
        {{"--frames", "99999999999999999999"}, "not '99999999999999999999'"},
        {{"--seconds", "0"}, "not '0'"},
        {{"--seconds", "-1"}, "not '-1'"},
        {{"--seconds", "nan"}, "not 'nan'"},
        {{"--seconds", "inf"}, "not 'inf'"},
        {{"--seconds", "ten"}, "not 'ten'"},
        {{"--seed", "-1"}, "not '-1'"},
        {{"--seed", "4294967296"}, "not '4294967296'"},
        {{"--seed", ""}, "not ''"},
    };
    for (const Case& c : cases) {
        const AppOptionsResult r = Parse(c.args);
        // Only the first argument is printed on failure, so the error text has to tell apart rows
        // that share an option.
        EXPECT_NE(r.error.find(c.expected), std::string::npos)
            << "args: " << (c.args.empty() ? "" : c.args[0]) << "; error: " << r.error;
    }
}

// The list is kept by hand: a new option is covered only once it is added here.
TEST(AppOptions, UsageMentionsEveryOption) {
    const std::string usage = AppUsage();
    for (const char* option : {"--headless", "--frames", "--seconds", "--scene", "--data-dir", "--seed", "--record",
                               "--replay", "--set", "--help", "--new-game"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

} // namespace
} // namespace nh

namespace nh {
namespace {

TEST(AppOptionsGraphCheck, CheckGraphTakesAFile) {
    const std::string_view args[] = {"--check-graph", "assets/graphs/PatrolAndChase.json"};
    const AppOptionsResult result = ParseAppOptions(args);
    EXPECT_TRUE(result.error.empty());
    EXPECT_EQ(result.options.checkGraph, "assets/graphs/PatrolAndChase.json");
}

// The same options object serves both runs, so the graph path is the sole difference between them.
// The failing run names a file that is meant not to exist, rather than a malformed graph.
TEST(AppOptionsGraphCheck, CheckingTheExampleGraphSucceedsAndABrokenOneFails) {
    AppOptions options;
    options.checkGraph = "assets/graphs/PatrolAndChase.json";
    EXPECT_EQ(RunApp(options), 0);
    options.checkGraph = "assets/graphs/NoSuchGraph.json";
    EXPECT_NE(RunApp(options), 0);
}

} // namespace
} // namespace nh
