/*
 * Checks where log lines go: to stderr while logging is enabled, and to each live LogCapture
 * whether it is enabled or not. With neither listening, the arguments must not even be formatted.
 * The enabled switch is static and outlives a test, so the fixture turns it back on each time.
 * Str, which joins pieces into text, is tested at the end.
 */
#include <ostream>

#include <gtest/gtest.h>

#include "engine/base/Log.h"

namespace nh {
namespace {

class LogTest : public testing::Test {
protected:
    void TearDown() override { Log::SetEnabled(true); }
};

TEST_F(LogTest, LinesGoToStderrWithTheirLevel) {
    Log::SetEnabled(true);
    // Has to begin before the first line is logged; GetCapturedStderr both ends the redirection
    // and returns the text.
    testing::internal::CaptureStderr();
    Log::Info("hello");
    Log::Warning("careful");
    Log::Error("broken");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[info] hello\n[warning] careful\n[error] broken\n");
}

TEST_F(LogTest, SwitchedOffPrintsNothingButCapturesStillSeeLines) {
    LogCapture capture;
    Log::SetEnabled(false);
    EXPECT_FALSE(Log::Enabled());
    testing::internal::CaptureStderr();
    Log::Warning("missing key \"speed\"");
    // The pieces are joined before a capture stores them, so "3 errors" below matches across two
    // arguments.
    Log::Error("scene.json: ", 3, " errors");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0].level, LogLevel::Warning);
    EXPECT_TRUE(capture.Contains("\"speed\""));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "3 errors"));
    EXPECT_FALSE(capture.Contains(LogLevel::Info, "3 errors"));
}

TEST_F(LogTest, EveryLiveCaptureSeesEveryLine) {
    LogCapture outer;
    Log::SetEnabled(false);
    {
        LogCapture inner;
        Log::Info("one");
        Log::Error("two");
        EXPECT_EQ(inner.Count(LogLevel::Info), 1);
        EXPECT_EQ(inner.Count(LogLevel::Error), 1);
        // Empties the inner capture only; the outer one still reaches three lines at the end.
        inner.Clear();
        EXPECT_TRUE(inner.lines().empty());
    }
    // The inner capture is gone by now, and logging has to go on working with the outer one alone.
    Log::Warning("three");
    EXPECT_EQ(outer.lines().size(), 3u);
    EXPECT_EQ(outer.Count(LogLevel::Warning), 1);
    EXPECT_FALSE(outer.Contains("four"));
}

// Printing it counts, so a test can tell whether a line was formatted at all.
struct CountsPrints {
    // A pointer, so the count reaches the test even through a const reference or a copy.
    int* count;
};

std::ostream& operator<<(std::ostream& os, const CountsPrints& c) {
    ++*c.count;
    return os << "x";
}

TEST_F(LogTest, NothingIsFormattedWhenNoOneListens) {
    int prints = 0;
    Log::SetEnabled(false);
    // Active differs from Enabled: it also turns true when a capture exists while output is
    // switched off.
    EXPECT_FALSE(Log::Active());
    Log::Info("value ", CountsPrints{&prints});
    EXPECT_EQ(prints, 0);
    {
        LogCapture capture;
        EXPECT_TRUE(Log::Active());
        Log::Info("value ", CountsPrints{&prints});
        EXPECT_EQ(prints, 1);
        EXPECT_TRUE(capture.Contains("value x"));
    }
    // Destroying the last capture must end the listening, or later lines would be formatted for
    // nobody.
    EXPECT_FALSE(Log::Active());
}

TEST(Str, JoinsPiecesAndPrintsNumbersTheShortWay) {
    enum class Mode { A, B };
    EXPECT_EQ(Str("took ", 0.5f, " s"), "took 0.5 s");
    // No padding or float noise: 0.1f is not 0.100000001 and 2.0 loses its decimals.
    EXPECT_EQ(Str(0.1f, " ", 2.0, " ", -3, " ", 1e-7f), "0.1 2 -3 1e-07");
    // Booleans print as words, and a scoped enum, which streams do not accept directly, as its
    // number: B is 1.
    EXPECT_EQ(Str(true, '/', false, " ", Mode::B), "true/false 1");
    EXPECT_EQ(Str(std::string("a"), std::string_view("b"), "c"), "abc");
    EXPECT_EQ(Str(), "");
}

} // namespace
} // namespace nh
