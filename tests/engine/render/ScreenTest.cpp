/*
 * Checks how a resolution request is settled: without a window it takes effect inside the call,
 * with one attached it is held until somebody takes it. Taking a request also removes it, so a
 * second TakeRequest comes back empty.
 */
#include "engine/render/Screen.h"

#include <gtest/gtest.h>

#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

class ScreenTest : public WorldFixture {};

TEST_F(ScreenTest, HeadlessARequestIsGrantedAtOnce) {
    Screen::SetResolution(1024, 768, true, 60);
    EXPECT_EQ(Screen::currentResolution(), (Resolution{1024, 768, 60}));
    EXPECT_TRUE(Screen::fullScreen());
    EXPECT_FALSE(ScreenSettings::Of(world()).TakeRequest());
}

TEST_F(ScreenTest, WithAWindowTheRequestWaitsForTheWindowAndTheLatestWins) {
    ScreenSettings& screen = ScreenSettings::Of(world());
    screen.windowAttached = true;
    Screen::SetResolution(1024, 768, true);
    Screen::SetResolution(800, 600, false);
    EXPECT_EQ(Screen::currentResolution(), (Resolution{1280, 720, 0})) << "unchanged until the window applies it";
    auto request = screen.TakeRequest();
    ASSERT_TRUE(request);
    // The second call replaced the first instead of queueing behind it.
    EXPECT_EQ(request->resolution, (Resolution{800, 600, 0}));
    EXPECT_FALSE(request->fullScreen);
    EXPECT_FALSE(screen.TakeRequest());
}

} // namespace
} // namespace nh::test
