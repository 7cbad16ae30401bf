/*
 * Checks a broom that sweeps in timed strokes while it is in use and counts down the share still
 * to be swept. The fixture attaches a chore and, once Listen has been called, keeps the latest
 * slider and text messages, so the tests can compare the broom's own value with what the interface
 * was told. The share starts at 1, each finished stroke of 1.5 s takes 0.015 off, and reaching 0
 * or less completes the chore.
 */
#include "interactables/BroomInteractable.h"

#include <string>
#include <vector>

#include "core/achievements/AchievementLocalTaskTracker.h"
#include "core/hub/Message.h"
#include "tests/interactables/ItemRig.h"

namespace nh::test {
namespace {

using OrsolinClone::BroomInteractable;

class BroomInteractableTest : public ItemRig {
protected:
    ~BroomInteractableTest() override {
        Message::SliderUiToggleEvent.Remove(this, &BroomInteractableTest::OnToggle);
        Message::SliderUiSetEvent.Remove(this, &BroomInteractableTest::OnSlider);
        Message::InteractionTextUiSetEvent.Remove(this, &BroomInteractableTest::OnText);
    }
    void Listen() {
        Message::SliderUiToggleEvent.Add(this, &BroomInteractableTest::OnToggle);
        Message::SliderUiSetEvent.Add(this, &BroomInteractableTest::OnSlider);
        Message::InteractionTextUiSetEvent.Add(this, &BroomInteractableTest::OnText);
    }
    void OnToggle(bool shown) { sliderShown = shown; }
    void OnSlider(float value) { slider = value; }
    void OnText(std::string key) { text = std::move(key); }

    BroomInteractable& Broom() {
        chore = &Make("Chores").AddComponent<AchievementLocalTaskTracker>();
        chore->totalNeeded = 10;
        BroomInteractable& broom =
            MakeItem<BroomInteractable>("Broom", {0, 1, 1}, [&](BroomInteractable& b) { b.task = chore; });
        broom.transform().SetParent(holder, false);
        return broom;
    }

    // The slider starts at -1 and the text at "unset", so a message that never came cannot pass
    // for a real value or an empty text.
    AchievementLocalTaskTracker* chore = nullptr;
    bool sliderShown = false;
    float slider = -1;
    std::string text = "unset";
};

TEST_F(BroomInteractableTest, LettingGoPausesTheStrokeWhereItIsAndOnlyFinishedStrokesCount) {
    Begin();
    Listen();
    BroomInteractable& broom = Broom();
    broom.Use();
    EXPECT_TRUE(sliderShown);
    StepSeconds(0.8f); // into the upswing
    broom.UseStop();
    EXPECT_FALSE(sliderShown);
    EXPECT_EQ(text, "");
    const Quaternion paused = broom.transform().localRotation();
    StepSeconds(1.0f);
    EXPECT_EQ(broom.transform().localRotation(), paused);
    EXPECT_FLOAT_EQ(broom.percentDone, 1);
    EXPECT_FLOAT_EQ(slider, 1);
    EXPECT_EQ(text, "");

    broom.Use();
    // 0.8 s before the pause and 0.8 s now make 1.6 s, just past one stroke, so exactly one is
    // counted: 1 - 0.015 = 0.985.
    StepSeconds(0.8f); // the rest of the first stroke
    EXPECT_NEAR(broom.percentDone, 0.985f, 1e-6f);
    EXPECT_NEAR(slider, 0.985f, 1e-6f);
    EXPECT_EQ(text, BroomInteractable::SweepingGUID);
}

TEST_F(BroomInteractableTest, SixtySevenStrokesFinishTheChoreWhichIsReportedOnce) {
    Begin();
    Listen();
    BroomInteractable& broom = Broom();
    broom.Use();
    // 66 strokes take 99 s and leave 1 - 66 * 0.015 = 0.01. The 67th ends at 100.5 s, inside the
    // next wait, and brings the share to -0.005.
    StepSeconds(66 * 1.5f + 0.5f);
    EXPECT_GT(broom.percentDone, 0);
    EXPECT_FALSE(broom.complete);
    StepSeconds(1.2f);
    EXPECT_LE(broom.percentDone, 0);
    EXPECT_TRUE(broom.complete);
    EXPECT_EQ(text, BroomInteractable::SweptGUID);
    // By 106.7 s of sweeping 71 strokes are done, which puts the share at -0.065. Restarting the
    // finished broom must not report the chore a second time.
    StepSeconds(6);
    broom.UseStop();
    broom.Use();
    StepSeconds(1);
    EXPECT_LT(broom.percentDone, -0.05f); // sweeping on goes below 0
    EXPECT_EQ(chore->GetTasksComplete(), 1);
}

} // namespace
} // namespace nh::test
