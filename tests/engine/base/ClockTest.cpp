/*
 * Tests the calendar clock and the running seconds clock, both with an injected callable as their
 * source and with the system's own. Sources and the TZ variable are process-wide state that would
 * leak into later tests. WallClockTest therefore restores them in TearDown, while the RealClock
 * test resets its source itself.
 */
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/Clock.h"

namespace nh {
namespace {

// Runs the wall-clock tests in UTC so local time is predictable, and restores everything after.
class WallClockTest : public testing::Test {
protected:
    void SetUp() override {
        // The value is copied because setenv may invalidate the pointer from getenv. The flag
        // tells a TZ that was unset from one that was set to an empty string.
        if (const char* tz = std::getenv("TZ")) savedTz_ = tz, hadTz_ = true;
        setenv("TZ", "UTC", 1);
        // Makes the C library read the changed TZ again; it is repeated after the restore for the
        // same reason.
        tzset();
    }
    void TearDown() override {
        WallClock::ResetSource();
        if (hadTz_)
            setenv("TZ", savedTz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string savedTz_;
    bool hadTz_ = false;
};

TEST_F(WallClockTest, InjectedSourceDrivesMillisecondsAndCalendar) {
    // 2024-02-29 12:34:56.789 UTC.
    const int64_t at = 1709210096789;
    WallClock::SetSource([&] { return at; });
    EXPECT_EQ(WallClock::NowMilliseconds(), at);
    EXPECT_EQ(WallClock::Millisecond(), 789);
    DateTime now = WallClock::Now();
    EXPECT_EQ(now.year, 2024);
    EXPECT_EQ(now.month, 2);
    EXPECT_EQ(now.day, 29);
    EXPECT_EQ(now.hour, 12);
    EXPECT_EQ(now.minute, 34);
    EXPECT_EQ(now.second, 56);
    EXPECT_EQ(now.millisecond, 789);
}

TEST_F(WallClockTest, TimesBeforeTheEpochSplitIntoWholeSeconds) {
    // -1 ms is 23:59:59.999 on the last day of 1969. Rounding down gives second -1 and millisecond
    // 999, where plain integer division would give second 0 and millisecond -1.
    WallClock::SetSource([] { return int64_t{-1}; });
    EXPECT_EQ(WallClock::Millisecond(), 999);
    DateTime now = WallClock::Now();
    EXPECT_EQ(now.year, 1969);
    EXPECT_EQ(now.second, 59);
    EXPECT_EQ(now.millisecond, 999);
}

TEST_F(WallClockTest, ResetSourceReturnsToTheSystemClock) {
    WallClock::SetSource([] { return int64_t{5}; });
    WallClock::ResetSource();
    using namespace std::chrono;
    int64_t system = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // A minute of slack absorbs slow runs and is still tiny next to the injected value of 5.
    EXPECT_NEAR(static_cast<double>(WallClock::NowMilliseconds()), static_cast<double>(system), 60000.0);
}

TEST(RealClock, IsMonotonicAndCanBeDrivenByHand) {
    double a = RealClock::Seconds();
    double b = RealClock::Seconds();
    EXPECT_GE(a, 0.0);
    EXPECT_GE(b, a);
    double manual = 10.0;
    // The capture is by reference, so assigning to manual moves the clock without installing a new
    // source.
    RealClock::SetSource([&] { return manual; });
    EXPECT_EQ(RealClock::Seconds(), 10.0);
    manual = 10.5;
    EXPECT_EQ(RealClock::Seconds(), 10.5);
    RealClock::ResetSource();
    EXPECT_LT(RealClock::Seconds(), 10.0 + a + 3600.0);
}

} // namespace
} // namespace nh
