/*
 * Checks how sprite sheet animations step through their cells, both on a material's texture offset
 * and on the uv rectangle of a UI image. Sheets built by MakeSheet write to one material owned by
 * the fixture, and Changes steps the world while recording each new offset with its time. The
 * tests compare those records with the expected order of tiles, the frame rate and the conditions
 * under which a sheet may animate. Performance mode is a static flag shared by all tests, so the
 * fixture clears it when it is destroyed.
 */
#include "world/scripts/SpriteSheetScripts.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/platform/PlatformSceneController.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/time/Scheduler.h"
#include "engine/ui/Graphic.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

class SpriteSheetScriptsTest : public WorldFixture {
protected:
    static constexpr float Dt = 0.01f;
    // Done in the destructor so that it also happens when a failed ASSERT leaves the test early.
    ~SpriteSheetScriptsTest() override { PlatformSceneController::PerformanceMode = false; }
    AnimateTiledTextureSpecific& MakeSheet(Vector3 at = {}) {
        GameObject& screen = Make("Screen");
        screen.transform().SetPosition(at);
        screen.AddComponent<MeshRenderer>();
        auto& sheet = screen.AddComponent<AnimateTiledTextureSpecific>();
        // Assigned before the first step, where the sheet sets the texture scale and shows its
        // first tile.
        sheet.Material = material;
        return sheet;
    }
    // The cells shown, one entry for each change, over `seconds`, with the time of each change.
    std::vector<std::pair<float, Vector2>> Changes(float seconds) {
        std::vector<std::pair<float, Vector2>> changes;
        Vector2 last = material->GetTextureOffset();
        // Time starts at Dt because the first step ends there. The half frame added to the limit
        // keeps the last step from being lost or doubled through rounding, so 0.45 s is 45 steps.
        for (float t = Dt; t < seconds + Dt / 2; t += Dt) {
            Step(Dt);
            if (material->GetTextureOffset() != last) changes.push_back({t, last = material->GetTextureOffset()});
        }
        return changes;
    }
    std::shared_ptr<Material> material = std::make_shared<Material>();
};

TEST_F(SpriteSheetScriptsTest, ATwoByTwoSheetShowsTilesOneTwoThreeZeroOneEveryTenthOfASecond) {
    MakeSheet();
    Step(Dt);
    EXPECT_EQ(material->GetTextureScale(), (Vector2{0.5f, 0.5f}));
    // Rows from the top: tile 0 top left (0, 0.5), 1 top right, 2 bottom left (0, 0), 3 bottom right.
    EXPECT_EQ(material->GetTextureOffset(), (Vector2{0.5f, 0.5f})) << "the first tile shown is tile 1";
    // Four changes take at most 4 * 0.11 = 0.44 s even if each one is a frame late, and a fifth
    // cannot come before 0.5 s. A window of 0.45 s therefore holds exactly four.
    const std::vector<std::pair<float, Vector2>> changes = Changes(0.45f);
    const Vector2 expected[] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.5f}, {0.5f, 0.5f}};
    ASSERT_EQ(changes.size(), 4u);
    float last = 0;
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(changes[i].second, expected[i]);
        // A tenth of a second, resumed in the first frame at or after it.
        EXPECT_GE(changes[i].first - last, 0.1f - Dt / 2);
        EXPECT_LE(changes[i].first - last, 0.1f + Dt * 1.5f);
        last = changes[i].first;
    }
}

