/*
 * Checks which button holds the selection and which state and tint it shows, driven by direct
 * calls, move directions and keys. The tests share four buttons built in SetUp and read the
 * outcome back from the world's event system. A move starts from the current selection, so the
 * navigation tests select a button first.
 */
#include <cstdlib>

#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "tests/engine/ui/UiFixture.h"

namespace nh::test {
namespace {

class Selection : public UiFixture {
protected:
    // A row of three buttons and one under the middle one:   [a] [b] [c]
    //                                                             [d]
    void SetUp() override {
        canvas = &MakeCanvas();
        a = &MakeButton({100, 300}, "A");
        b = &MakeButton({300, 300}, "B");
        c = &MakeButton({500, 300}, "C");
        // Y grows upwards, so y 100 puts this button below B at y 300. That makes Down lead from B
        // to D, and Up lead back.
        d = &MakeButton({300, 100}, "D");
    }
    Button& MakeButton(Vector2 at, const char* name) {
        RectTransform& rt = MakeRect(*canvas, at, {100, 40}, name);
        // This image is what the button tints; the colour test reads the shown colour from it.
        rt.gameObject().AddComponent<Image>();
        return rt.gameObject().AddComponent<Button>();
    }
    // Null when nothing is selected, and also once the selected object has been destroyed.
    GameObject* Selected() { return EventSystem::Of(World::Current()).currentSelectedGameObject(); }

