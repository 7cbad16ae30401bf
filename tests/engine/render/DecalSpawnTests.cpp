/*
 * Spawns decals from a template file on a wall and checks their position, facing and parent. The
 * fixture writes the template into a temporary resources folder and makes that folder the root for
 * the length of a test. A failed load must leave the wall without children and name the template
 * in the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/data/Resources.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Decal.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

// A decal template of our own in a resources folder of the test's own.
class DecalSpawn : public WorldFixture {
protected:
    // Saves the old root before replacing it, so the destructor can put it back. The process id in
    // the folder name keeps test runs at the same time apart.
    DecalSpawn() : previousRoot_(Resources::Root()) {
        root_ = std::filesystem::temp_directory_path() / ("nh-decals-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "templates");
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // anything can load it.
        std::ofstream(root_ / "templates" / "Hole.template.json")
            << R"({"version": 1, "root": {"name": "Hole", "components": [{"type": "Decal", "size": [0.1, 0.1]}]}})";
        Resources::SetRoot(root_.string());
    }
    ~DecalSpawn() override {
        // Restored before the folder is deleted, so the root never names a folder that is gone.
        Resources::SetRoot(previousRoot_);
        std::filesystem::remove_all(root_);
    }
    std::filesystem::path root_;
    std::string previousRoot_;
};

TEST_F(DecalSpawn, ADecalLiesAtTheHitFacingOutOfTheSurfaceAndMovesWithIt) {
    struct Case {
        // The cases include straight up and straight down, where the facing is parallel to the
        // world's up axis and a rotation built from that axis has no unique answer.
        Vector3 normal;
    } cases[] = {{{0, 0, -1}}, {{1, 0, 0}}, {{0, 1, 0}}, {{0, -1, 0}}};
    for (const Case& c : cases) {
        GameObject& wall = Make("Wall");
        // An uneven scale, so a world position mistaken for a local one would put the decal in the
        // wrong place.
        wall.transform().SetLocalScale({4, 2, 0.2f});
        const Vector3 point{0.5f, 1, -0.1f};
        // The normal is passed at three times unit length, since callers need not normalise it.
        GameObject* decal = SpawnDecalRaycast("Hole", &wall.transform(), point, c.normal * 3);
        ASSERT_NE(decal, nullptr);
        ASSERT_NE(decal->GetComponent<Decal>(), nullptr);
        EXPECT_EQ(decal->transform().parent(), &wall.transform());
        EXPECT_NEAR((decal->transform().position() - point).magnitude(), 0, 1e-4f);
        // Drawn facing back along its forward axis: forward points into the surface.
        EXPECT_NEAR((decal->transform().forward() + c.normal).magnitude(), 0, 1e-4f) << c.normal.y;
        wall.transform().SetPosition({0, 0, 5});
        EXPECT_NEAR((decal->transform().position() - (point + Vector3{0, 0, 5})).magnitude(), 0, 1e-3f);
    }
}

TEST_F(DecalSpawn, AMissingTemplateLeavesNothingAndSaysWhichFile) {
    GameObject& wall = Make("Wall");
    EXPECT_EQ(SpawnDecalRaycast("NoSuchDecal", &wall.transform(), Vector3::zero(), Vector3::up()), nullptr);
    EXPECT_EQ(wall.transform().childCount(), 0);
    EXPECT_TRUE(log.Contains("NoSuchDecal"));
}

} // namespace
} // namespace nh::test
