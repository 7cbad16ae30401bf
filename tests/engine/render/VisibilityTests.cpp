/*
 * Places a box in front of a camera, steps the world and checks the visibility callbacks, the
 * draws recorded by the null back end and the bounds of renderers. Watcher writes its callbacks
 * into a list held by the fixture, so a test can read their number and order even after the box is
 * gone. A renderer counts as seen when at least one enabled camera sees it, and listeners hear
 * changes of that state, not every frame. The material tests at the end need no fixture or frame
 * and check copies and stored values directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Decal.h"
#include "engine/render/Material.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/VisibilityListener.h"
#include "tests/support/WorldFixture.h"

namespace nh {
namespace {

// Records visibility callbacks in order. The list must be set before the first step, because both
// callbacks write through the pointer without a check. The two flags let a test destroy the object
// from inside a callback or keep the listener hearing while disabled.
struct Watcher : Component, VisibilityListener {
    std::vector<std::string>* calls = nullptr;
    bool destroyOnVisible = false;
    void OnBecameVisible() override {
        calls->push_back("visible");
        if (destroyOnVisible) World::Current().Destroy(gameObject());
    }
    void OnBecameInvisible() override { calls->push_back("invisible"); }
    bool HearsVisibilityWhileDisabled() const override { return hearsWhileDisabled; }
    bool hearsWhileDisabled = false;
};

class VisibilityTest : public test::WorldFixture {
protected:
    void SetUp() override {
        camera = &Make("Camera").AddComponent<Camera>();
        box = &Make("Box");
        box->transform().SetPosition({0, 0, 10});
        renderer = &box->AddComponent<MeshRenderer>();
        watcher = &box->AddComponent<Watcher>();
        watcher->calls = &calls;
    }
    // These pointers refer to objects in the fixture's world. Those to the box and its components
    // must not be used once a test has destroyed the box, while the call list stays readable.
    Camera* camera = nullptr;
    GameObject* box = nullptr;
    MeshRenderer* renderer = nullptr;
    Watcher* watcher = nullptr;
    std::vector<std::string> calls;
};

TEST_F(VisibilityTest, BecomesVisibleOnceThenInvisibleWhenItLeavesTheView) {
    // Three frames in view must give a single call, since the state changes only in the first.
    StepFrames(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"visible"}));
    EXPECT_TRUE(renderer->isVisible());
    box->transform().SetPosition({0, 0, -10});
    StepFrames(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"visible", "invisible"}));
    EXPECT_FALSE(renderer->isVisible());
}

TEST_F(VisibilityTest, DisabledRendererCameraOrMaskedLayerCountAsUnseen) {
    Step();
    renderer->SetEnabled(false);
    Step();
    renderer->SetEnabled(true);
    Step();
    camera->SetEnabled(false);
    Step();
    // The camera comes back in the same step that masks the box's layer, so the box goes from
    // unseen to unseen and no fifth call is made.
    camera->SetEnabled(true);
    box->SetLayer(3);
    camera->cullingMask = ~(1 << 3);
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"visible", "invisible", "visible", "invisible"}));
}

TEST_F(VisibilityTest, AnySecondCameraKeepsItVisibleAndDisabledListenersAreSkipped) {
    auto* second = &Make("Second").AddComponent<Camera>();
    second->transform().SetRotation(Quaternion::Euler(0, 180, 0));
    Step();
    camera->transform().SetRotation(Quaternion::Euler(0, 180, 0)); // both look away now
    // The swap is finished before the next step. The moment when neither camera faced the box
    // falls between two passes and causes no invisible call.
    second->transform().SetRotation(Quaternion::identity());
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"visible"}));
    watcher->SetEnabled(false);
    // The first camera still looks away, so this leaves the box unseen. The renderer's state
    // changes all the same, and only the call to the disabled watcher is left out.
    second->SetEnabled(false);
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"visible"}));
    EXPECT_FALSE(renderer->isVisible());
}

TEST_F(VisibilityTest, AListenerThatAsksHearsItsRendererWhileDisabled) {
    // Set before the first step, so that the disabled watcher also hears the box come into view.
    // Without this flag both calls would be skipped, as for the disabled watcher in the test
    // above.
    watcher->hearsWhileDisabled = true;
    watcher->SetEnabled(false);
    Step();
    box->transform().SetPosition({0, 0, -10});
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"visible", "invisible"}));
}

TEST_F(VisibilityTest, EachCameraAnswersForItsOwnViewAlone) {
    auto& behind = Make("Behind").AddComponent<Camera>();
    behind.transform().SetRotation(Quaternion::Euler(0, 180, 0));
    auto& near = Make("Near").AddComponent<Camera>();
    near.farClipPlane = 5.0f;
    auto& masked = Make("Masked").AddComponent<Camera>();
    // Clears bit 0, the layer the box is on here, and leaves every other layer visible.
    masked.cullingMask = ~1;
    auto& off = Make("Off").AddComponent<Camera>();
    off.SetEnabled(false);
    struct Case {
        const char* what;
        Vector3 boxAt;
        Camera* camera;
        bool rendererOn;
        bool seen;
    };
    const Case cases[] = {
        {"in view", {0, 0, 10}, camera, true, true},
        {"behind the camera", {0, 0, 10}, &behind, true, false},
        {"seen by the camera looking the other way", {0, 0, -10}, &behind, true, true},
        {"beyond the far plane", {0, 0, 10}, &near, true, false},
        {"within the far plane", {0, 0, 4}, &near, true, true},
        {"its layer culled", {0, 0, 10}, &masked, true, false},
        {"a disabled camera still has a view", {0, 0, 10}, &off, true, true},
        {"its renderer disabled", {0, 0, 10}, camera, false, false},
    };
    // No step is run: the answer comes from the current transforms and settings, not from a stored
    // pass. Position and renderer state are set anew for every case, so the cases do not depend on
    // their order. The camera's enabled flag plays no part, as the case with the disabled one
    // shows.
    for (const Case& c : cases) {
        box->transform().SetPosition(c.boxAt);
        renderer->SetEnabled(c.rendererOn);
        EXPECT_EQ(renderer->IsVisibleFrom(*c.camera), c.seen) << c.what;
    }
}

TEST_F(VisibilityTest, CallbackMayDestroyItsObject) {
    watcher->destroyOnVisible = true;
    // Gives the pass another visible renderer to handle besides the one whose object is destroyed
    // by its own callback.
    Make("Other").AddComponent<MeshRenderer>().transform().SetPosition({0, 0, 5});
    StepFrames(3);
    // The destroyed box gets no closing invisible call, though it is no longer seen.
    EXPECT_EQ(calls, (std::vector<std::string>{"visible"}));
    EXPECT_EQ(GameObject::Find("Box"), nullptr);
}

TEST_F(VisibilityTest, NullBackEndRecordsTheDrawsOfEachCamera) {
    renderer->SetSharedMaterial(std::make_shared<Material>("Unlit/Color"));
    // Stands behind the camera, so the frame must hold the box's draw alone.
    Make("Behind").AddComponent<MeshRenderer>().transform().SetPosition({0, 0, -5});
    Step();
    const RenderFrame& frame = RenderSystem::Of(World::Current()).nullBackend()->lastFrame();
    ASSERT_EQ(frame.cameras.size(), 1u);
    ASSERT_EQ(frame.cameras[0].draws.size(), 1u);
    EXPECT_EQ(frame.cameras[0].draws[0].objectName(), "Box");
    EXPECT_EQ(frame.cameras[0].draws[0].material->shaderName(), "Unlit/Color");
}

TEST_F(VisibilityTest, ADecalIsDrawnOffItsSurfaceByTheNudgeAndItsOwnOffset) {
    // Takes the box out of the frame so that the decal is the only draw and index 0 is surely its
    // own.
    renderer->SetEnabled(false);
    GameObject& mark = Make("Mark");
    mark.transform().SetPosition({0, 0, 8}); // on a wall facing the camera; forward points into the wall
    Decal& decal = mark.AddComponent<Decal>();
    for (float offset : {0.0f, 0.0005f}) {
        decal.offsetDistance = offset;
        Step();
        const RenderFrame& frame = RenderSystem::Of(World::Current()).nullBackend()->lastFrame();
        ASSERT_EQ(frame.cameras[0].draws.size(), 1u);
        // Both distances are taken off z, because the decal moves back against its forward
        // direction, towards the camera. With an offset of 0 the nudge alone remains.
        EXPECT_NEAR(frame.cameras[0].draws[0].model.GetPosition().z, 8 - Decal::SurfaceNudge - offset, 1e-6f) << offset;
    }
}

TEST_F(VisibilityTest, PrimitiveBoundsFollowScaleAndRotation) {
    box->transform().SetLocalScale({2, 1, 1});
    box->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    // The scaled box has half sizes 1, 0.5 and 0.5, and a quarter turn about y swaps the first and
    // last, giving x 0.5 and z 1. The bounds are read without a step, so they follow the transform
    // at once.
    const Bounds b = renderer->bounds();
    EXPECT_NEAR(b.extents.x, 0.5f, 1e-4);
    EXPECT_NEAR(b.extents.z, 1.0f, 1e-4);
    EXPECT_NEAR(b.center.z, 10.0f, 1e-4);
    renderer->primitive = PrimitiveType::Capsule;
    // The capsule is two units tall against the box's one, so its half height is 1. The turn about
    // y does not affect it.
    EXPECT_NEAR(renderer->bounds().extents.y, 1.0f, 1e-4);
}

TEST_F(VisibilityTest, DrawListsFollowRenderersComingGoingAndRenamedFromFrameToFrame) {
    GameObject& second = Make("Second");
    second.transform().SetPosition({1, 0, 10});
    second.AddComponent<MeshRenderer>();
    GameObject& third = Make("Third");
    third.transform().SetPosition({-1, 0, 10});
    third.AddComponent<MeshRenderer>();
    // Reads the last frame afresh on each call, so it has to follow a step to show a change.
    auto names = [] {
        std::vector<std::string> found;
        for (const DrawCall& d : RenderSystem::Of(World::Current()).nullBackend()->lastFrame().cameras[0].draws)
            found.push_back(d.objectName());
        return found;
    };
    Step();
    EXPECT_EQ(names(), (std::vector<std::string>{"Box", "Second", "Third"}));
    second.SetActive(false);
    third.SetName("Third, now with a name longer than any short string");
    // The next frame has to drop the inactive object and show the new name, with nothing carried
    // over from the frame before.
    Step();
    EXPECT_EQ(names(), (std::vector<std::string>{"Box", "Third, now with a name longer than any short string"}));
    second.SetActive(true);
    Step();
    EXPECT_EQ(names().size(), 3u);
    // Second returns to its place between the others and is not appended at the end.
    EXPECT_EQ(names()[1], "Second");
}

TEST_F(VisibilityTest, ShadowOnlyAndMeshlessRenderersAreSeenButNotDrawn) {
    renderer->shadowCastingMode = ShadowCastingMode::ShadowsOnly;
    auto& meshless = Make("Meshless").AddComponent<MeshRenderer>();
    // Has no mesh to draw but still counts for visibility, just as the shadow-only box does. Being
    // seen and being drawn are decided separately.
    meshless.primitive = PrimitiveType::None;
    meshless.transform().SetPosition({0, 0, 5});
    Step();
    EXPECT_TRUE(renderer->isVisible());
    EXPECT_TRUE(meshless.isVisible());
    EXPECT_TRUE(RenderSystem::Of(world()).nullBackend()->lastFrame().cameras[0].draws.empty());
}

TEST_F(VisibilityTest, EachRendererKindIsDrawnAsItself) {
    auto& sprite = Make("Sprite").AddComponent<SpriteRenderer>();
    sprite.sprite = std::make_shared<Sprite>();
    sprite.sprite->width = sprite.sprite->height = 100;
    sprite.transform().SetPosition({0, 0, 8});
    auto& text = Make("Text").AddComponent<TextMesh>();
    text.text = "Hello";
    text.transform().SetPosition({0, 0, 6});
    Step();
    // Creation order and far-to-near order agree here (z 10, 8, 6), so the indices below hold
    // under either.
    const auto& draws = RenderSystem::Of(world()).nullBackend()->lastFrame().cameras[0].draws;
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].kind, DrawKind::Mesh);
    EXPECT_EQ(draws[0].mesh, Mesh::Primitive(PrimitiveType::Box));
    EXPECT_EQ(draws[1].kind, DrawKind::Sprite);
    EXPECT_EQ(draws[1].mesh, Mesh::Primitive(PrimitiveType::Quad));
    EXPECT_EQ(draws[2].kind, DrawKind::Text);
    EXPECT_EQ(draws[2].text, "Hello");
}

TEST_F(VisibilityTest, VisibilityAskedByHandLooksAgainRatherThanAtTheLastRender) {
    Step();
    EXPECT_TRUE(renderer->isVisible());
    box->transform().SetPosition({0, 0, -10});
    // Runs the visibility pass by itself, without a step. It refreshes the renderer's state and
    // also notifies listeners, so the invisible call arrives here.
    RenderSystem::Of(world()).UpdateVisibility();
    EXPECT_FALSE(renderer->isVisible());
    EXPECT_EQ(calls, (std::vector<std::string>{"visible", "invisible"}));
}

TEST(MaterialTest, OwnMaterialIsACopyMadeOnFirstUseAndLeavesTheSharedOneAlone) {
    World world;
    auto shared = std::make_shared<Material>("Standard");
    shared->SetColor(Color::red());
    auto& go = world.CreateObject("A");
    auto* a = &go.AddComponent<MeshRenderer>();
    auto* b = &world.CreateObject("B").AddComponent<MeshRenderer>();
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);
    EXPECT_FALSE(a->hasOwnMaterial());
    // The first call to material() makes the copy, and the colour goes into that. From then on a's
    // sharedMaterial() returns the copy as well, which is why it reads blue below while b still
    // reads red.
    a->material().SetColor(Color::blue());
    Material* own = &a->material();
    // A second call must return the same copy, or changes made through the first would be lost.
    EXPECT_EQ(&a->material(), own);
    EXPECT_EQ(shared->color(), Color::red());
    EXPECT_EQ(b->sharedMaterial()->color(), Color::red());
    EXPECT_EQ(a->sharedMaterial()->color(), Color::blue());
    // Assigning a shared material gives up the renderer's own copy, so the pointer taken above is
    // not to be used after this.
    a->SetSharedMaterial(shared);
    EXPECT_FALSE(a->hasOwnMaterial());
}

TEST(MaterialTest, ValuesKeywordsTextureTransformsAndHasProperty) {
    Material m("Filters/Gamma");
    // Known before any value is set, so it comes with the shader name given to the constructor. A
    // name foreign to the shader, such as _Custom, counts as a property only after a value is
    // stored under it.
    EXPECT_TRUE(m.HasProperty("_Gamma"));
    EXPECT_FALSE(m.HasProperty("_Custom"));
    m.SetInt("_Custom", 3);
    EXPECT_TRUE(m.HasProperty("_Custom"));
    // Numbers are stored so that a value set as an integer can be read as a float, and a missing
    // one reads as 0.
    EXPECT_FLOAT_EQ(m.GetFloat("_Custom"), 3.0f);
    EXPECT_EQ(m.GetInt("_Missing"), 0);
    m.SetVector("_V", {1, 2, 3, 4});
    // Vectors and colours share their storage by position, so b is the third component, 3.
    EXPECT_EQ(m.GetColor("_V").b, 3.0f);
    EXPECT_EQ(m.GetTextureScale(), (Vector2{1, 1}));
    m.SetTextureOffset({0.5f, 0.25f});
    EXPECT_EQ(m.GetTextureOffset(), (Vector2{0.5f, 0.25f}));
    // Setting the offset must leave the scale at its default of 1, 1.
    EXPECT_EQ(m.GetTextureScale(), (Vector2{1, 1}));
    m.EnableKeyword("FOG_ON");
    EXPECT_TRUE(m.IsKeywordEnabled("FOG_ON"));
    m.DisableKeyword("FOG_ON");
    EXPECT_FALSE(m.IsKeywordEnabled("FOG_ON"));
    Material unknown("Game/Custom");
    // A shader name that is not a known one is kept as given and does not fall back to another.
    EXPECT_EQ(unknown.shaderName(), "Game/Custom");
}

} // namespace
} // namespace nh
