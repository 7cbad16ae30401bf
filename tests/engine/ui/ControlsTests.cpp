/*
 * Drives the slider, toggle and button both through their setters and through the EventSystem, and
 * checks the value, the events raised and the tint that result. Pointer tests pass a pointer id, a
 * screen position and two flags, pressed and released, to ProcessPointer; with both flags set, one
 * call makes a whole click. Listeners record what they receive, so a missing or surplus event
 * shows up as well as a wrong value.
 */
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/ui/UiFixture.h"

namespace nh::test {
namespace {

using Controls = UiFixture;

TEST_F(Controls, SliderClampsRoundsAndReportsOnlyChanges) {
    Canvas& canvas = MakeCanvas();
    Slider& slider = MakeGraphic<Image>(canvas, {0, 0}, {200, 20}).gameObject().AddComponent<Slider>();
    std::vector<float> seen;
    slider.onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    slider.SetMinValue(0);
    slider.SetMaxValue(10);

    struct Case {
        bool whole;
        float set;
        float expected;
    };
    // The cases run in order on one slider with the range 0 to 10. 42 clamps to 10 and -1 to 0; in
    // whole numbers 2.5 goes to 2, because halves round to the even neighbour. The last case
    // leaves the value at 2, which the no-change check below depends on.
    const Case cases[] = {{false, 3.25f, 3.25f}, {false, 42, 10}, {false, -1, 0}, {true, 2.6f, 3}, {true, 2.5f, 2}};
    for (const Case& c : cases) {
        slider.SetWholeNumbers(c.whole);
        slider.SetValue(c.set);
        EXPECT_FLOAT_EQ(slider.value, c.expected) << c.set;
    }
    // Drops the events raised by the cases, so the later checks count from zero.
    seen.clear();
    slider.SetValue(2); // no change: no event
    EXPECT_TRUE(seen.empty());
    slider.SetValueWithoutNotify(7);
    EXPECT_FLOAT_EQ(slider.value, 7);
    EXPECT_TRUE(seen.empty());
    slider.SetMaxValue(5); // the range shrinks under the value: it moves, and says so
    EXPECT_FLOAT_EQ(slider.value, 5);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 1);
    // Minimum and maximum are now both 0, so the position within the range would be 0 / 0; the
    // slider answers 0 instead.
    slider.SetMaxValue(0); // empty range
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 0);
}

TEST_F(Controls, SliderFollowsThePointerAndTheKeysAndMovesItsFill) {
    Canvas& canvas = MakeCanvas();
    RectTransform& area = MakeRect(canvas, {100, 100}, {200, 20}, "Slider");
    area.gameObject().AddComponent<Image>();
    Slider& slider = area.gameObject().AddComponent<Slider>();
    RectTransform& fill = MakeRect(area, {0, 0}, {0, 0}, "Fill");
    slider.fillRect = &fill;
    slider.SetMaxValue(100);

    // The slider spans x 100 to 300, so a press at 150 gives (150 - 100) / 200 * 100 = 25, and the
    // fill's right anchor follows at 0.25. The drag goes on even at 900, far outside the
    // rectangle, because the press began on the slider.
    EventSystem::Of(World::Current()).ProcessPointer(0, {150, 110}, true, false);
    EXPECT_NEAR(slider.value, 25, 1e-3f);
    EXPECT_NEAR(fill.anchorMax.x, 0.25f, 1e-4f);
    EventSystem::Of(World::Current()).ProcessPointer(0, {250, 110}, false, false); // dragged
    EXPECT_NEAR(slider.value, 75, 1e-3f);
    EventSystem::Of(World::Current()).ProcessPointer(0, {900, 110}, false, false); // past the end: clamped
    EXPECT_NEAR(slider.value, 100, 1e-3f);
    EventSystem::Of(World::Current()).ProcessPointer(0, {900, 110}, false, true);

    // The press selected the slider and the release elsewhere does not undo that. Move acts on the
    // selected object, so the key steps below depend on it.
    EXPECT_EQ(EventSystem::Of(World::Current()).currentSelectedGameObject(), &area.gameObject());
    // A key step is a tenth of the range, 100 to 90; with whole numbers it is 1, so the next step
    // gives 89.
    EventSystem::Of(World::Current()).Move(MoveDirection::Left);
    EXPECT_NEAR(slider.value, 90, 1e-3f);
    slider.SetWholeNumbers(true);
    EventSystem::Of(World::Current()).Move(MoveDirection::Left);
    EXPECT_NEAR(slider.value, 89, 1e-3f);
}

