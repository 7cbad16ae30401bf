/*
 * Plays the house from the kitchen counter and watches a rat and a subliminal picture as the scene
 * runs. EnterAtCounter must come first in each test, because it loads the scene and fills the
 * pointers that the helpers read without checking. One test drives the rat between its two holes
 * by moving the player. The other steps frame by frame through a long wait, counting the frames in
 * which the picture or the leech is seen.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/nav/NavMeshAgent.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "player/FirstPersonController.h"
#include "tests/scenarios/HouseScenario.h"
#include "world/rats/RatLeech.h"
#include "world/rats/RatLeechSwap.h"
#include "world/subliminal/SubliminalMessage.h"

namespace nh::test {

namespace {

// The kitchen's rat by the bin, and the hall's subliminal frame, played from the kitchen counter.
class RatsAndSubliminalInHouseTest : public HouseScenario {
protected:
    // This is void because the ASSERT macros leave the function with a plain return. The half
    // second played here counts towards the times the tests measure.
    void EnterAtCounter() {
        LoadHouse("HouseAtKitchenCounter");
        Play(0.5f);
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        body = player->GetComponent<OrsolinClone::FirstPersonController>();
        GameObject* ratObject = GameObject::Find("KitchenRat");
        ASSERT_NE(ratObject, nullptr);
        rat = ratObject->GetComponent<RatLeech>();
        ASSERT_NE(rat, nullptr);
        binHole = GameObject::Find("RatHoleByTheBin");
        wallHole = GameObject::Find("RatHoleByTheWall");
        ASSERT_TRUE(binHole && wallHole);
        GameObject* subliminalObject = GameObject::Find("Subliminal");
        ASSERT_NE(subliminalObject, nullptr);
        subliminal = subliminalObject->GetComponent<SubliminalMessage>();
        ASSERT_NE(subliminal, nullptr);
    }
    float RatFrom(const GameObject& hole) const {
        return Vector3::Distance(rat->transform().position(), hole.transform().position());
    }
    // Both models are checked, so a frame that shows both at once, or neither, does not count as a
    // leech frame.
    bool IsLeech() const { return rat->LeechModel->activeSelf() && !rat->RatModel->activeSelf(); }

    GameObject* player = nullptr;
    OrsolinClone::FirstPersonController* body = nullptr;
    RatLeech* rat = nullptr;
    GameObject* binHole = nullptr;
    GameObject* wallHole = nullptr;
    SubliminalMessage* subliminal = nullptr;
};

TEST_F(RatsAndSubliminalInHouseTest, TheRatRunsFromThePlayerToTheOtherHoleAndBackWithAShrunkenFootprint) {
    EnterAtCounter();
    EXPECT_LT(RatFrom(*binHole), 0.1f);
    // With the half second from EnterAtCounter this makes 1.2 seconds of play, just past the one
    // second after which the radius shrinks.
    Play(0.7f);
    const NavMeshAgent* agent = rat->GetComponent<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_FLOAT_EQ(agent->radius, 0.01f) << "shrunk a second after start, out of the other walkers' way";
    EXPECT_TRUE(rat->RatModel->activeSelf());

    // Walking up to the bin sends the rat (by the transform it carries) to the hole by the wall.
    StandFacing(*player, *body, binHole->transform().position(), player->transform().position(), 0.9f);
    Play(1.5f);
    EXPECT_LT(RatFrom(*wallHole), 0.1f);
    // Following it there sends it (by the hole's number) back to the bin.
    StandFacing(*player, *body, wallHole->transform().position(), player->transform().position(), 0.9f);
    Play(1.5f);
    EXPECT_LT(RatFrom(*binHole), 0.1f);
    EXPECT_LT(Vector3::Angle(rat->transform().up(), Vector3::up()), 1.0f) << "it sits flat on the kitchen floor";
}

TEST_F(RatsAndSubliminalInHouseTest, AfterAMinuteOrSoTheRatIsALeechForFiveSecondsAndAPictureFlashesForOneFrame) {
    EnterAtCounter();
    const Camera* own = Camera::main();
    ASSERT_NE(own, nullptr);
    int pictureFrames = 0, leechFrames = 0;
    float firstLeech = -1;
    // Starts at 0.5 for the time EnterAtCounter has already played, so that the 60 second limits
    // below count from the scene's start.
    float played = 0.5f;
    // The loop runs all 2850 frames and does not stop at the first sighting, since the totals must
    // also catch a second picture or a leech that stays too long.
    for (int frame = 0; frame < 30 * 95; ++frame) {
        PlayFrames(1);
        played += Frame;
        if (subliminal->isShowing()) {
            ++pictureFrames;
            EXPECT_GE(played, 60.0f);
            const Camera* flash = subliminal->camera->GetComponent<Camera>();
            ASSERT_NE(flash, nullptr);
            EXPECT_TRUE(flash->isActiveAndEnabled());
            EXPECT_EQ(flash->fieldOfView, own->fieldOfView) << "seen at the player's own field of view";
            EXPECT_TRUE(subliminal->canvas->activeSelf());
        }
        if (IsLeech()) {
            // The value -1 stands for not seen yet. If the leech never comes it stays -1 and the
            // check against 60 fails.
            if (firstLeech < 0) firstLeech = played;
            ++leechFrames;
        }
    }
    EXPECT_EQ(pictureFrames, 1);
    EXPECT_GE(firstLeech, 60.0f);
    // Turns the frame count into seconds. All leech frames of the run are summed, so a second
    // change within the loop would break the tolerance as well.
    EXPECT_NEAR(float(leechFrames) * Frame, RatLeechSwap::LeechSeconds, 0.1f);
    // This fails only if both models are hidden, which would leave the rat invisible.
    EXPECT_TRUE(rat->RatModel->activeSelf() || IsLeech());
}

} // namespace
} // namespace nh::test
