#include <gtest/gtest.h>

#include "engine/base/StringHash.h"

namespace nh {
namespace {

// Names are hashed at compile time in places, so the function must stay constexpr.
static_assert(StringHash("") == 0);

TEST(StringHash, IsTheCrc32OfTheBytes) {
    EXPECT_EQ(StringHash("123456789"), static_cast<int32_t>(0xCBF43926u));
    EXPECT_EQ(StringHash("The quick brown fox jumps over the lazy dog"), static_cast<int32_t>(0x414FA339u));
    EXPECT_EQ(StringHash("a"), static_cast<int32_t>(0xE8B7BE43u));
    // UTF-8 bytes, not characters: U+00E9 is C3 A9.
    EXPECT_EQ(StringHash("\xC3\xA9"), StringHash(std::string_view("\xC3\xA9", 2)));
    EXPECT_NE(StringHash("\xC3\xA9"), StringHash("e"));
}

TEST(StringHash, IsCaseSensitiveAndLengthAware) {
    EXPECT_NE(StringHash("Grounded"), StringHash("grounded"));
    EXPECT_NE(StringHash(std::string_view("a\0", 2)), StringHash("a"));
    constexpr int32_t atCompileTime = StringHash("Forward");
    EXPECT_EQ(atCompileTime, StringHash(std::string("Forward")));
}

} // namespace
} // namespace nh
