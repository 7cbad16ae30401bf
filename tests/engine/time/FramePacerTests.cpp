/*
 * Runs the frame pacer against a simulated clock, so that frame rates can be checked without real
 * waiting. Simulate plays the part of the application's loop: it adds the work time, waits for the
 * display's sync if there is one, asks the pacer how long to sleep and moves the clock on by that
 * amount. The tests compare the resulting rate, the sleep and the pacer's verdict on whether sync
 * is really given.
 */
#include "engine/time/FramePacer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nh {
namespace {

// A frame loop on a simulated clock: each frame works, presents (waiting for the display's sync when
// the display gives it), then sleeps as the pacer says.
struct Display {
    // May be 0 for a display that reports nothing, but then givesSync must be false, because the
    // simulated wait divides by this rate.
    double refreshRate = 60; // what it reports
    bool givesSync = true;
};
struct PacedRun {
    double frameRate = 0;
    double sleptPerFrame = 0;
    bool vSyncGiven = true;
};

PacedRun Simulate(int targetFrameRate, int vSyncCount, Display display, double workSeconds, double seconds = 4.0) {
    FramePacer pacer;
    double t = 0, slept = 0;
    int frames = 0;
    double measuredFrom = -1;
    int measuredFrames = 0;
    while (t < seconds) {
        const double start = t;
        // The pacer needs some frames to find out whether sync is given, so the first second is
        // left out of the measured rate.
        if (start >= 1.0 && measuredFrom < 0) measuredFrom = start; // past the judging frames
        if (measuredFrom >= 0) ++measuredFrames;
        t += workSeconds;
        if (display.givesSync && vSyncCount > 0) {
            const double interval = vSyncCount / display.refreshRate;
            // Moves the clock to the next sync point. With a count of 2 at 60 Hz the interval is
            // 1/30 s, so work ending at 0.003 s presents at 0.0333 s. The small subtraction keeps
            // a time already on a sync point from being rounded up to the following one.
            t = std::ceil(t / interval - 1e-9) * interval;
        }
        const double sleep = pacer.EndFrame({start, t, targetFrameRate, vSyncCount, display.refreshRate});
        EXPECT_GE(sleep, 0.0);
        t += sleep;
        slept += sleep;
        ++frames;
    }
    // Sleep is averaged over the whole run, the first second included, so an average of zero means
    // the pacer never asked for sleep.
    return {(measuredFrames - 1) / (t - measuredFrom), slept / frames, pacer.vSyncGiven()};
}

TEST(FramePacer, HoldsTheTargetRateWhetherOrNotTheDisplaySyncs) {
    struct Case {
        const char* what;
        int target, vSync;
        Display display;
        double work;
        double expectedRate;
        bool vSyncGiven;
    };
    // When sync is ignored the pacer has to sleep by itself, towards the target or, without one,
    // towards refresh rate divided by sync count, here 60 / 1. The last case works 0.05 s a frame,
    // which already limits it to 20 frames a second.
    const Case cases[] = {
        {"no sync asked, target 30", 30, 0, {}, 0.003, 30, true},
        {"sync asked and ignored (a virtual display), target 30", 30, 2, {60, false}, 0.003, 30, false},
        {"sync asked and ignored, a display that reports no rate", 30, 1, {0, false}, 0.003, 30, false},
        {"sync asked and ignored, no target: the sync's rate", -1, 1, {60, false}, 0.003, 60, false},
        {"sync given every second refresh", 30, 2, {60, true}, 0.003, 30, true},
        {"sync given, no target", -1, 1, {60, true}, 0.003, 60, true},
        {"frames slower than the target are not hurried", 30, 0, {}, 0.05, 20, true},
    };
    for (const Case& c : cases) {
        const PacedRun run = Simulate(c.target, c.vSync, c.display, c.work);
        EXPECT_NEAR(run.frameRate, c.expectedRate, c.expectedRate * 0.02) << c.what;
        EXPECT_EQ(run.vSyncGiven, c.vSyncGiven) << c.what;
    }
}

TEST(FramePacer, LeavesAnUncappedLoopAloneAndASyncedOneToTheDisplay) {
    const PacedRun uncapped = Simulate(-1, 0, {}, 0.003);
    EXPECT_NEAR(uncapped.frameRate, 1 / 0.003, 1.0);
    EXPECT_EQ(uncapped.sleptPerFrame, 0.0);
    const PacedRun synced = Simulate(30, 2, {60, true}, 0.003);
    EXPECT_EQ(synced.sleptPerFrame, 0.0);
}

TEST(FramePacer, MeasuresTheFrameRateOverTheLastSecond) {
    FramePacer pacer;
    double t = 0;
    // At 40 frames a second a frame takes 25 ms, 1 ms of it work, so 100 frames span about 2.5 s
    // and more than fill the measured second.
    for (int i = 0; i < 100; ++i) {
        const double start = t;
        t = start + 0.001;
        t += pacer.EndFrame({start, t, 40, 0, 0});
    }
    EXPECT_NEAR(pacer.measuredFrameRate(), 40, 0.5);
}

} // namespace
} // namespace nh
