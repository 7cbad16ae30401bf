/*
 * Checks the geometry the UI hands to the renderer: which quads come out, their order, colours and
 * texture coordinates, and how they are grouped into batches. A typical test builds a canvas,
 * calls Rebuilt() and inspects the list, then changes one input and rebuilds to see that kept
 * images or text layouts follow. Others check that the render system passes the right list to the
 * screen or to a camera's texture. A quad takes four vertices and six indices, and vertices 0 and
 * 2 are opposite corners.
 */
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "tests/engine/ui/UiFixture.h"

namespace nh::test {
namespace {

using DrawList = UiFixture;

// Returns a reference to the list the UiSystem owns, not a copy. A test that compares two rebuilds
// must copy what it needs from the first one before calling this again.
const OverlayDrawList& Rebuilt() {
    UiSystem::Of(World::Current()).Rebuild();
    return UiSystem::Of(World::Current()).drawList();
}

TEST_F(DrawList, ImagesBecomeQuadsBatchedUntilTheImageChanges) {
    Canvas& canvas = MakeCanvas();
    Image& a = MakeGraphic<Image>(canvas, {10, 20}, {100, 50});
    a.color = Color::red();
    MakeGraphic<Image>(canvas, {0, 0}, {5, 5});
    auto texture = std::make_shared<Texture2D>(4, 2);
    texture->SetPixel(1, 0, Color::red());
    texture->Apply();
    Image& c = MakeGraphic<Image>(canvas, {0, 0}, {5, 5});
    c.sprite = Sprite::Create(texture);
    // Starting at pixel 2 of a texture 4 wide, the sprite's u runs from 2 / 4 = 0.5 to 4 / 4 = 1.
    c.sprite->x = 2; // the right half of the texture
    c.sprite->width = 2;

    // Three quads make 12 vertices. The first two take indices 0 to 11, so the sprite's batch
    // starts at index 12 and its first corner is vertex 8.
    const OverlayDrawList& list = Rebuilt();
    ASSERT_EQ(list.batches.size(), 2u); // two solid quads share a batch, the sprite starts one
    EXPECT_EQ(list.batches[0].image, nullptr);
    EXPECT_EQ(list.batches[0].indexCount, 12u);
    ASSERT_TRUE(list.batches[1].image);
    EXPECT_EQ(list.batches[1].image->width, 4);
    EXPECT_EQ(list.batches[1].image->rgba, texture->rgba());
    EXPECT_EQ(list.batches[1].firstIndex, 12u);
    EXPECT_FLOAT_EQ(list.vertices[8].uv.x, 0.5f);
    EXPECT_FLOAT_EQ(list.vertices[10].uv.x, 1.0f);
    ASSERT_EQ(list.vertices.size(), 12u);
    EXPECT_FLOAT_EQ(list.vertices[0].position.x, 10);
    EXPECT_FLOAT_EQ(list.vertices[0].position.y, 20);
    EXPECT_FLOAT_EQ(list.vertices[2].position.x, 110);
    EXPECT_FLOAT_EQ(list.vertices[2].position.y, 70);
    EXPECT_TRUE(list.vertices[0].color.Equals(Color::red()));
}

TEST_F(DrawList, TexturePixelsAreCopiedAgainOnlyWhenTheyChange) {
    Canvas& canvas = MakeCanvas();
    RawImage& raw = MakeGraphic<RawImage>(canvas, {0, 0}, {10, 10});
    EXPECT_TRUE(Rebuilt().vertices.empty()); // no texture: nothing, not a white box
    auto texture = std::make_shared<Texture2D>(2, 2);
    raw.texture = texture;
    const auto first = Rebuilt().batches.at(0).image;
    // An unchanged texture gives back the very same image. After SetPixel and Apply a different
    // one appears with a higher version, while the copy held in first keeps the old one available
    // for comparison.
    EXPECT_EQ(Rebuilt().batches.at(0).image, first);
    texture->SetPixel(0, 0, Color::blue());
    texture->Apply();
    const auto second = Rebuilt().batches.at(0).image;
    EXPECT_NE(second, first);
    EXPECT_GT(second->version, first->version);
    EXPECT_EQ(second->rgba, texture->rgba());
}

TEST_F(DrawList, TheRenderSystemDrawsTheListOverTheCameras) {
    Canvas& canvas = MakeCanvas();
    MakeGraphic<Image>(canvas, {0, 0}, {10, 10});
    // Nothing here calls Rebuild, so the frame step has to build the list. The frame then points
    // at the UiSystem's own list instead of holding a copy.
    Step();
    const RenderFrame& frame = RenderSystem::Of(World::Current()).BuildFrame();
    EXPECT_EQ(frame.overlay, &UiSystem::Of(World::Current()).drawList());
    EXPECT_EQ(frame.overlay->vertices.size(), 4u);
}

TEST_F(DrawList, CameraCanvasWithATargetTextureLaysOutAndDrawsThere) {
    GameObject& camObject = Make("ScreenCamera");
    Camera& camera = camObject.AddComponent<Camera>();
    // The size differs from the 800x600 screen on both axes, so a layout that still used the
    // screen would be noticed.
    camera.targetTexture = std::make_shared<RenderTexture>(256, 128);
    Canvas& canvas = MakeCanvas();
    canvas.renderMode = RenderMode::ScreenSpaceCamera;
    canvas.worldCamera = &camera;
    RectTransform& full = MakeRect(canvas, {0, 0}, {0, 0});
    full.Stretch();
    full.gameObject().AddComponent<Image>();
    EXPECT_NEAR(canvas.size().x, 256, 1e-3f);
    ExpectRect(full.screenRect(), 0, 0, 256, 128);

    // The canvas belongs to the texture, so the screen's list stays empty and the quad turns up in
    // the list looked up by target.
    const OverlayDrawList& screen = Rebuilt();
    EXPECT_TRUE(screen.vertices.empty());
    const OverlayDrawList* onTexture = UiSystem::Of(World::Current()).drawListFor(*camera.targetTexture);
    ASSERT_TRUE(onTexture);
    EXPECT_EQ(onTexture->vertices.size(), 4u);

    // The frame hands that list to the camera drawing into the texture, and to no other view.
    Step();
    const RenderFrame& frame = RenderSystem::Of(World::Current()).BuildFrame();
    // Starts false so that the test also fails when no view has the texture as its target.
    bool drawnByItsCamera = false;
    for (const CameraView& view : frame.cameras) {
        if (view.target == camera.targetTexture)
            drawnByItsCamera = view.overlay == UiSystem::Of(World::Current()).drawListFor(*camera.targetTexture);
        else
            EXPECT_EQ(view.overlay, nullptr) << view.name;
    }
    EXPECT_TRUE(drawnByItsCamera);
}

TEST_F(DrawList, CanvasesDrawInSortingOrderAndInactiveOnesNotAtAll) {
    Canvas& top = MakeCanvas(5, "Top");
    Canvas& bottom = MakeCanvas(-1, "Bottom");
    Canvas& hidden = MakeCanvas(10, "Hidden");
    // Each image has its own x position, which tells whose quad is whose in the list. The hidden
    // canvas has the highest order and would come last if it were drawn, so the count of 8
    // vertices rules it out.
    MakeGraphic<Image>(top, {1, 0}, {1, 1}).color = Color::blue();
    MakeGraphic<Image>(bottom, {2, 0}, {1, 1}).color = Color::green();
    MakeGraphic<Image>(hidden, {3, 0}, {1, 1});
    hidden.gameObject().SetActive(false);

    const OverlayDrawList& list = Rebuilt();
    ASSERT_EQ(list.vertices.size(), 8u);
    EXPECT_FLOAT_EQ(list.vertices[0].position.x, 2); // bottom first
    EXPECT_FLOAT_EQ(list.vertices[4].position.x, 1);
}

TEST_F(DrawList, DisabledGraphicsAndTransparentGroupsDrawNothing) {
    Canvas& canvas = MakeCanvas();
    Image& off = MakeGraphic<Image>(canvas, {0, 0}, {10, 10});
    off.SetEnabled(false);
    RectTransform& panel = MakeRect(canvas, {0, 0}, {10, 10});
    CanvasGroup& group = panel.gameObject().AddComponent<CanvasGroup>();
    Image& faded = MakeGraphic<Image>(panel, {0, 0}, {10, 10});
    group.alpha = 0.5f;
    // Four vertices mean that the disabled image is gone and the faded one remains, its alpha
    // multiplied by the group's 0.5. At a group alpha of 0 the quad is left out altogether, not
    // sent as an invisible one.
    EXPECT_EQ(Rebuilt().vertices.size(), 4u);
    EXPECT_FLOAT_EQ(Rebuilt().vertices[0].color.a, 0.5f);
    group.alpha = 0;
    EXPECT_TRUE(Rebuilt().vertices.empty());
    (void)faded;
}

TEST_F(DrawList, RectMaskClipsChildrenIntoTheirOwnBatch) {
    Canvas& canvas = MakeCanvas();
    RectTransform& viewport = MakeRect(canvas, {100, 100}, {50, 50});
    viewport.gameObject().AddComponent<RectMask>();
    MakeGraphic<Image>(viewport, {0, 0}, {10, 10});     // inside
    // Positions are relative to the viewport, so this one lands at 600, 600 while the mask ends at
    // 150, 150.
    MakeGraphic<Image>(viewport, {500, 500}, {10, 10}); // wholly outside: left out
    MakeGraphic<Image>(canvas, {0, 0}, {10, 10});       // not masked

    const OverlayDrawList& list = Rebuilt();
    // None of the images has a sprite, so it is the change of clip that splits the batches. Six
    // indices in the first one confirm that a single masked quad survived.
    ASSERT_EQ(list.batches.size(), 2u);
    EXPECT_TRUE(list.batches[0].clip);
    EXPECT_FLOAT_EQ(list.batches[0].clipX, 100);
    EXPECT_FLOAT_EQ(list.batches[0].clipY, 100);
    EXPECT_FLOAT_EQ(list.batches[0].clipWidth, 50);
    EXPECT_FLOAT_EQ(list.batches[0].clipHeight, 50);
    EXPECT_EQ(list.batches[0].indexCount, 6u);
    EXPECT_FALSE(list.batches[1].clip);
}

TEST_F(DrawList, FilledImageDrawsItsFillAmount) {
    Canvas& canvas = MakeCanvas();
    Image& bar = MakeGraphic<Image>(canvas, {0, 0}, {200, 10});
    bar.type = ImageType::Filled;
    bar.SetFillAmount(0.25f);
    const OverlayDrawList& list = Rebuilt();
    ASSERT_EQ(list.vertices.size(), 4u);
    // A quarter of 200 is 50. The u coordinate is cut by the same share, so the picture is cropped
    // and not squeezed.
    EXPECT_FLOAT_EQ(list.vertices[1].position.x, 50);
    EXPECT_FLOAT_EQ(list.vertices[1].uv.x, 0.25f);
    // Fills from the opposite end, so the quad starts at 200 - 50 = 150.
    bar.fillOrigin = 1;
    EXPECT_FLOAT_EQ(Rebuilt().vertices[0].position.x, 150);
    // A negative amount clamps to 0, and an empty fill adds no quad.
    bar.SetFillAmount(-3);
    EXPECT_TRUE(Rebuilt().vertices.empty());
}

TEST_F(DrawList, TextDrawsGlyphsFromTheAtlasPage) {
    Canvas& canvas = MakeCanvas();
    Text& label = MakeGraphic<Text>(canvas, {10, 10}, {300, 40});
    label.text = "Hi <b>there</b>";
    label.fontSize = 20;
    label.color = Color::yellow();
    const OverlayDrawList& list = Rebuilt();
    ASSERT_FALSE(list.batches.empty());
    // "Hi" and "there" make 2 + 5 = 7 glyphs; the tags are markup and are not drawn.
    EXPECT_EQ(list.vertices.size(), 7u * 4u); // spaces draw nothing
    for (const OverlayBatch& b : list.batches) {
        ASSERT_TRUE(b.image);
        EXPECT_EQ(b.image->width, 1024);
    }
    // Every glyph lies inside the label's rectangle and carries the label's colour.
    for (const OverlayVertex& v : list.vertices) {
        EXPECT_GE(v.position.x, 10);
        EXPECT_LE(v.position.x, 310);
        EXPECT_GE(v.position.y, 10);
        EXPECT_LE(v.position.y, 50);
        EXPECT_TRUE(v.color.Equals(Color::yellow()));
    }
    // The page holds coverage where the first glyph was drawn.
    const OverlayImage& page = *list.batches[0].image;
    // Opposite corners of the first glyph. Scaled by the page size of 1024, their texture
    // coordinates bound the texels to scan, and the + 3 in the index picks the alpha byte of each
    // four-byte pixel. If the two corners were in the other order, the loops would not run and the
    // count would stay 0.
    const OverlayVertex& lo = list.vertices[0];
    const OverlayVertex& hi = list.vertices[2];
    int covered = 0;
    for (int y = static_cast<int>(lo.uv.y * 1024); y < static_cast<int>(hi.uv.y * 1024); ++y)
        for (int x = static_cast<int>(lo.uv.x * 1024); x < static_cast<int>(hi.uv.x * 1024); ++x)
            covered += page.rgba[(static_cast<size_t>(y) * 1024 + static_cast<size_t>(x)) * 4 + 3] > 128;
    EXPECT_GT(covered, 10);
}

TEST_F(DrawList, KeptTextLayoutIsRedoneWhenTheTextColourOrBoxChanges) {
    Canvas& canvas = MakeCanvas();
    Text& label = MakeGraphic<Text>(canvas, {10, 10}, {300, 40});
    label.text = "ab";
    label.fontSize = 20;
    EXPECT_EQ(Rebuilt().vertices.size(), 2u * 4u);
    // A second rebuild with nothing changed takes the kept layout, which must give the same
    // glyphs.
    EXPECT_EQ(Rebuilt().vertices.size(), 2u * 4u);
    label.text = "abcd";
    EXPECT_EQ(Rebuilt().vertices.size(), 4u * 4u);
    label.color = Color::red();
    EXPECT_TRUE(Rebuilt().vertices[0].color.Equals(Color::red()));
    const float before = Rebuilt().vertices[0].position.x;
    // Only the box moves, from x 10 to 110, so each glyph should shift by 100 without a new line
    // break.
    label.GetComponent<RectTransform>()->anchoredPosition = {110, 10};
    EXPECT_NEAR(Rebuilt().vertices[0].position.x, before + 100, 1e-3f);
    label.GetComponent<RectTransform>()->sizeDelta = {20, 40}; // two glyphs a line, no room for a second line
    EXPECT_LT(Rebuilt().vertices.size(), 4u * 4u);
}

// Asked for every frame (a typewriter's label), the layout is kept until the text or the box changes.
TEST_F(DrawList, TheLayoutALabelGivesFollowsItsTextAndItsBox) {
    Canvas& canvas = MakeCanvas();
    Text& label = MakeGraphic<Text>(canvas, {10, 10}, {300, 40});
    label.fontSize = 20;
    label.text = "abcd";
    EXPECT_EQ(label.Layout().glyphs.size(), 4u);
    // The address of the glyph storage stands for the identity of the layout: equal contents alone
    // would not show that it was kept.
    const PlacedGlyph* kept = label.Layout().glyphs.data();
    EXPECT_EQ(label.Layout().glyphs.data(), kept) << "nothing changed: the same layout";
    label.text = "ab";
    EXPECT_EQ(label.Layout().glyphs.size(), 2u);
    label.text = "ab cd";
    EXPECT_EQ(label.Layout().lineCount, 1);
    // At 30 units the text breaks at the space, and the height of 80 leaves room for the second
    // line. Halving the font size further down narrows the glyphs enough to fit one line again.
    label.GetComponent<RectTransform>()->sizeDelta = {30, 80};
    EXPECT_EQ(label.Layout().lineCount, 2);
    label.fontSize = 10;
    EXPECT_EQ(label.Layout().lineCount, 1);
}

TEST_F(DrawList, TextOnAScaledCanvasIsRasterisedAtScreenSize) {
    auto glyphHeight = [&](float scale) {
        UiSystem::Of(World::Current()).SetScreenSize({800 * scale, 600 * scale});
        const OverlayDrawList& list = Rebuilt();
        EXPECT_EQ(list.vertices.size(), 4u);
        // EXPECT_EQ does not leave the lambda on failure, and ASSERT_EQ cannot be used where a
        // value is returned, so an empty list is handled here before it is indexed.
        return list.vertices.empty() ? 0.0f : list.vertices[2].position.y - list.vertices[0].position.y;
    };
    Canvas& canvas = MakeCanvas();
    CanvasScaler& scaler = canvas.gameObject().AddComponent<CanvasScaler>();
    scaler.uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Text& label = MakeGraphic<Text>(canvas, {0, 0}, {200, 100});
    label.text = "H";
    label.fontSize = 20;
    // Doubling the screen doubles the canvas scale, so the glyph should come out twice as tall.
    // The tolerance of 2 pixels leaves room for rounding in the rasterised glyph.
    const float one = glyphHeight(1), two = glyphHeight(2);
    EXPECT_GT(one, 10);
    EXPECT_NEAR(two, 2 * one, 2);
}

TEST_F(DrawList, BestFitLabelReportsItsSizeAndMissingFontDrawsNothing) {
    Canvas& canvas = MakeCanvas();
    Text& label = MakeGraphic<Text>(canvas, {0, 0}, {60, 30});
    label.text = "Continue";
    label.resizeTextForBestFit = true;
    label.resizeTextMinSize = 5;
    label.resizeTextMaxSize = 40;
    label.horizontalOverflow = HorizontalWrapMode::Overflow;
    // Repeats the label's font, box and overflow by hand, so that BestFitSize can be called
    // directly as the reference. These fields must match the label's, or the two sizes would no
    // longer be comparable.
    TextSettings s;
    s.font = label.LoadedFont();
    s.width = 60;
    s.height = 30;
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_EQ(label.resolvedFontSize(), BestFitSize("Continue", s, 5, 40));
    // Staying below the maximum shows that the box limited the size.
    EXPECT_LT(label.resolvedFontSize(), 40);
    EXPECT_LE(label.preferredWidth(), 60.01f);

    // An unknown family must not stop the rebuild: the label yields no quads and the name goes to
    // the log.
    label.font = "NoSuchFamily";
    EXPECT_TRUE(Rebuilt().vertices.empty());
    EXPECT_TRUE(log.Contains("NoSuchFamily"));
}

TEST_F(DrawList, TurnedGraphicIsDrawnAboutItsPivotAsSeenFaceOn) {
    Canvas& canvas = MakeCanvas();
    Image& needle = MakeGraphic<Image>(canvas, {100, 100}, {10, 40});
    needle.rectTransform()->pivot = {0.5f, 0};
    // Read after the pivot is set, because the new pivot shifts the rectangle, and before any
    // rotation. The pivot point is the middle of its bottom edge.
    const UiRect r = needle.rectTransform()->screenRect();
    const Vector2 pivot{r.x + r.width * 0.5f, r.y};
    const std::vector<OverlayVertex> flat = Rebuilt().vertices;
    ASSERT_EQ(flat.size(), 4u);
    struct Case {
        Vector3 euler;
        // A corner at (dx, dy) from the pivot lands at dx times the x axis plus dy times the y
        // axis. For the quarter turn, the top right corner (5, 40) goes to (0 * 5 - 1 * 40, 1 * 5
        // + 0 * 40) = (-40, 5); in the last case it goes to (40, 5).
        float xx, xy, yx, yy; // where the x and y axes of the picture end up on screen
    } cases[] = {
        {{0, 0, 90}, 0, 1, -1, 0},  // a quarter turn anticlockwise
        {{0, 180, 0}, -1, 0, 0, 1}, // seen from behind: mirrored left to right
        {{0, 180, 90}, 0, 1, 1, 0}, // from behind, a positive angle turns clockwise
    };
    for (const Case& c : cases) {
        // Replaces the previous rotation, so each case starts from the unturned picture and is
        // compared with the corners saved in flat.
        needle.transform().SetLocalRotation(Quaternion::Euler(c.euler));
        const OverlayDrawList& list = Rebuilt();
        ASSERT_EQ(list.vertices.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            const float dx = flat[i].position.x - pivot.x, dy = flat[i].position.y - pivot.y;
            EXPECT_NEAR(list.vertices[i].position.x, pivot.x + c.xx * dx + c.yx * dy, 1e-3f) << c.euler.z << " " << i;
            EXPECT_NEAR(list.vertices[i].position.y, pivot.y + c.xy * dx + c.yy * dy, 1e-3f) << c.euler.z << " " << i;
        }
    }
}

} // namespace
} // namespace nh::test
