/*
 * Watches how the killer moves on its patrol: whether its head turns to a player nearby, whether
 * it ducks through the low doorway, and whether a door creak is switched off around it. Enter
 * loads the house with the killer, turns off the player's light scan so that no chase breaks the
 * patrol, and fetches the components the tests read. The killer is not steered after that; the
 * tests step time and measure when it comes to the right place, with a limit on how long they
 * wait.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "characters/CharacterModel.h"
#include "characters/Motor2d.h"
#include "characters/SightDetectable.h"
#include "engine/anim/Animator.h"
#include "engine/anim/LookAtIK.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

// The killer's body language in the house: its head turns to a player standing near it, and it ducks
// under the low beam in the doorway between the bedroom and the locks room.
class KillerMotionInHouseTest : public HouseScenario {
protected:
    void Enter() {
        withKiller = true;
        LoadHouse();
        killer = GameObject::Find("Killer");
        player = GameObject::Find("Player");
        ASSERT_NE(killer, nullptr);
        ASSERT_NE(player, nullptr);
        // No lamp lights the player, so the killer keeps to its round.
        player->GetComponent<Detectable::SightDetectable>()->canScanIllumination = false;
        ik = killer->GetComponent<LookAtIK>();
        motor = killer->GetComponent<Humanoid::Motor2d>();
        model = killer->GetComponent<Humanoid::CharacterModel>();
        ASSERT_NE(ik, nullptr);
        ASSERT_NE(motor, nullptr);
        ASSERT_NE(model, nullptr);
        PlayFrames(3);
    }
    GameObject* killer = nullptr;
    GameObject* player = nullptr;
    LookAtIK* ik = nullptr;
    Humanoid::Motor2d* motor = nullptr;
    Humanoid::CharacterModel* model = nullptr;
};

TEST_F(KillerMotionInHouseTest, TheKillersHeadTurnsToThePlayerStandingNearItsPatrolPoint) {
    Enter();
    // Beside the bedroom's search point, off the killer's way to it.
    player->transform().SetPosition({0.9f, 0, 6.2f});
    Transform* head = model->Bone(Humanoid::BoneName::head);
    Transform* neck = model->Bone(Humanoid::BoneName::neck_01);
    GameObject* playerHead = Child(player, "Head");
    ASSERT_NE(head, nullptr);
    ASSERT_NE(playerHead, nullptr);
    Transform* eyes = &playerHead->transform();
    bool measured = false;
    for (int frame = 0; frame < 30 * 20 && !measured; ++frame) {
        Step(Frame);
        if (ik->IKPositionWeight < 0.7f) continue; // faded in (performance mode keeps the head's own weight at 0)
        const Vector3 toPlayer = eyes->position() - head->position();
        const float turned = Vector3::Angle(head->forward(), toPlayer);
        const float fromSpine = Vector3::Angle(head->forward(), neck->forward());
        // The solved direction is saved here because Restore puts the animated pose back on the
        // same bones, after which it could no longer be read.
        const Vector3 solvedForward = head->forward();
        ik->Restore(); // the pose as animated, without the look
        // Measured against the same direction to the player as before Restore, so the two angles
        // differ only by the head's turn. With 40 degrees as animated, the solved head must be
        // under 30.
        const float animated = Vector3::Angle(head->forward(), toPlayer);
        // Leaves measured false, so the loop tries again on a later frame.
        if (animated < 20) continue; // already facing the player: nothing to see yet
        measured = true;
        EXPECT_LT(turned, animated * 0.75f) << "the spine turned the head towards the player";
        // The extra degree allows for rounding at the clamp.
        EXPECT_LE(fromSpine, 91.0f) << "within the head's clamp of 90 degrees from the spine";
        EXPECT_GT(Vector3::Angle(solvedForward, head->forward()), 5.0f) << "the turn shows on the rig";
    }
    EXPECT_TRUE(measured) << "the killer came near the player and looked";
}

TEST_F(KillerMotionInHouseTest, TheKillerDucksUnderTheLowBeamIntoTheLocksRoom) {
    Enter();
    auto* animator = killer->GetComponentInChildren<Animator>();
    int framesUnderBeam = 0, crouchedUnderBeam = 0;
    bool reachedLocksRoom = false, upAgain = false;
    for (int frame = 0; frame < 30 * 60 && !upAgain; ++frame) {
        Step(Frame);
        const Vector3 at = killer->transform().position();
        // Under the beam means z between 8.7 and 9.3 and no more than 0.8 m from the middle of the
        // doorway.
        if (std::abs(at.z - 9) < 0.3f && std::abs(at.x) < 0.8f) {
            ++framesUnderBeam;
            // The motor's wish to crouch, the lowered capsule and the animation flag must agree in
            // the same frame; if one lags behind, the frame is not counted as crouched.
            if (motor->isCrouching && motor->capsuleCrouched() && animator->GetBool("Crouch")) ++crouchedUnderBeam;
        }
        if (at.z > 10.5f) reachedLocksRoom = true;
        // Standing up counts only beyond z 11, well clear of the beam, and it ends the loop.
        if (reachedLocksRoom && at.z > 11 && !motor->isCrouching) upAgain = true;
    }
    // Guards the comparison below, which would hold at zero and zero if the killer never came
    // through.
    EXPECT_GT(framesUnderBeam, 0) << "the patrol goes through the low doorway";
    EXPECT_EQ(crouchedUnderBeam, framesUnderBeam) << "crouched all the way under the beam";
    EXPECT_TRUE(reachedLocksRoom) << "and did not get stuck at it";
    EXPECT_TRUE(upAgain) << "standing again in the locks room";
}

TEST_F(KillerMotionInHouseTest, TheStudyDoorCreakIsOffWhileTheKillerIsNearAndBackOnWhenItHasGone) {
    Enter();
    GameObject* creak = Child(GameObject::Find("KillerTriggers"), "StudyDoorCreakTrigger");
    ASSERT_NE(creak, nullptr);
    // Gives the trigger time to notice the killer before its switch is read.
    Play(2);
    EXPECT_FALSE(creak->activeSelf()) << "the killer starts in the bedroom, within 5 m";
    bool gone = false;
    for (int second = 0; second < 90 && !gone; ++second) {
        Play(1);
        // Half a metre more than the 5 m range, so the killer is clearly outside it. The position
        // can be read although the object is switched off.
        gone = Vector3::Distance(killer->transform().position(), creak->transform().position()) > 5.5f;
    }
    ASSERT_TRUE(gone) << "the killer walked on to the hall";
    // The creak need not come back at the very moment the killer leaves; it has this long to do
    // so.
    Play(0.6f);
    EXPECT_TRUE(creak->activeSelf());
}

} // namespace
} // namespace nh::test
