/*
 * Checks the avatar in two layers: the static speed and velocity sums run from tables without a
 * world, then a built avatar is driven by injected keys and by the kill event. SetUp runs one
 * frame, so the component has started but is not alive. A test must call Alive and set InputToggle
 * before a key has an effect. Results are read from the body, the animator, the recorded sounds
 * and the speed text.
 */
#include "world/maze/Mirel.h"

#include "core/input/MobileController.h"
#include "engine/render/Renderer.h"
#include "tests/world/maze/MazeFixture.h"

namespace nh::test {
namespace {

TEST(MirelSpeed, PercentAboveTheMinimumRoundsHalvesToEvenAndShowsNothingForABadMinimum) {
    struct Case {
        float speed;
        Vector2 minMax;
        int shown;
    };
    // The percentage is the excess over the minimum, measured against the minimum: 200 over 100
    // gives 100, and the maximum plays no part. 102.5 gives 2.5 and rounds to 2, 103.5 gives 3.5
    // and rounds to 4. A minimum of zero or below gives 0, which avoids dividing by it.
    const Case cases[] = {
        {100, {100, 300}, 0},    {200, {100, 300}, 100},   {102.5f, {100, 300}, 2}, {103.5f, {100, 300}, 4},
        {101.5f, {100, 300}, 2}, {150.4f, {100, 300}, 50}, {5, {0, 10}, 0},         {5, {-1, 10}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Mirel::SpeedPercent(c.speed, c.minMax), c.shown) << c.speed << " over " << c.minMax.x;
}

TEST(MirelSpeed, APressAddsTheRateTheDrainTakesItsShareAndTheBoundsHold) {
    struct Case {
        float speed;
        bool pressed;
        float dt;
        float after;
    };
    const Vector2 bounds{100, 200};
    // The press adds its 20 whole, while the drain is scaled by time: 150 + 20 - 10 x 0.5 = 165.
    // Clamping comes last, so 195 + 20 - 1 = 214 becomes 200 and 101 - 5 = 96 becomes 100.
    const Case cases[] = {
        {150, false, 0.5f, 145}, // drains 10 a second
        {150, true, 0.5f, 165},  // +20 for the press
        {101, false, 0.5f, 100}, // not below the minimum
        {195, true, 0.1f, 200},  // not above the maximum
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Mirel::NextSpeed(c.speed, c.pressed, 20, 10, c.dt, bounds), c.after) << c.speed;
}

TEST(MirelMovement, StepVelocityScalesTheAxesByTheSpeedAndTheStepAndTouchAxesCountTenfold) {
    const Vector2 full = Mirel::StepVelocity({1, 0}, 100, 0.035f, false);
    // 1 x 100 x 0.035 is 3.5, and the expected 2.8 is 0.8 of that.
    EXPECT_NEAR(full.x, 2.8f, 1e-5f);
    EXPECT_EQ(full.y, 0);
    const Vector2 soft = Mirel::StepVelocity({0.1f, -0.05f}, 100, 0.035f, false);
    EXPECT_NEAR(soft.x, 0.28f, 1e-5f);
    const Vector2 touch = Mirel::StepVelocity({0.1f, -0.05f}, 100, 0.035f, true);
    EXPECT_NEAR(touch.x, 2.8f, 1e-5f); // 0.1 already gives full speed
    EXPECT_NEAR(touch.y, -1.4f, 1e-5f);
    // Ten times 0.5 would be 5, so the scaled axis is capped at 1 and gives the same 2.8 as a
    // touch of 0.1.
    EXPECT_NEAR(Mirel::StepVelocity({0.5f, 0}, 100, 0.035f, true).x, 2.8f, 1e-5f);
}

class MirelTest : public MazeFixture {
protected:
    void SetUp() override {
        mirel = &Avatar();
        mirel->speedMinMax = {100, 300};
        mirel->moveSpeed = 100;
        mirel->increaseSpeedRate = 50;
        // With no drain the speed changes only through pumping, so the tests can expect exact
        // values.
        mirel->drainSpeedRate = 0;
        GameObject& text = Make("SpeedUi");
        speed = &text.AddComponent<TextMesh>();
        mirel->speedUi = speed;
        Step(Dt);
    }
    Mirel* mirel = nullptr;
    TextMesh* speed = nullptr;
};

TEST_F(MirelTest, WalksWithTheAxesOnlyWhileAliveAndTakingInput) {
    keys().KeyDown("D");
    Steps(10);
    EXPECT_EQ(mirel->transform().position().x, 0); // not alive yet
    mirel->Alive();
    Steps(10);
    EXPECT_EQ(mirel->transform().position().x, 0); // no input
    mirel->InputToggle = true;
    Steps(10);
    // Ten steps of 2.8 x 0.035 = 0.098 make 0.98 units. The tolerance of 0.02 is smaller than one
    // step, so a single missed or extra step fails.
    EXPECT_NEAR(mirel->transform().position().x, 2.8f * 0.035f * 10, 0.02f);
    EXPECT_NEAR(mirel->GetComponent<Animator>()->GetFloat("DirX"), 2.8f, 1e-4f);
    mirel->InputToggle = false;
    // With input off the avatar does not write its velocity at all. Had it still read the axes,
    // releasing D would have brought the body to a stop.
    const Vector2 kept = mirel->GetComponent<Rigidbody2D>()->velocity();
    keys().KeyUp("D");
    Steps(3);
    EXPECT_NEAR(mirel->GetComponent<Rigidbody2D>()->velocity().x, kept.x, 1e-4f); // left as it was
}

TEST_F(MirelTest, ActionAndJumpInOneFramePumpTheSpeedOnceAndTheTextShowsThePercent) {
    mirel->Alive();
    mirel->InputToggle = true;
    keys().KeyDown("E");
    keys().KeyDown("Space");
    Step(Dt);
    EXPECT_FLOAT_EQ(mirel->moveSpeed, 150);
    // First and last occurrence being equal means that "50" stands there once, but it also holds
    // when the text lacks it, so the next check is needed too.
    EXPECT_EQ(speed->text.find("50"), speed->text.rfind("50"));
    EXPECT_NE(speed->text.find("50"), std::string::npos) << speed->text;
    keys().KeyUp("E");
    keys().KeyUp("Space");
    // A frame with both keys up makes the following E a new press and not a held one.
    Step(Dt);
    keys().KeyDown("E");
    Step(Dt);
    EXPECT_FLOAT_EQ(mirel->moveSpeed, 200);
    EXPECT_NE(speed->text.find("100"), std::string::npos) << speed->text;
}

TEST_F(MirelTest, DeathStopsTheBodyOnceAndAliveBringsItBackOnce) {
    mirel->Alive();
    mirel->InputToggle = true;
    keys().KeyDown("W");
    Steps(3);
    // The body has to be moving here, or the zero velocity after the kill would prove nothing.
    ASSERT_GT(mirel->GetComponent<Rigidbody2D>()->velocity().y, 0);
    ZuvKiller::KillPlayerEvent.Raise();
    // The second raise reaches an avatar that is already dead and must not play the sound again.
    ZuvKiller::KillPlayerEvent.Raise();
    EXPECT_FALSE(mirel->alive);
    EXPECT_EQ(Plays("death"), 1);
    EXPECT_EQ(mirel->GetComponent<Rigidbody2D>()->velocity(), Vector2::zero());
    EXPECT_FALSE(mirel->GetComponent<Collider2D>()->enabled());
    EXPECT_TRUE(mirel->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Death"));
    Steps(3);
    EXPECT_EQ(mirel->GetComponent<Rigidbody2D>()->velocity(), Vector2::zero()); // dead: no input read
    mirel->Alive();
    EXPECT_TRUE(mirel->GetComponent<Collider2D>()->enabled());
    EXPECT_TRUE(mirel->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Alive"));
    mirel->Alive();
    EXPECT_TRUE(mirel->alive);
    // Disabled, it hears no kill.
    mirel->SetEnabled(false);
    ZuvKiller::KillPlayerEvent.Raise();
    EXPECT_TRUE(mirel->alive);
}

} // namespace
} // namespace nh::test
