/*
 * Moves a lift platform frame by frame and checks its timing, sounds, usability and the agents it
 * carries. A trip begins with ActivateElevator and is stepped until DoneMoving; FinishedMoving
 * then clears that result. Boarding goes through the trigger callbacks, which keep one entry per
 * collider, while RidingAgents reduces the entries to distinct, usable agents. The expected
 * numbers mostly follow from a step of 0.01 m per frame, so a trip's length in metres gives its
 * length in frames.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "tests/engine/nav/NavFixture.h"
#include "world/lift/ElevatorMover.h"

namespace nh::test {
namespace {

// A platform at the origin of a 20 m floor, with stops above it, four looping sounds and walkers that
// the tests put on board by hand (the trigger bookkeeping itself belongs to the physics tests).
class ElevatorMoverTest : public NavFixture {
protected:
    ElevatorMoverTest() {
        NavBuildSource src;
        Floor(src, -10, 10, -10, 10);
        Build(src);
        GameObject& platform = Make("Platform");
        mover = &platform.AddComponent<ElevatorMover>();
        // 8000 samples a second times 60 make a minute of sound, so a source that falls silent in
        // these short trips was stopped and did not run out.
        auto clip = AudioClip::Create("hum", 1, 8000, std::vector<float>(8000 * 60, 0.1f));
        // Walks over the addresses of the mover's four sound fields, so that each gets a source of
        // its own on a child object while the clip is shared.
        for (auto* which : {&mover->moveSFX, &mover->startSFX, &mover->endSFX, &mover->alarmSFX}) {
            GameObject& s = Make("Sound", &platform.transform());
            AudioSource& source = s.AddComponent<AudioSource>();
            source.clip = clip;
            *which = &source;
        }
    }

    Transform& Stop(Vector3 at) {
        GameObject& stop = Make("Stop");
        stop.transform().SetPosition(at);
        return stop.transform();
    }
    // An agent on the floor with a body collider (or two) on its own object.
    NavMeshAgent& Walker(Vector3 at, int colliders = 1) {
        GameObject& w = Make("Walker");
        w.transform().SetPosition(at);
        for (int i = 0; i < colliders; ++i) w.AddComponent<CapsuleCollider>();
        return w.AddComponent<NavMeshAgent>();
    }
    void Board(NavMeshAgent& agent) {
        // Reports each collider separately, as a trigger would, so a walker with two colliders
        // boards twice.
        for (Collider* c : agent.gameObject().GetComponents<Collider>()) mover->OnTriggerEnter(*c);
    }
    Vector3 platform() const { return mover->transform().position(); }
    // Frames stepped until the trip arrives (DoneMoving), at most `limit`.
    int FramesToArrive(int limit = 2000) {
        // The arrival is tested before the first step, so a trip that is over on activation gives
        // 0. A trip that never arrives gives the limit.
        int frames = 0;
        while (!mover->DoneMoving() && frames < limit) Step(), ++frames;
        return frames;
    }

    ElevatorMover* mover = nullptr;
};

TEST_F(ElevatorMoverTest, ATripTakesOneFramePerStepOfMoveSpeedAndEndsExactlyAtTheStop) {
    struct Case {
        Vector3 to;
        float speed;
        int frames;
    };
    // Frames are distance divided by speed: 3 / 0.01 is 300, and 3 / 0.02 is 150. The 0.005 m trip
    // is half a step and still takes one whole frame, without overshooting the stop.
    for (const Case& c : {Case{{0, 3, 0}, 0.01f, 300}, Case{{0, 0.5f, 0}, 0.01f, 50}, Case{{0, 3, 0}, 0.02f, 150},
                          Case{{0.005f, 0, 0}, 0.01f, 1}, Case{{0, -2, 0}, 0.01f, 200}}) {
        // Each trip leaves the platform at its stop, so it is put back at the origin for the next
        // distance to be right.
        mover->transform().SetPosition({0, 0, 0});
        mover->MoveSpeed = c.speed;
        mover->ActivateElevator(&Stop(c.to));
        EXPECT_EQ(mover->state, ElevatorState::Moving);
        EXPECT_EQ(FramesToArrive(), c.frames) << c.to.y << " m at " << c.speed;
        EXPECT_EQ(platform(), c.to);
        EXPECT_EQ(mover->state, ElevatorState::Stationary);
        EXPECT_FALSE(mover->moveSFX->isPlaying());
    }
}

TEST_F(ElevatorMoverTest, ATripToWhereThePlatformStandsArrivesAtOnceWithAllItsSounds) {
    mover->ActivateElevator(&Stop({0, 0, 0}));
    // No frame has been stepped yet, so the arrival has to happen inside ActivateElevator.
    EXPECT_TRUE(mover->DoneMoving());
    EXPECT_TRUE(mover->alarmSFX->isPlaying());
    EXPECT_TRUE(mover->startSFX->isPlaying());
    EXPECT_TRUE(mover->endSFX->isPlaying());
    EXPECT_FALSE(mover->moveSFX->isPlaying()) << "started and stopped in the same frame";
    EXPECT_EQ(mover->state, ElevatorState::Stationary);
}

TEST_F(ElevatorMoverTest, ATripToItsOwnSpotArrivesAtOnceWhereverTheInsidePointIs) {
    // Measured from a point on board a metre up, the trip has a length but no direction: counted in
    // steps of no length it would never arrive, and the lift's graph would wait for good.
    GameObject& inside = Make("Inside", &mover->transform());
    inside.transform().SetLocalPosition({0, 1, 0});
    mover->ElevatorInside = &inside.transform();
    mover->ActivateElevator(&Stop({0, 0, 0}));
    EXPECT_TRUE(mover->DoneMoving());
    EXPECT_EQ(platform(), Vector3(0, 0, 0));
}

TEST_F(ElevatorMoverTest, FinishedMovingRightAfterArrivalLeavesThePlatformAtItsStop) {
    Transform& top = Stop({0, 1, 0});
    mover->ActivateElevator(&top);
    ASSERT_EQ(FramesToArrive(), 100);
    mover->FinishedMoving();
    // Longer than the 100 frames of the trip, so a movement that was still running would carry the
    // platform visibly past its stop.
    StepFrames(150);
    EXPECT_EQ(platform(), Vector3(0, 1, 0)) << "the trip ended at its arrival: no second pass past the stop";
    EXPECT_FALSE(mover->DoneMoving());
    EXPECT_TRUE(mover->CheckIfUseable(&top));
}

TEST_F(ElevatorMoverTest, CheckIfUseableOnlyWhileStandingExactlyAtThePoint) {
    Transform& middle = Stop({0, 0.5f, 0});
    Transform& top = Stop({0, 1, 0});
    EXPECT_FALSE(mover->CheckIfUseable(&middle));
    mover->ActivateElevator(&top);
    bool passedUseable = false;
    // Stops one frame short of the arrival at 100. On the way the platform passes 0.5 m, about
    // halfway through the loop, and the check runs before each step so that this moment is not
    // skipped.
    for (int i = 0; i < 99; ++i, Step()) passedUseable |= mover->CheckIfUseable(&middle);
    EXPECT_FALSE(passedUseable) << "moving through the point";
    FramesToArrive();
    EXPECT_TRUE(mover->CheckIfUseable(&top));
    // A tenth of a millimetre is enough to refuse: the position is compared without a tolerance.
    mover->transform().SetPosition({0, 1.0001f, 0});
    EXPECT_FALSE(mover->CheckIfUseable(&top)) << "a hair away";
    EXPECT_FALSE(mover->CheckIfUseable(nullptr));
}

TEST_F(ElevatorMoverTest, ANewTripStartsFromWhereTheOldOneWasCut) {
    mover->ActivateElevator(&Stop({0, 3, 0}));
    StepFrames(99); // 100 steps done
    // Silenced by hand, because the alarm from the first trip would still be playing and the check
    // below would prove nothing about the second.
    mover->alarmSFX->Stop();
    mover->ActivateElevator(&Stop({0, 0, 0}));
    EXPECT_TRUE(mover->alarmSFX->isPlaying());
    // After 100 steps of 0.01 m the platform is 1 m up, so the way back takes 100 frames, not the
    // 300 of the full trip.
    EXPECT_EQ(FramesToArrive(), 100);
    EXPECT_EQ(platform(), Vector3(0, 0, 0));
}

TEST_F(ElevatorMoverTest, EachRidingAgentIsDraggedOncePerFrameAndDisabledOrMissingOnesNotAtAll) {
    NavMeshAgent& twoColliders = Walker({1, 0, 1}, 2);
    NavMeshAgent& disabled = Walker({-1, 0, 1});
    NavMeshAgent& gone = Walker({1, 0, -1});
    Board(twoColliders);
    Board(disabled);
    Board(gone);
    // Two colliders on the first walker and one on each of the others make four.
    EXPECT_EQ(mover->AgentsOnPlatform.size(), 4u) << "one entry per collider";
    disabled.SetEnabled(false);
    world().Destroy(gone.gameObject());
    // Lets the destruction take effect before the riders are asked for. Of the four entries one
    // agent remains: the disabled and destroyed ones are passed over and the double entry is
    // merged.
    Step();
    ASSERT_EQ(mover->RidingAgents(), std::vector<NavMeshAgent*>{&twoColliders});

    const Vector3 parked = disabled.transform().position();
    Transform& across = Stop({5, 0, 0});
    mover->ActivateElevator(&across);
    EXPECT_NEAR(Vector3::Distance(twoColliders.destination(), platform()), 0, 0.5f) << "sent on board";
    // Taken after the activation, which itself sends the agent to the platform; an earlier reading
    // would mix that jump into the drag. Then 100 frames of 0.01 m give 1.0, where dragging once
    // per collider would give 2.0.
    const Vector3 start = twoColliders.destination();
    StepFrames(100);
    EXPECT_NEAR(twoColliders.destination().x - start.x, 1.0f, 0.02f) << "dragged 0.01 m per frame, not twice that";
    EXPECT_EQ(disabled.transform().position(), parked);

    // One collider leaving keeps the agent on board; the last one takes it off.
    auto colliders = twoColliders.gameObject().GetComponents<Collider>();
    // Each exit removes one entry, so the agent counts as riding until both of its colliders have
    // left.
    mover->OnTriggerExit(*colliders[0]);
    EXPECT_EQ(mover->RidingAgents().size(), 1u);
    mover->OnTriggerExit(*colliders[1]);
    EXPECT_TRUE(mover->RidingAgents().empty());
}

TEST_F(ElevatorMoverTest, ASecondAgentBoardingMidTripIsDraggedFromThenOn) {
    NavMeshAgent& first = Walker({0.5f, 0, 0});
    NavMeshAgent& second = Walker({-0.5f, 0, 0});
    Board(first);
    mover->ActivateElevator(&Stop({4, 0, 0}));
    StepFrames(50);
    // Read before boarding. The platform has covered about 0.5 of its 4 m by then, which leaves
    // 3.5 m of drag for the second agent.
    const Vector3 secondStart = second.destination();
    Board(second);
    FramesToArrive();
    EXPECT_NEAR(second.destination().x - secondStart.x, 3.5f, 0.05f) << "the last 350 of 400 steps";
}

TEST_F(ElevatorMoverTest, AColliderWithoutAnAgentChangesNothing) {
    GameObject& crate = Make("Crate");
    BoxCollider& box = crate.AddComponent<BoxCollider>();
    mover->OnTriggerEnter(box);
    EXPECT_TRUE(mover->AgentsOnPlatform.empty());
    // An exit for a collider that was never entered in the list must also leave it as it is.
    mover->OnTriggerExit(box);
    EXPECT_TRUE(mover->AgentsOnPlatform.empty());
}

} // namespace
} // namespace nh::test