TEST_F(SpriteSheetScriptsTest, InPerformanceModeASheetAnimatesOnlyWhileSeenAndWithThePlayerNear) {
    PlatformSceneController::PerformanceMode = true;
    GameObject& player = Make("Player");
    AnimateTiledTextureSpecific& sheet = MakeSheet({0, 0, 0});
    sheet.player = Ref<Transform>(player.transform());
    Step(Dt);
    EXPECT_EQ(material->GetTextureScale(), (Vector2{0.5f, 0.5f})) << "the scale is set in every case";
    EXPECT_FALSE(Scheduler::IsRunning(sheet.frameRoutine)) << "unseen: no frames";
    sheet.OnBecameVisible();
    struct Case {
        float distance;
        bool animates;
    } cases[] = {{4.0f, false}, {2.0f, true}, {3.5f, false}, {0.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        player.transform().SetPosition({c.distance, 0, 0});
        // One step lets the sheet react to the new distance before its index is taken as the
        // starting value.
        Step(Dt);
        const int before = sheet.index;
        // At ten frames a second this window gives about three changes. A full round of the four
        // tiles would bring the index back to its old value and hide the movement.
        const size_t changes = Changes(0.35f).size();
        EXPECT_EQ(changes > 0, c.animates);
        EXPECT_EQ(sheet.index != before, c.animates);
    }
    sheet.OnBecameInvisible();
    EXPECT_FALSE(Scheduler::IsRunning(sheet.frameRoutine));
    EXPECT_TRUE(Changes(0.5f).empty());
}

TEST_F(SpriteSheetScriptsTest, IgnoringPerformanceModeASheetAnimatesUnseenAndFarAndKeepsItsIndexAcrossRestarts) {
    PlatformSceneController::PerformanceMode = true;
    GameObject& player = Make("Player");
    // Ten metres is beyond the distances at which the gated sheet above stood still, and
    // OnBecameVisible has not been called, so both conditions fail and only the ignore flag lets
    // it run.
    player.transform().SetPosition({10, 0, 0});
    AnimateTiledTextureSpecific& sheet = MakeSheet();
    sheet.player = Ref<Transform>(player.transform());
    sheet.ignorePerformanceMode = true;
    sheet.columns = 3;
    sheet.rows = 1;
    Step(Dt);
    // Changes fall near 0.1, 0.2 and 0.3 s, once around the three cells of the single row.
    EXPECT_EQ(Changes(0.35f).size(), 3u);
    sheet.Stop();
    const int held = sheet.index;
    EXPECT_TRUE(Changes(0.3f).empty());
    sheet.OnBecameVisible(); // not gated: the sheet was never stopped for being unseen, nothing restarts
    EXPECT_FALSE(Scheduler::IsRunning(sheet.frameRoutine));
    EXPECT_EQ(sheet.index, held);
}

TEST_F(SpriteSheetScriptsTest, GifAnimationUiStepsItsImageThroughTheSheetWithRowsFromTheBottom) {
    GameObject& icon = Make("Icon");
    auto& image = icon.AddComponent<RawImage>();
    auto& gif = icon.AddComponent<GifAnimationUi>();
    gif.columns = 2;
    gif.rows = 2;
    Step(Dt);
    // The width and height of the rectangle are one cell, 1/2 by 1/2, and stay the same while x
    // and y move.
    EXPECT_FLOAT_EQ(image.uvRect.z, 0.5f);
    EXPECT_FLOAT_EQ(image.uvRect.w, 0.5f);
    // Tile 1 first, then 2, 3, 0, 1: rows from the bottom, so tile 2 is top left.
    const Vector2 expected[] = {{0.5f, 0.0f}, {0.0f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.5f, 0.0f}};
    std::vector<Vector2> shown = {{image.uvRect.x, image.uvRect.y}};
    // 46 frames are 0.46 s, enough for four changes that are each a frame late but too short for a
    // fifth at 0.5 s. With the tile already shown that makes five entries.
    for (int frame = 0; frame < 46; ++frame) {
        Step(Dt);
        if (Vector2{image.uvRect.x, image.uvRect.y} != shown.back()) shown.push_back({image.uvRect.x, image.uvRect.y});
    }
    ASSERT_EQ(shown.size(), 5u);
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], expected[i]) << i;
    EXPECT_EQ(Scheduler::KillTag("GifAnimationUI"), 1);
}

TEST_F(SpriteSheetScriptsTest, ASheetWithoutMaterialWarnsAndOneWithNoFramesASecondHoldsItsCell) {
    // Both sheets come with the shared material. Taking it from the first leaves the second as the
    // only one that could move the offset, so Changes below watches that one alone.
    AnimateTiledTextureSpecific& bare = MakeSheet();
    bare.Material = nullptr;
    AnimateTiledTextureSpecific& still = MakeSheet();
    still.framesPerSecond = 0;
    Step(Dt);
    EXPECT_TRUE(log.Contains("\"Material\""));
    EXPECT_TRUE(Changes(0.5f).empty());
    EXPECT_EQ(still.index, 0);
}

} // namespace
} // namespace nh::test
