/*
 * Tests on-screen controls from end to end: injected touches go through the input system to a
 * button or stick, which writes named elements that are then read back. The order is to inject a
 * touch, step the frames and only then read, since the touches are handled as frames run.
 */
#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/CustomControls.h"
#include "tests/engine/ui/UiFixture.h"

namespace nh::test {
namespace {

class CustomControls : public UiFixture {
protected:
    CustomControls() : input(InputSystem::Of(world())), dev(*input.injected()) {}
    float Element(const char* name) const { return input.customElement(name); }

    // Declared before dev, which is obtained from it; members are initialised in declaration
    // order.
    InputSystem& input;
    InjectedInputBackend& dev;
};

TEST_F(CustomControls, ButtonHoldsItsElementWhilePressedByOneFinger) {
    Canvas& canvas = MakeCanvas();
    CustomButton& button =
        MakeGraphic<Image>(canvas, {0, 0}, {100, 100}, "Jump").gameObject().AddComponent<CustomButton>();
    button.element = "Jump Button";
    dev.TouchDown(1, {50, 50});
    StepFrames(2);
    EXPECT_EQ(Element("Jump Button"), 1);
    // A second finger lifting from the same button does not let it go.
    dev.TouchDown(2, {60, 60});
    // Gives the second finger a frame of its own on the button, so that its lift is a real release
    // and not a touch that came and went between frames.
    Step();
    dev.TouchUp(2, {60, 60});
    StepFrames(2);
    EXPECT_EQ(Element("Jump Button"), 1);
    dev.TouchUp(1, {50, 50});
    StepFrames(2);
    EXPECT_EQ(Element("Jump Button"), 0);
}

TEST_F(CustomControls, HiddenButtonLetsGo) {
    Canvas& canvas = MakeCanvas();
    CustomButton& button =
        MakeGraphic<Image>(canvas, {0, 0}, {100, 100}, "Run").gameObject().AddComponent<CustomButton>();
    button.element = "Run Button";
    dev.TouchDown(1, {50, 50});
    StepFrames(2);
    ASSERT_TRUE(button.held());
    // No TouchUp is sent, so letting go has to come from the deactivation itself.
    button.gameObject().SetActive(false);
    StepFrames(2);
    EXPECT_EQ(Element("Run Button"), 0);
}

TEST_F(CustomControls, StickGivesTheDragOverItsRadiusWithinTheUnitCircle) {
    Canvas& canvas = MakeCanvas();
    CustomStick& stick =
        MakeGraphic<Image>(canvas, {0, 0}, {300, 300}, "Stick").gameObject().AddComponent<CustomStick>();
    stick.radius = 100;
    dev.TouchDown(3, {150, 150});
    Step();
    // The drag is (50, -20) from the start, which over a radius of 100 gives 0.5 and -0.2.
    dev.TouchMove(3, {200, 130});
    StepFrames(2);
    EXPECT_FLOAT_EQ(Element("Move X"), 0.5f);
    EXPECT_FLOAT_EQ(Element("Move Y"), -0.2f);
    // 300 pixels up would be three radii; the vector is cut back to length 1.
    dev.TouchMove(3, {150, 450});
    StepFrames(2);
    EXPECT_FLOAT_EQ(Element("Move X"), 0);
    EXPECT_FLOAT_EQ(Element("Move Y"), 1);
    dev.TouchUp(3, {150, 450});
    StepFrames(2);
    EXPECT_EQ(Element("Move X"), 0);
    EXPECT_EQ(Element("Move Y"), 0);
}

} // namespace
} // namespace nh::test
