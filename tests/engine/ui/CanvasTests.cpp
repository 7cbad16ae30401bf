/*
 * Checks how a canvas turns anchors, pivots, sizes and scale factors into screen rectangles, and
 * how canvas groups combine on the way down to a leaf. The layout tests build a hierarchy with the
 * fixture's helpers, write fields directly and then read screenRect(), mostly with no layout call
 * in between, so reading a rectangle has to bring it up to date first. One test calls UpdateLayout
 * itself because it looks at the Transform. Screen y grows upwards from the bottom edge.
 */
#include <cmath>

#include "tests/engine/ui/UiFixture.h"

namespace nh::test {
namespace {

TEST(CanvasScaler, ScaleWithScreenSizeMatchesWidthHeightOrBothInLogSpace) {
    struct Case {
        ScaleMode mode;
        ScreenMatchMode match;
        float matchWidthOrHeight;
        Vector2 screen;
        float expected;
    };
    // Against the 800x600 reference, a 1600x600 screen has a width ratio of 2 and a height ratio
    // of 1. A match of 0 takes the width and 1 takes the height; 0.5 averages the logarithms,
    // giving sqrt(2) where a plain average would give 1.5. Expand picks the smaller ratio and
    // Shrink the larger.
    const Case cases[] = {
        {ScaleMode::ConstantPixelSize, ScreenMatchMode::MatchWidthOrHeight, 0, {1920, 1080}, 1.5f},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0, {1600, 600}, 2.0f},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 1, {1600, 600}, 1.0f},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.5f, {1600, 600}, std::sqrt(2.0f)},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Expand, 0, {1600, 600}, 1.0f},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Shrink, 0, {1600, 600}, 2.0f},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0, {400, 300}, 0.5f},
    };
    for (const Case& c : cases) {
        CanvasScaler scaler;
        scaler.uiScaleMode = c.mode;
        scaler.scaleFactor = 1.5f;
        scaler.referenceResolution = {800, 600};
        scaler.screenMatchMode = c.match;
        scaler.matchWidthOrHeight = c.matchWidthOrHeight;
        EXPECT_NEAR(scaler.ScaleFor(c.screen), c.expected, 1e-4f) << c.screen.x << "x" << c.screen.y;
    }
    // A factor of zero falls back to 1 instead of being returned.
    CanvasScaler broken;
    broken.uiScaleMode = ScaleMode::ConstantPixelSize;
    broken.scaleFactor = 0;
    EXPECT_EQ(broken.ScaleFor({800, 600}), 1.0f);
}

using RectLayout = UiFixture;

TEST_F(RectLayout, AnchorsPivotAndSizeGiveTheScreenRectangle) {
    Canvas& canvas = MakeCanvas();
    ExpectRect(canvas.GetComponent<RectTransform>()->screenRect(), 0, 0, 800, 600);

    RectTransform& centred = MakeRect(canvas, {0, 0}, {100, 50});
    // With anchors and pivot at the centre, anchoredPosition is the pivot's offset from the canvas
    // centre: the left edge is 400 + 10 - 50 = 360 and the bottom 300 - 20 - 25 = 255.
    centred.anchorMin = centred.anchorMax = centred.pivot = {0.5f, 0.5f};
    centred.anchoredPosition = {10, -20};
    ExpectRect(centred.screenRect(), 400 - 50 + 10, 300 - 25 - 20, 100, 50);

    RectTransform& topBar = MakeRect(canvas, {0, 0}, {0, 40});
    // Anchors apart on x add the parent's width to sizeDelta.x (800 + 0), while equal anchors on y
    // leave the height at 40. The pivot at the top hangs the bar from the upper edge: 600 - 40 =
    // 560.
    topBar.anchorMin = {0, 1};
    topBar.anchorMax = {1, 1};
    topBar.pivot = {0.5f, 1};
    ExpectRect(topBar.screenRect(), 0, 560, 800, 40);

    RectTransform& child = MakeRect(topBar, {0, 0}, {0, 0});
    child.Stretch();
    child.pivot = {0.5f, 0.5f};
    child.sizeDelta = {-20, -20}; // inset by 10 on each side
    ExpectRect(child.screenRect(), 10, 570, 780, 20);
}

TEST_F(RectLayout, CanvasScalerShrinksCanvasUnitsToTheScreen) {
    UiSystem::Of(World::Current()).SetScreenSize({1600, 1200});
    Canvas& canvas = MakeCanvas();
    CanvasScaler& scaler = canvas.gameObject().AddComponent<CanvasScaler>();
    scaler.uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {800, 600};
    // 1600 / 800 and 1200 / 600 both give 2, so the canvas still measures 800 units across. A box
    // at 100 units lands on pixel 200, and ScreenToLocal undoes the factor: (250 - 200) / 2 = 25.
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 2.0f);
    EXPECT_NEAR(canvas.size().x, 800, 1e-3f);
    RectTransform& box = MakeRect(canvas, {100, 100}, {50, 50});
    ExpectRect(box.screenRect(), 200, 200, 100, 100);
    EXPECT_NEAR(box.ScreenToLocal({250, 250}).x, 25, 1e-3f);
}