TEST_F(Controls, ToggleFlipsOnClickAndSilentSetStaysQuiet) {
    Canvas& canvas = MakeCanvas();
    Toggle& toggle = MakeGraphic<Image>(canvas, {0, 0}, {40, 40}).gameObject().AddComponent<Toggle>();
    Image& check = MakeGraphic<Image>(toggle, {0, 0}, {40, 40});
    // The check mark covers the same 40x40 area as the toggle, so it is taken out of hit testing
    // and the pointer meets the toggle's own image.
    check.raycastTarget = false;
    toggle.graphic = &check;
    std::vector<bool> seen;
    toggle.onValueChanged.AddListener([&](bool v) { seen.push_back(v); });

    EXPECT_TRUE(toggle.isOn);
    EventSystem::Of(World::Current()).ProcessPointer(0, {20, 20}, true, true);
    EXPECT_FALSE(toggle.isOn);
    EXPECT_EQ(seen, std::vector<bool>({false}));
    StepFrames(5); // the check graphic fades out
    EXPECT_FLOAT_EQ(check.tint().a, 0);

    toggle.SetIsOnWithoutNotify(true);
    EXPECT_TRUE(toggle.isOn);
    toggle.SetIsOn(true); // same value: nothing
    EXPECT_EQ(seen.size(), 1u);

    toggle.SetInteractable(false);
    EventSystem::Of(World::Current()).ProcessPointer(0, {20, 20}, true, true);
    EXPECT_TRUE(toggle.isOn);
}

TEST_F(Controls, ButtonRunsItsClickListOnlyWhenClickedWhileInteractable) {
    Canvas& canvas = MakeCanvas();
    Image& image = MakeGraphic<Image>(canvas, {0, 0}, {100, 40});
    Button& button = image.gameObject().AddComponent<Button>();
    // An authored call from a scene: a named operation on another object.
    GameObject& target = Make("Target");
    SceneEventCall call;
    call.target = &target;
    call.op = "SetActive";
    call.arg = OpArg::Bool(false);
    // The authored call and the code listener hang on the same click list, and one click must run
    // both: the target goes inactive and the counter reaches 1.
    button.onClick.AddCall(call);
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });

    EventSystem& events = EventSystem::Of(World::Current());
    // The press alone is not a click; it counts once the pointer is released over the same button.
    events.ProcessPointer(0, {50, 20}, true, false);
    events.ProcessPointer(0, {50, 20}, false, true);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(target.activeSelf());

    // Released elsewhere: no click.
    events.ProcessPointer(0, {50, 20}, true, false);
    events.ProcessPointer(0, {500, 500}, false, true);
    EXPECT_EQ(clicks, 1);

    button.SetInteractable(false);
    events.ProcessPointer(0, {50, 20}, true, true);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.currentSelectionState(), SelectionState::Disabled);
}

TEST_F(Controls, ButtonColourStatesFadeInUnscaledTime) {
    Canvas& canvas = MakeCanvas();
    Image& image = MakeGraphic<Image>(canvas, {0, 0}, {100, 40});
    Button& button = image.gameObject().AddComponent<Button>();
    button.colors.highlightedColor = Color::red();
    button.colors.fadeDuration = 0.2f;
    // Stops scaled time, so the fade can advance only if it runs on unscaled time.
    world().SetTimeScale(0);
    EventSystem::Of(World::Current()).ProcessPointer(0, {50, 20}, false, false); // hover
    EXPECT_EQ(button.currentSelectionState(), SelectionState::Highlighted);
    Step(0.1f);
    // Green is the channel to watch, as it falls from 1 in white to 0 in red. After 0.1 of the 0.2
    // seconds it must be on its way, and the three further steps carry the fade past its end.
    EXPECT_GT(image.tint().g, 0.1f);
    EXPECT_LT(image.tint().g, 0.9f);
    StepFrames(3, 0.1f);
    EXPECT_TRUE(image.tint().Equals(Color::red()));
    EXPECT_TRUE(image.color.Equals(Color::white())); // the authored colour is kept
}

} // namespace
} // namespace nh::test