    Canvas* canvas = nullptr;
    // Plain pointers to objects that the world owns: after a test destroys one of these buttons,
    // its pointer must not be used again.
    Button *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
};

TEST_F(Selection, SetClearAndReadTheSelectedObject) {
    EventSystem& events = EventSystem::Of(World::Current());
    EXPECT_EQ(Selected(), nullptr);
    b->Select();
    EXPECT_EQ(Selected(), &b->gameObject());
    EXPECT_EQ(b->currentSelectionState(), SelectionState::Selected);
    events.SetSelectedGameObject(&c->gameObject());
    // Selecting another object takes the state from the old one within the call, with no frame in
    // between.
    EXPECT_EQ(b->currentSelectionState(), SelectionState::Normal);
    events.SetSelectedGameObject(nullptr);
    EXPECT_EQ(Selected(), nullptr);
    EXPECT_EQ(c->currentSelectionState(), SelectionState::Normal);

    // A destroyed selection reads as none.
    d->Select();
    world().DestroyImmediate(d->gameObject());
    EXPECT_EQ(Selected(), nullptr);
}

TEST_F(Selection, AutomaticNavigationFindsTheNearestInEachDirection) {
    b->Select();
    // Within this test the type hides the fixture's Step function.
    struct Step {
        MoveDirection move;
        Button* expected;
    };
    // Each row starts where the one before ended. The second Right finds nothing beyond C and
    // stays there, and the last Up finds nothing above A. The route is B, C, C, B, D, B, A, A.
    const Step steps[] = {{MoveDirection::Right, c}, {MoveDirection::Right, c}, {MoveDirection::Left, b},
                          {MoveDirection::Down, d},  {MoveDirection::Up, b},    {MoveDirection::Left, a},
                          {MoveDirection::Up, a}};
    for (const Step& s : steps) {
        EventSystem::Of(World::Current()).Move(s.move);
        EXPECT_EQ(Selected(), &s.expected->gameObject()) << static_cast<int>(s.move);
    }
}

TEST_F(Selection, NavigationSkipsDisabledAndHonoursModes) {
    b->Select();
    // C is the only button to the right of B, so with it disabled the move has no target and the
    // selection stays.
    c->SetInteractable(false);
    EventSystem::Of(World::Current()).Move(MoveDirection::Right);
    EXPECT_EQ(Selected(), &b->gameObject());

    // D lies straight below, but this mode allows only sideways moves.
    b->navigation.mode = NavigationMode::Horizontal;
    EventSystem::Of(World::Current()).Move(MoveDirection::Down);
    EXPECT_EQ(Selected(), &b->gameObject());

    b->navigation.mode = NavigationMode::Explicit;
    // The named target wins over position: A is taken although D is the button below.
    b->navigation.selectOnDown = a;
    EventSystem::Of(World::Current()).Move(MoveDirection::Down);
    EXPECT_EQ(Selected(), &a->gameObject());

    // Wrapping: from the right end of a horizontal row back to its far left.
    c->SetInteractable(true);
    c->navigation.mode = NavigationMode::Horizontal;
    c->navigation.wrapAround = true;
    c->Select();
    EventSystem::Of(World::Current()).Move(MoveDirection::Right);
    EXPECT_EQ(Selected(), &a->gameObject());
}

TEST_F(Selection, FirstSelectedIsTakenOnceAndSubmitFlashesThePressedColour) {
    EventSystem& events = EventSystem::Of(World::Current());
    events.firstSelectedGameObject = &d->gameObject();
    Step();
    EXPECT_EQ(Selected(), &d->gameObject());
    events.SetSelectedGameObject(nullptr);
    Step();
    EXPECT_EQ(Selected(), nullptr); // not forced back every frame

    int clicks = 0;
    d->onClick.AddListener([&] { ++clicks; });
    d->Select();
    events.Submit();
    // The listener runs inside Submit; only the pressed look lasts longer and needs time to pass
    // before the state returns to Selected.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(d->currentSelectionState(), SelectionState::Pressed);
    StepSeconds(0.2f);
    EXPECT_EQ(d->currentSelectionState(), SelectionState::Selected);
}

TEST_F(Selection, ANewColourBlockTintsTheCurrentStateAtOnce) {
    Step();
    ColorBlock block = a->colors;
    block.normalColor = Color{0.25f, 0.5f, 0.75f, 1};
    block.disabledColor = Color{0.1f, 0.1f, 0.1f, 1};
    a->SetColors(block);
    // Read without a step in between: new colours for the state already shown apply at once.
    EXPECT_EQ(a->GetComponent<Image>()->tint(), block.normalColor);
    a->SetInteractable(false);
    // A change of state gets time to fade before its tint is compared.
    StepSeconds(0.2f);
    EXPECT_EQ(a->GetComponent<Image>()->tint(), block.disabledColor);
    block.disabledColor = Color{0.4f, 0, 0, 1};
    a->SetColors(block);
    EXPECT_EQ(a->GetComponent<Image>()->tint(), block.disabledColor) << "the state shown takes the new colour";
}

TEST_F(Selection, KeysAndSubmitDriveTheSelectionThroughTheInputSystem) {
    InputConfig config;
    std::string error;
    // The key bindings come from the asset folder, by default "assets" under the working
    // directory.
    const char* root = std::getenv("NH_ASSETS");
    ASSERT_TRUE(InputConfig::LoadDirectory(std::string(root ? root : "assets") + "/input", config, error)) << error;
    InputSystem& input = InputSystem::Of(world());
    input.SetConfig(config);
    InjectedInputBackend& keys = *input.injected();

    int clicks = 0;
    c->onClick.AddListener([&] { ++clicks; });
    a->Select();
    keys.KeyDown("Right Arrow");
    Step(0.02f);
    EXPECT_EQ(Selected(), &b->gameObject());
    // With the first frame this makes 0.22 s since the key went down, and the next 20 frames bring
    // it to 0.62 s. Further repeats would not show, since C is the end of the row.
    StepFrames(10, 0.02f); // held for 0.2 s: below the repeat delay
    EXPECT_EQ(Selected(), &b->gameObject());
    StepFrames(20, 0.02f); // past 0.5 s: repeats
    EXPECT_EQ(Selected(), &c->gameObject());
    keys.KeyUp("Right Arrow");
    Step(0.02f);

    keys.KeyDown("Enter");
    Step(0.02f);
    // Press and release fall in separate frames, and the count of 1 shows that the release does
    // not submit again.
    keys.KeyUp("Enter");
    Step(0.02f);
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace nh::test
