/*
 * Checks how text placed in the world is laid out, culled and drawn. The WorldTextTest cases build
 * a camera and a TextMesh, step the world so that the text is laid out, then measure the mesh's
 * own glyph list or the text draw recorded by the null render back end. A change to text, size or
 * position is read back only after another step. The last test renders through a window fixture
 * instead and counts bright pixels, so it can be skipped.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/OverlayDrawList.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/WindowTestFixture.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

class WorldTextTest : public WorldFixture {
protected:
    WorldTextTest() { UiSystem::Of(World::Current()); }

    // Each call adds a camera along with the label, so a test that calls this in a loop gathers
    // cameras. The default position, five units along z, is in the camera's view.
    TextMesh& MakeText(const std::string& text, TextAnchor anchor, Vector3 position = {0, 0, 5}) {
        Make("Camera").AddComponent<Camera>();
        GameObject& go = Make("Label");
        go.transform().SetPosition(position);
        TextMesh& mesh = go.AddComponent<TextMesh>();
        mesh.text = text;
        mesh.anchor = anchor;
        return mesh;
    }

    // Returns the first text draw of the frame's first camera, or null when there is no camera or
    // no text was drawn. The pointer reaches into the recorded frame, so read it before stepping
    // again.
    const DrawCall* TextDraw() {
        const RenderFrame& frame = RenderSystem::Of(World::Current()).nullBackend()->lastFrame();
        if (frame.cameras.empty()) return nullptr;
        for (const DrawCall& d : frame.cameras[0].draws)
            if (d.kind == DrawKind::Text) return &d;
        return nullptr;
    }

    struct Box {
        Vector2 min, max;
    };
    // Both corners start at the first vertex and widen over the rest. The list must therefore have
    // at least one vertex, since front() on an empty vector is undefined.
    static Box Extent(const OverlayDrawList& list) {
        Box b{list.vertices.front().position, list.vertices.front().position};
        for (const OverlayVertex& v : list.vertices) {
            b.min = {std::min(b.min.x, v.position.x), std::min(b.min.y, v.position.y)};
            b.max = {std::max(b.max.x, v.position.x), std::max(b.max.y, v.position.y)};
        }
        return b;
    }
};

TEST_F(WorldTextTest, TheNullBackEndRecordsOneTexturedQuadPerVisibleGlyph) {
    TextMesh& mesh = MakeText("HO USE", TextAnchor::UpperLeft);
    mesh.color = Color::red();
    Step();
    const DrawCall* draw = TextDraw();
    ASSERT_TRUE(draw);
    ASSERT_TRUE(draw->glyphs);
    const OverlayDrawList& glyphs = *draw->glyphs;
    // Each quad has four corners and two triangles of three indices, so five visible glyphs give
    // 20 vertices and 30 indices.
    EXPECT_EQ(glyphs.vertices.size(), 5u * 4u); // the space has no quad
    EXPECT_EQ(glyphs.indices.size(), 5u * 6u);
    ASSERT_FALSE(glyphs.batches.empty());
    for (const OverlayBatch& b : glyphs.batches) EXPECT_TRUE(b.image);
    for (const OverlayVertex& v : glyphs.vertices) EXPECT_TRUE(v.color.Equals(Color::red()));
    // Upper left: the text hangs right of and below the object's origin.
    const Box box = Extent(glyphs);
    EXPECT_GE(box.min.x, 0.0f);
    EXPECT_LE(box.max.y, 0.0f);
    // At the default size a capital is about three quarters of an em (0.1 units) tall.
    EXPECT_NEAR(box.max.y - box.min.y, 0.075f, 0.015f);
    // Six characters, the space included, at about 0.065 units each give a width near 0.39. The
    // space has no quad but still takes up width between the words.
    EXPECT_NEAR(box.max.x - box.min.x, 6 * 0.065f, 0.1f);
}

TEST_F(WorldTextTest, TheAnchorPlacesTheTextAroundTheOrigin) {
    struct Case {
        TextAnchor anchor;
        int column, row; // where the origin sits: 0 left/top, 1 centre, 2 right/bottom
    };
    for (const Case& c :
         {Case{TextAnchor::UpperLeft, 0, 0}, Case{TextAnchor::MiddleCenter, 1, 1}, Case{TextAnchor::LowerRight, 2, 2},
          Case{TextAnchor::UpperRight, 2, 0}, Case{TextAnchor::LowerLeft, 0, 2}}) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        TextMesh& mesh = MakeText("HOUSE", c.anchor);
        Step();
        ASSERT_TRUE(mesh.glyphs());
        const Box box = Extent(*mesh.glyphs());
        const float width = box.max.x - box.min.x;
        // The left edge moves left by half the width for each column: 0 for left, -width / 2 for
        // centre and -width for right.
        EXPECT_NEAR(box.min.x, -0.5f * static_cast<float>(c.column) * width, 0.02f);
        // Top row: the ink hangs below the origin; bottom row: it stands above (no descenders).
        const float expectBelow = c.row == 0 ? box.max.y : c.row == 1 ? box.min.y : -box.min.y;
        // One value per row must be negative: the top edge for the top row, the bottom edge for
        // the centred row, and the negated bottom edge for the bottom row, which really checks
        // that the bottom edge is above zero.
        EXPECT_LT(expectBelow, 0.0f);
        if (c.row == 1) {
            EXPECT_GT(box.max.y, 0.0f);
        }
        // Removes this case's label before the next one is made. The camera from MakeText stays,
        // which does no harm here because the glyphs are read from the mesh and not through
        // TextDraw.
        World::Current().DestroyImmediate(mesh.gameObject());
    }
}

TEST_F(WorldTextTest, SizeAndCharacterSizeScaleTheQuadsAndTheBoundsFollowThem) {
    TextMesh& mesh = MakeText("HOUSE", TextAnchor::MiddleCenter);
    Step();
    ASSERT_TRUE(mesh.glyphs());
    const float base = Extent(*mesh.glyphs()).max.x - Extent(*mesh.glyphs()).min.x;
    mesh.characterSize = 2;
    Step();
    EXPECT_NEAR(Extent(*mesh.glyphs()).max.x - Extent(*mesh.glyphs()).min.x, 2 * base, base * 0.05f);
    // Put back to 1 so that the two factors don't multiply: the font size alone must now double
    // the width.
    mesh.characterSize = 1;
    mesh.fontSize = 26;
    Step();
    const Box big = Extent(*mesh.glyphs());
    EXPECT_NEAR(big.max.x - big.min.x, 2 * base, base * 0.1f);
    // The bounds are the quads' box, moved with the object.
    const Bounds b = mesh.bounds();
    // The object stands at x = 0 and y = 0, so the quads' local edges equal the world edges there,
    // and only z shows that the bounds moved with it.
    EXPECT_NEAR(b.min().x, big.min.x, 1e-4f);
    EXPECT_NEAR(b.max().y, big.max.y, 1e-4f);
    EXPECT_NEAR(b.center.z, 5.0f, 1e-4f);
    mesh.text = "HI";
    Step();
    EXPECT_EQ(mesh.glyphs()->vertices.size(), 8u);
}

TEST_F(WorldTextTest, TextOutOfSightIsCulledByItsLaidOutBounds) {
    // Starts at z = -5, out of the camera's view, then moves to z = 5. The recorded draw and
    // isVisible must agree after each step.
    TextMesh& mesh = MakeText("HOUSE", TextAnchor::MiddleCenter, {0, 0, -5});
    Step();
    EXPECT_FALSE(TextDraw());
    EXPECT_FALSE(mesh.isVisible());
    mesh.transform().SetPosition({0, 0, 5});
    Step();
    EXPECT_TRUE(TextDraw());
    EXPECT_TRUE(mesh.isVisible());
}

TEST_F(WorldTextTest, EmptyTextDrawsNoGlyphs) {
    TextMesh& mesh = MakeText("", TextAnchor::UpperLeft);
    Step();
    EXPECT_FALSE(mesh.glyphs());
    // Spaces have no quads, so a text of nothing else must end with no glyph list, just like an
    // empty one.
    mesh.text = "   ";
    Step();
    EXPECT_FALSE(mesh.glyphs());
}

using WorldTextOnScreen = WindowRenderTest;

// A label in plain view on the left; on the right one of the same behind a wall.
TEST_F(WorldTextOnScreen, GlyphsShowInFrontOfTheCameraAndAreHiddenBehindABox) {
    auto image = Draw([&] {
        UiSystem::Of(World::Current());
        Camera& camera = Make("Camera").AddComponent<Camera>();
        camera.clearFlags = CameraClearFlags::SolidColor;
        camera.backgroundColor = Color::black();
        auto label = [&](const char* name, Vector3 at) {
            GameObject& go = Make(name);
            go.transform().SetPosition(at);
            TextMesh& text = go.AddComponent<TextMesh>();
            text.text = "HOUSE";
            text.anchor = TextAnchor::MiddleCenter;
            text.characterSize = 4;
            text.color = Color::white();
        };
        label("Seen", {-1.1f, 0, 3});
        label("Hidden", {1.1f, 0, 5});
        GameObject& wall = Make("Wall");
        // The wall shares its x with the second label and stands at z = 3, between the camera and
        // that label at z = 5, so depth testing has to hide the text.
        wall.transform().SetPosition({1.1f, 0, 3});
        wall.transform().SetLocalScale({2.0f, 1.5f, 0.5f});
        wall.AddComponent<MeshRenderer>().material().SetColor(Color::white()); // only ambient: dim
        StepFrames(2);
    });
    // Tested before the image, so that a draw that could not run is reported as a skip and not as
    // a failure.
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    ASSERT_TRUE(image);
    // Pixels with red above 0.6 are counted on each side of the middle column. White text passes
    // that mark and the dim wall must not, so a right-hand count of 0 shows both that the label is
    // hidden and that the wall isn't mistaken for text.
    int left = 0, right = 0;
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x)
            if (image->GetPixel(x, y).r > 0.6f) (x < image->width() / 2 ? left : right) += 1;
    EXPECT_GT(left, 60);   // the strokes of five capitals
    EXPECT_LT(left, 2000); // glyphs, not a filled box
    EXPECT_EQ(right, 0);
}

} // namespace
} // namespace nh::test
