/*
 * Feeds pointer states to the event system and checks the callbacks, ray cast hits and pointer
 * records that follow. Loggers on chosen objects append to one list in the fixture, and emptying
 * that list after each stage keeps later comparisons free of old events. Some tests call
 * ProcessPointer directly, some call RaycastAll without any pointer state, and the last goes
 * through injected devices and frame steps.
 */
#include <string>
#include <vector>

#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputSystem.h"
#include "tests/engine/ui/UiFixture.h"

namespace nh::test {
namespace {

// Writes down every pointer event it gets, with the pointer id.
class PointerLog final : public Component,
                         public PointerEnterHandler,
                         public PointerExitHandler,
                         public PointerDownHandler,
                         public PointerUpHandler,
                         public PointerClickHandler,
                         public BeginDragHandler,
                         public DragHandler,
                         public EndDragHandler {
public:
    // Not owned, and used without a null check, so it must be set before the first event arrives;
    // Logged does that right after adding the component.
    std::vector<std::string>* out = nullptr;
    void Add(const char* what, const PointerEventData& d) {
        // Builds lines such as "Left enter -1": object, event, pointer id. The expected lists
        // compare these strings exactly, order included.
        out->push_back(name() + " " + what + " " + std::to_string(d.pointerId));
    }
    void OnPointerEnter(PointerEventData& d) override { Add("enter", d); }
    void OnPointerExit(PointerEventData& d) override { Add("exit", d); }
    void OnPointerDown(PointerEventData& d) override { Add("down", d); }
    void OnPointerUp(PointerEventData& d) override { Add("up", d); }
    void OnPointerClick(PointerEventData& d) override { Add("click", d); }
    void OnBeginDrag(PointerEventData& d) override { Add("begin", d); }
    void OnDrag(PointerEventData& d) override { Add("drag", d); }
    void OnEndDrag(PointerEventData& d) override { Add("end", d); }
};

class Pointers : public UiFixture {
protected:
    // Takes any component as a handle and adds the log to the object that carries it, so a bare
    // transform works as well as an image.
    PointerLog& Logged(Component& on) {
        PointerLog& l = on.gameObject().AddComponent<PointerLog>();
        l.out = &events;
        return l;
    }
    // Hands over the lines gathered so far and leaves the list empty. An expectation that skips
    // this call would leave its lines to show up in the next one.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
    std::vector<std::string> events;
};

using Lines = std::vector<std::string>;

TEST_F(Pointers, EnterAndExitFollowThePointerAcrossTheHierarchy) {
    Canvas& canvas = MakeCanvas();
    Image& panel = MakeGraphic<Image>(canvas, {0, 0}, {400, 400}, "Panel");
    // Inside the panel, Left covers x 0 to 100 and Right 200 to 300. So x 50 and x 250 hit one
    // child each, while x 700 is beyond the 400 wide panel.
    Image& left = MakeGraphic<Image>(panel, {0, 0}, {100, 100}, "Left");
    Image& right = MakeGraphic<Image>(panel, {200, 0}, {100, 100}, "Right");
    Logged(panel);
    Logged(left);
    Logged(right);
    EventSystem& es = EventSystem::Of(World::Current());

    // One hit on the child enters the parent as well, outer object first. Leaving runs the other
    // way, inner object first.
    es.ProcessPointer(-1, {50, 50}, false, false);
    EXPECT_EQ(Take(), Lines({"Panel enter -1", "Left enter -1"}));
    es.ProcessPointer(-1, {250, 50}, false, false); // the shared parent stays entered
    EXPECT_EQ(Take(), Lines({"Left exit -1", "Right enter -1"}));
    es.ProcessPointer(-1, {700, 500}, false, false);
    EXPECT_EQ(Take(), Lines({"Right exit -1", "Panel exit -1"}));
    EXPECT_FALSE(es.IsPointerOverGameObject());
}

TEST_F(Pointers, PressDragAndReleaseGoToThePressedObject) {
    Canvas& canvas = MakeCanvas();
    Image& knob = MakeGraphic<Image>(canvas, {0, 0}, {50, 50}, "Knob");
    Logged(knob);
    EventSystem& es = EventSystem::Of(World::Current());
    // The two flags mark the moment of press and of release, not the held state: the moves that
    // follow pass false for both while the pointer is still down.
    es.ProcessPointer(3, {10, 10}, true, false);
    EXPECT_EQ(Take(), Lines({"Knob enter 3", "Knob down 3"}));
    es.ProcessPointer(3, {15, 10}, false, false); // under the drag threshold
    EXPECT_TRUE(Take().empty());
    es.ProcessPointer(3, {200, 10}, false, false); // off the knob: the drag stays with it
    // At 190 units from the press the drag starts, and its first drag event comes in the same
    // call, before the exit.
    EXPECT_EQ(Take(), Lines({"Knob begin 3", "Knob drag 3", "Knob exit 3"}));
    ASSERT_TRUE(es.pointer(3));
    EXPECT_TRUE(es.pointer(3)->dragging);
    es.ProcessPointer(3, {210, 10}, false, true); // released away from it: no click
    // The up event precedes the end of the drag. There is no second exit, since the knob was
    // already left at x 200.
    EXPECT_EQ(Take(), Lines({"Knob up 3", "Knob end 3"}));
}

TEST_F(Pointers, TopCanvasWinsAndGroupsThatDoNotBlockLetRaysThrough) {
    // The number orders the canvases: 1 is drawn over 0, so the front image must come first in the
    // hits although both cover the same area.
    Canvas& back = MakeCanvas(0, "Back");
    Canvas& front = MakeCanvas(1, "Front");
    Image& under = MakeGraphic<Image>(back, {0, 0}, {100, 100}, "Under");
    Image& over = MakeGraphic<Image>(front, {0, 0}, {100, 100}, "Over");
    PointerEventData probe;
    probe.position = {50, 50};
    std::vector<RaycastResult> hits;
    EventSystem::Of(World::Current()).RaycastAll(probe, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject.Get(), &over.gameObject());

    over.gameObject().AddComponent<CanvasGroup>().blocksRaycasts = false;
    // The vector still holds the two earlier hits, so a size of 1 also shows that RaycastAll
    // replaces the old contents rather than adding to them.
    EventSystem::Of(World::Current()).RaycastAll(probe, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].gameObject.Get(), &under.gameObject());
    under.raycastTarget = false;
    EventSystem::Of(World::Current()).RaycastAll(probe, hits);
    EXPECT_TRUE(hits.empty());
}

TEST_F(Pointers, RayCastsSeeGraphicsAddedDisabledMovedOrDestroyedAtOnce) {
    Canvas& canvas = MakeCanvas();
    PointerEventData probe;
    probe.position = {50, 50};
    std::vector<RaycastResult> hits;
    // Casts anew on each call, with no frame step after a change, so a stale list of graphics
    // would give the wrong object. The results stay in hits, where the last check reads them.
    auto hit = [&]() -> GameObject* {
        EventSystem::Of(World::Current()).RaycastAll(probe, hits);
        return hits.empty() ? nullptr : hits[0].gameObject.Get();
    };
    Image& first = MakeGraphic<Image>(canvas, {0, 0}, {100, 100}, "First");
    EXPECT_EQ(hit(), &first.gameObject());
    Image& second = MakeGraphic<Image>(canvas, {0, 0}, {100, 100}, "Second");
    EXPECT_EQ(hit(), &second.gameObject()); // drawn later, so on top
    second.SetEnabled(false);
    EXPECT_EQ(hit(), &first.gameObject());
    second.SetEnabled(true);
    // Enabled again first, so that only the inactive object can explain the miss.
    second.gameObject().SetActive(false);
    EXPECT_EQ(hit(), &first.gameObject());
    second.gameObject().SetActive(true);
    // The first sibling is drawn first and so lies beneath: second is active again but no longer
    // on top.
    second.transform().SetAsFirstSibling();
    EXPECT_EQ(hit(), &first.gameObject());
    World::Current().DestroyImmediate(first.gameObject());
    EXPECT_EQ(hit(), &second.gameObject());
    // Placed below the first canvas, which has no graphics left, so second is still the one hit.
    Canvas& elsewhere = MakeCanvas(-1, "Elsewhere");
    second.transform().SetParent(&elsewhere.transform(), false);
    EXPECT_EQ(hit(), &second.gameObject());
    // The module names the raycaster that made the hit. It has to be the one on the new canvas, or
    // the graphic would still be listed under its old one.
    EXPECT_EQ(hits[0].module.Get(), elsewhere.GetComponent<GraphicRaycaster>());
}

// A canvas shown on a screen in the world: pointer positions are mapped onto the canvas before
// its graphics are tested.
class MappedRaycaster final : public GraphicRaycaster {
public:
    Vector2 offset;
    void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) override {
        // The event data is const, so the shift is made on a copy and the caller's position stays
        // as it was. The base class then tests the graphics and fills the results.
        PointerEventData mapped = data;
        mapped.position = data.position + offset;
        GraphicRaycaster::Raycast(mapped, results);
    }
};

