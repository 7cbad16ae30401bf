/*
 * Runs a table of values, decimal limits and expected texts through FormatOptionalDecimals and
 * names the failing pair.
 */
#include <gtest/gtest.h>

#include "engine/base/NumberFormat.h"

namespace {

// The listed halves round up: 1.25 to one decimal gives 1.3, and 2.5 to none gives 3.
TEST(NumberFormat, OptionalDecimalsDropTheZerosAPatternOfHashesLeavesOut) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {0.5, 1, ".5"},      {0.0, 1, ""},     {0.04, 1, ""},    {2.0, 2, "2"},      {1.256, 2, "1.26"},
        {1.25, 1, "1.3"},    {-0.5, 1, "-.5"}, {10.04, 1, "10"}, {2.35f, 2, "2.35"}, {1.05, 2, "1.05"},
        {123.456, 0, "123"}, {2.5, 0, "3"},    {0.999, 2, "1"},  {-1.0, 1, "-1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nh::FormatOptionalDecimals(c.value, c.decimals), c.text) << c.value << " to " << c.decimals;
}

} // namespace
