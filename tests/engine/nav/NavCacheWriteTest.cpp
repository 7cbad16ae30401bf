/*
 * Checks that refreshing the cache leaves a file outside it untouched when a symbolic link to that
 * file sits at the cache file's name plus ".tmp".
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/engine/nav/NavFixture.h"

namespace nh::test {

using NavCacheWriteTest = NavFixture;

TEST_F(NavCacheWriteTest, TheCacheIsNeverWrittenThroughALinkPlantedInItsFolder) {
    const NavBuildSource src = TwoRooms(true);
    ASSERT_TRUE(nav().Build(src, NavCache::Use));
    const std::string file = nav().lastCachePath();
    const std::string outside = file + ".outside";
    std::ofstream(outside) << "the user's own file";
    std::filesystem::create_symlink(outside, file + ".tmp");

    ASSERT_TRUE(nav().Build(src, NavCache::Refresh));
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "the user's own file");
    // The cache must be a regular file, so the link may not have been moved into its place either.
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    // The refreshed file must also load again.
    ASSERT_TRUE(nav().Build(src, NavCache::Use));
    EXPECT_EQ(nav().lastBuildOrigin(), NavigationSystem::BuildOrigin::Cache);
}

} // namespace nh::test