TEST_F(Pointers, ACanvasCanReplaceTheRayCast) {
    GameObject& go = Make("Screen");
    go.AddComponent<Canvas>();
    MappedRaycaster& caster = go.AddComponent<MappedRaycaster>();
    // The probe at (5, 5) becomes (305, 305), inside the cell that covers 300 to 320 on both axes.
    // Unshifted it would miss.
    caster.offset = {300, 300};
    Image& button = MakeGraphic<Image>(*go.GetComponent<Canvas>(), {300, 300}, {20, 20}, "Cell");
    PointerEventData probe;
    probe.position = {5, 5};
    std::vector<RaycastResult> hits;
    EventSystem::Of(World::Current()).RaycastAll(probe, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].gameObject.Get(), &button.gameObject());
}

TEST_F(Pointers, WorldObjectsUnderThePointerArePressedDraggedAndReleased) {
    Canvas& canvas = MakeCanvas();
    MakeGraphic<Image>(canvas, {0, 0}, {100, 100}, "Hud");
    GameObject& lever = Make("Lever");
    Logged(lever.transform());
    // Stands in for a camera ray and a physics ray cast: the lever fills the right half.
    EventSystem::Of(World::Current()).SetWorldPointerCast([&](Vector2 p, RaycastResult& hit) {
        // Returning false means that nothing in the world was hit; the fields of hit are filled in
        // only on the way to true.
        if (p.x < 400) return false;
        hit.gameObject = &lever;
        hit.distance = 3;
        hit.worldPosition = {p.x / 100, 0, 3};
        return true;
    });
    EventSystem& es = EventSystem::Of(World::Current());
    es.ProcessPointer(-1, {50, 50}, true, true); // the HUD is in front of the world
    EXPECT_TRUE(Take().empty());
    es.ProcessPointer(-1, {500, 50}, true, false);
    // 100 units from the press is past the drag threshold and still on the lever, so begin and
    // drag come without an exit.
    es.ProcessPointer(-1, {600, 50}, false, false);
    ASSERT_TRUE(es.pointer(-1));
    // The stored ray cast follows the pointer: x was 500 / 100 = 5 at the press and is 600 / 100 =
    // 6 after the move.
    EXPECT_NEAR(es.pointer(-1)->pointerCurrentRaycast.worldPosition.x, 6, 1e-4f);
    es.ProcessPointer(-1, {600, 50}, false, true);
    // Released over the object it pressed: that is a click too, after the drag.
    EXPECT_EQ(Take(), Lines({"Lever enter -1", "Lever down -1", "Lever begin -1", "Lever drag -1", "Lever up -1",
                             "Lever click -1", "Lever end -1"}));
}

