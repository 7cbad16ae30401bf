/*
 * Checks that tags match by exact, case-sensitive name and that stepping past the last frame limit
 * wraps to the first.
 */
#include <gtest/gtest.h>

#include "core/tables/SaveKeys.h"
#include "core/tables/Tags.h"
#include "core/util/ArrayExtentions.h"

namespace {

TEST(TablesTest, TagTypesCompareByTheirNames) {
    EXPECT_TRUE(Tags::Matches(Tags::Type::DoorPush, "DoorPush"));
    EXPECT_TRUE(Tags::Matches(Tags::Type::Corpse, "Corpse"));
    EXPECT_FALSE(Tags::Matches(Tags::Type::Corpse, "corpse"));
}

TEST(TablesTest, FrameLimitIndexWrapsPastTheLastEntryToNoLimit) {
    const int count = static_cast<int>(SaveKeys::frameLimits.size());
    EXPECT_EQ(SaveKeys::frameLimits[0], -1);
    EXPECT_EQ(SaveKeys::frameLimits[6], 240);
    // Index 6 is the last entry, so one step further lands on index 0 and its -1.
    EXPECT_EQ(SaveKeys::frameLimits[size_t(ArrayExtentions::ClampIndex(6, 1, count))], -1);
}

} // namespace
