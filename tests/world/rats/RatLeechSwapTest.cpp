/*
 * Checks that a RatLeechSwap turns the rats it gathered at its start into leeches for a while
 * after a delay, and that its loop ends with its object. The tests set the delay before the
 * component's first step, move the clock on, and read the outcome from which of a rat's two models
 * is active.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/time/Scheduler.h"
#include "tests/support/WorldFixture.h"
#include "world/rats/RatLeech.h"
#include "world/rats/RatLeechSwap.h"

namespace nh::test {
namespace {

class RatLeechSwapTest : public WorldFixture {
protected:
    RatLeech& MakeRat(const std::string& name) {
        GameObject& body = Make(name);
        GameObject& rat = Make("Rat", &body.transform());
        GameObject& leech = Make("Leech", &body.transform());
        leech.SetActive(false);
        RatLeech& both = body.AddComponent<RatLeech>();
        both.RatModel = &rat;
        both.LeechModel = &leech;
        return both;
    }
    // Both models are looked at, so a body showing both or neither counts as neither leech nor
    // rat.
    static bool IsLeech(const RatLeech& r) { return r.LeechModel->activeSelf() && !r.RatModel->activeSelf(); }
    static bool IsRat(const RatLeech& r) { return !r.LeechModel->activeSelf() && r.RatModel->activeSelf(); }
};

TEST_F(RatLeechSwapTest, RatsAwakeAtStartTurnToLeechesForFiveSecondsAfterTheDelay) {
    RatLeech& awake = MakeRat("Awake");
    RatLeech& asleep = MakeRat("Asleep");
    asleep.gameObject().SetActive(false);
    RatLeech& switchedOff = MakeRat("SwitchedOff");
    switchedOff.SetEnabled(false);
    GameObject& swapObject = Make("Swap");
    // Inactive during setup, so that the component starts with its delay already set.
    swapObject.SetActive(false);
    RatLeechSwap& swap = swapObject.AddComponent<RatLeechSwap>();
    swap.randomDelay = {0.5f, 0.5f}; // 30 s
    swapObject.SetActive(true);
    Step();
    RatLeech& late = MakeRat("Late");
    asleep.gameObject().SetActive(true); // woken after start: still left alone

    ASSERT_EQ(swap.rats.size(), 1u);
    struct Moment {
        float at; // seconds after start
        bool leech;
    };
    float now = 0.035f;
    // The change comes at 30 s and ends at 35; the next delay counts from there, giving 65 and 70.
    // The moments lie to either side of these because time moves in steps of 0.05 s.
    for (const Moment m : {Moment{29.8f, false}, Moment{30.2f, true}, Moment{34.8f, true}, Moment{35.2f, false},
                           Moment{64.8f, false}, Moment{65.3f, true}, Moment{70.4f, false}}) {
        StepSeconds(m.at - now, 0.05f);
        now = m.at;
        EXPECT_EQ(IsLeech(awake), m.leech) << "at " << m.at << " s";
        EXPECT_TRUE(m.leech || IsRat(awake)) << "at " << m.at << " s";
        for (const RatLeech* other : {&asleep, &switchedOff, &late}) EXPECT_TRUE(IsRat(*other)) << other->name();
    }
}

TEST_F(RatLeechSwapTest, TheLoopCarriesItsTagAndEndsWithItsObject) {
    RatLeech& rat = MakeRat("Rat");
    GameObject& swapObject = Make("Swap");
    swapObject.AddComponent<RatLeechSwap>().randomDelay = {0.01f, 0.01f};
    Step();
    EXPECT_EQ(Scheduler::PauseTag(RatLeechSwap::RoutineTag), 1);
    // A paused loop could not swap at all, so it is resumed before the object goes; otherwise the
    // check below would prove nothing.
    Scheduler::ResumeTag(RatLeechSwap::RoutineTag);
    world().Destroy(swapObject);
    // The delay is 0.6 s and a leech lasts five, so a swap would still be visible after 2 s.
    StepSeconds(2.0f);
    EXPECT_TRUE(IsRat(rat)) << "no swap after its object is gone";
    EXPECT_EQ(Scheduler::PauseTag(RatLeechSwap::RoutineTag), 0);
}

} // namespace
} // namespace nh::test