TEST_F(Pointers, MouseAndTouchesComeFromTheInputSystem) {
    Canvas& canvas = MakeCanvas();
    Image& pad = MakeGraphic<Image>(canvas, {0, 0}, {200, 200}, "Pad");
    Logged(pad);
    InjectedInputBackend& dev = *InputSystem::Of(world()).injected();

    dev.MouseMove({100, 100});
    dev.MouseButton(0, true);
    // Injected changes reach the event system when a frame runs, so press and release get a step
    // each. The mouse shows up as pointer -1, a touch under its own id.
    Step();
    dev.MouseButton(0, false);
    Step();
    EXPECT_EQ(Take(), Lines({"Pad enter -1", "Pad down -1", "Pad up -1", "Pad click -1"}));
    dev.MouseMove({700, 500});
    Step();
    EXPECT_EQ(Take(), Lines({"Pad exit -1"}));

    dev.TouchDown(4, {50, 50});
    Step();
    // A lifted finger no longer points at anything, so after these steps the log must end with an
    // exit and the record for id 4 must be gone. The mouse stayed over the pad after its release
    // and left only when moved.
    dev.TouchUp(4, {50, 50});
    Step();
    Step();
    EXPECT_EQ(Take(), Lines({"Pad enter 4", "Pad down 4", "Pad up 4", "Pad click 4", "Pad exit 4"}));
    EXPECT_EQ(EventSystem::Of(World::Current()).pointer(4), nullptr);
}

} // namespace
} // namespace nh::test
