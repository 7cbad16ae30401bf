/*
 * Checks text helpers for searching, cutting, reading a number and filling numbered places, with
 * the weight on their edge cases.
 */
#include "core/util/StringExtentions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(StringExtentionsTest, IndexOfNthFindsOverlappingMatches) {
    struct Case {
        const char* text;
        const char* value;
        int nth, expected;
    };
    // The search moves on by one character after a match, not by the match length: in aaaa, aa is
    // found at 0, 1 and 2, and asking for a fourth match gives -1.
    for (const Case& c : {Case{"aaaa", "aa", 2, 1}, Case{"aaaa", "aa", 3, 2}, Case{"aaaa", "aa", 4, -1},
                          Case{"a_b_c", "_", 2, 3}, Case{"abc", "x", 1, -1}}) {
        EXPECT_EQ(StringExtentions::IndexOfNth(c.text, c.value, c.nth), c.expected) << c.text << " " << c.nth;
    }
}

TEST(StringExtentionsTest, IndexOfNthBelowOneIsRejectedWithItsMessage) {
    for (int nth : {0, -3}) {
        try {
            StringExtentions::IndexOfNth("abc", "a", nth);
            FAIL() << "no error for " << nth;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Can not find the zeroth index of substring in string. Must start with 1");
        }
    }
}

TEST(StringExtentionsTest, TruncateKeepsShortTextsWhole) {
    EXPECT_EQ(StringExtentions::Truncate("lamp!", 10), "lamp!");
    EXPECT_EQ(StringExtentions::Truncate("lamp!", 2), "la");
    EXPECT_EQ(StringExtentions::Truncate("", 0), "");
}

TEST(StringExtentionsTest, PullOutIntReadsTheFirstDigitRun) {
    EXPECT_EQ(StringExtentions::PullOutInt("_beartrap_12_3"), 12);
    EXPECT_THROW(StringExtentions::PullOutInt("none"), std::invalid_argument);
    // These digits form a number too large for a 32-bit int, which is reported apart from having
    // no digits.
    EXPECT_THROW(StringExtentions::PullOutInt("x99999999999"), std::out_of_range);
}

TEST(StringExtentionsTest, FillPlaceholdersFillsEveryPlaceAndLeavesUnfilledOnesAsWritten) {
    struct Case {
        const char* format;
        std::vector<std::string> values;
        const char* filled;
    };
    // Inserted values are not scanned again, so a value of {0}{0} comes out as it is. A place with
    // no value keeps its braces, and a value with no place is ignored.
    for (const Case& c :
         {Case{"{0} open {1}, {0} again", {"E", "TAB"}, "E open TAB, E again"}, Case{"{0} and {1}", {"A"}, "A and {1}"},
          Case{"{0}", {"{0}{0}"}, "{0}{0}"}, Case{"none", {"a"}, "none"}}) {
        EXPECT_EQ(StringExtentions::FillPlaceholders(c.format, c.values), c.filled) << c.format;
    }
}

} // namespace