TEST_F(RectLayout, LayoutDrivesTheTransformAndAdoptsDirectMoves) {
    Canvas& canvas = MakeCanvas();
    RectTransform& bar = MakeRect(canvas, {100, 50}, {10, 10});
    UiSystem::Of(World::Current()).UpdateLayout();
    // Canvas pivot is its centre: local position is relative to it.
    EXPECT_NEAR(bar.transform().localPosition().x, 100 - 400, 1e-3f);
    EXPECT_NEAR(bar.transform().localPosition().y, 50 - 300, 1e-3f);

    // A script (a tween of the local height) moves the Transform: the layout follows, not fights.
    Vector3 p = bar.transform().localPosition();
    // The move takes local y from -250 to -220. The next layout pass has to add those 30 units to
    // anchoredPosition (50 + 30 = 80); a pass that simply wrote its own result back would return
    // the bar to -250.
    bar.transform().SetLocalPosition({p.x, p.y + 30, p.z});
    UiSystem::Of(World::Current()).UpdateLayout();
    EXPECT_NEAR(bar.anchoredPosition.y, 80, 1e-3f);
    EXPECT_NEAR(bar.transform().localPosition().y, 80 - 300, 1e-3f);
}

// Layouts are kept between changes; every input that moves a rectangle must still move it.
TEST_F(RectLayout, AKeptLayoutFollowsEveryChangeThatMovesARectangle) {
    Canvas& canvas = MakeCanvas();
    RectTransform& panel = MakeRect(canvas, {100, 100}, {200, 100});
    RectTransform& child = MakeRect(panel, {0, 0}, {0, 0});
    child.Stretch();
    ExpectRect(child.screenRect(), 100, 100, 200, 100);

    panel.sizeDelta = {300, 100};
    ExpectRect(child.screenRect(), 100, 100, 300, 100);
    // Scaling works about the panel's pivot, its lower left corner, so the origin stays at 100,
    // 100 and the child's 300x100 shrinks to 150x50.
    panel.transform().SetLocalScale({0.5f, 0.5f, 1});
    ExpectRect(child.screenRect(), 100, 100, 150, 50);
    panel.transform().SetLocalScale({1, 1, 1});

    UiSystem::Of(World::Current()).SetScreenSize({1600, 1200});
    RectTransform& centred = MakeRect(canvas, {0, 0}, {100, 100});
    centred.anchorMin = centred.anchorMax = centred.pivot = {0.5f, 0.5f};
    ExpectRect(centred.screenRect(), 750, 550, 100, 100);
    // The same 100-unit box now covers 200 pixels around the unchanged centre: 800 - 100 = 700 and
    // 600 - 100 = 500. Disabling the scaler further down must bring the factor back to 1, not
    // leave the last one in force.
    CanvasScaler& scaler = canvas.gameObject().AddComponent<CanvasScaler>();
    scaler.scaleFactor = 2;
    ExpectRect(centred.screenRect(), 700, 500, 200, 200);
    UiSystem::Of(World::Current()).SetScreenSize({800, 600});
    ExpectRect(centred.screenRect(), 300, 200, 200, 200);
    scaler.SetEnabled(false);
    ExpectRect(centred.screenRect(), 350, 250, 100, 100);

    // Moved under another parent, and that parent removed.
    RectTransform& other = MakeRect(canvas, {400, 0}, {50, 50});
    // Passing false keeps the local values, so the stretched child fills its new parent at once.
    child.transform().SetParent(&other.transform(), false);
    ExpectRect(child.screenRect(), 400, 0, 50, 50);
    child.transform().SetParent(&panel.transform(), false);
    ExpectRect(child.screenRect(), 100, 100, 300, 100);
    World::Current().DestroyImmediate(other.gameObject());
    ExpectRect(child.screenRect(), 100, 100, 300, 100);
}

TEST_F(RectLayout, CanvasGroupsCombineDownTheHierarchy) {
    Canvas& canvas = MakeCanvas();
    CanvasGroup& outer = canvas.gameObject().AddComponent<CanvasGroup>();
    outer.alpha = 0.5f;
    outer.interactable = false;
    RectTransform& panel = MakeRect(canvas, {0, 0}, {10, 10});
    CanvasGroup& inner = panel.gameObject().AddComponent<CanvasGroup>();
    inner.alpha = 0.5f;
    RectTransform& leaf = MakeRect(panel, {0, 0}, {10, 10});
    // Alphas multiply (0.5 * 0.5 = 0.25), and one group that is not interactable is enough to
    // switch the leaf off. Neither group touches blocksRaycasts, so it stays true.
    CanvasGroup::Effect e = CanvasGroup::For(leaf.gameObject());
    EXPECT_FLOAT_EQ(e.alpha, 0.25f);
    EXPECT_FALSE(e.interactable);
    EXPECT_TRUE(e.blocksRaycasts);
    // Cuts the outer group out of the result, which leaves the inner alpha of 0.5 and its default
    // interactable.
    inner.ignoreParentGroups = true;
    e = CanvasGroup::For(leaf.gameObject());
    EXPECT_FLOAT_EQ(e.alpha, 0.5f);
    EXPECT_TRUE(e.interactable);
}

} // namespace
} // namespace nh::test
