#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/engine/nav/NavFixture.h"

namespace nh::test {

using NavCacheTest = NavFixture;
using Origin = NavigationSystem::BuildOrigin;

TEST_F(NavCacheTest, ASecondBuildFromTheSameInputsLoadsTheCacheFile) {
    const NavBuildSource src = TwoRooms(true);
    ASSERT_TRUE(nav().Build(src, NavCache::Use));
    EXPECT_EQ(nav().lastBuildOrigin(), Origin::Built);
    const std::string file = nav().lastCachePath();
    EXPECT_EQ(file.rfind(cacheFolder(), 0), 0u);
    ASSERT_TRUE(std::filesystem::exists(file));

    ASSERT_TRUE(nav().Build(src, NavCache::Use));
    EXPECT_EQ(nav().lastBuildOrigin(), Origin::Cache);
    NavMeshPath path;
    EXPECT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);

    ASSERT_TRUE(nav().Build(src, NavCache::Refresh));
    EXPECT_EQ(nav().lastBuildOrigin(), Origin::Built) << "a rebuild on demand ignores the file";

    NavBuildSource changed = src;
    changed.AddBox({0, 1, 0}, {1, 2, 1});
    ASSERT_TRUE(nav().Build(changed, NavCache::Use));
    EXPECT_EQ(nav().lastBuildOrigin(), Origin::Built);
    EXPECT_NE(nav().lastCachePath(), file);
}

TEST_F(NavCacheTest, ACorruptCacheIsIgnoredWithALogLineAndRebuilt) {
    const NavBuildSource src = TwoRooms(true);
    ASSERT_TRUE(nav().Build(src, NavCache::Use));
    const std::string file = nav().lastCachePath();
    const auto size = std::filesystem::file_size(file);
    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"truncated", [&] { std::filesystem::resize_file(file, size / 2); }},
        {"flipped byte",
         [&] {
             std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(std::streamoff(size - 10));
             f.put('\x5a');
         }},
        {"empty", [&] { std::filesystem::resize_file(file, 0); }},
        {"wrong kind", [&] { std::ofstream(file, std::ios::trunc) << "{\"not\": \"a mesh\"}"; }},
    };
    for (const Case& c : cases) {
        c.damage();
        log.Clear();
        ASSERT_TRUE(nav().Build(src, NavCache::Use)) << c.what;
        EXPECT_EQ(nav().lastBuildOrigin(), Origin::Built) << c.what;
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "ignoring the mesh cache")) << c.what;
        EXPECT_TRUE(log.Contains(file)) << c.what;
        ASSERT_TRUE(nav().Build(src, NavCache::Use));
        EXPECT_EQ(nav().lastBuildOrigin(), Origin::Cache) << "rewritten after the rebuild: " << c.what;
    }
}

} // namespace nh::test
