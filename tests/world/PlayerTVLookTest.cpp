#include "world/PlayerTVLook.h"

#include <gtest/gtest.h>

#include "core/effects/BleedBehavior.h"
#include "engine/physics/Collider.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

class PlayerTVLookTest : public WorldFixture {
protected:
};

// The look ray calls the stare through its declaration; the world's body answers.
TEST_F(PlayerTVLookTest, StaringAtATelevisionDrainsAndLookingAwayLetsItFall) {
    auto& stare = Make("Player").AddComponent<PlayerTVLook>();
    GameObject& screen = Make("Screen");
    screen.SetTag("TVDrain");
    auto& tv = screen.AddComponent<BoxCollider>();
    auto& wall = Make("Wall").AddComponent<BoxCollider>();
    for (int i = 0; i < 10; ++i) {
        Step(0.1f);
        stare.CheckIfLookingAtTV(&tv);
    }
    EXPECT_NEAR(stare.lookAmount, 0.025f, 1e-4f);
    EXPECT_FLOAT_EQ(BleedBehavior::BloodAmount, stare.lookAmount);
    Step(0.1f);
    stare.CheckIfLookingAtTV(&wall);
    EXPECT_NEAR(stare.lookAmount, 0.02f, 1e-4f) << "falls at twice the rate";
    Step(0.1f);
    stare.CheckIfLookingAtTV(nullptr);
    EXPECT_NEAR(stare.lookAmount, 0.015f, 1e-4f);
}

} // namespace
} // namespace nh::test
