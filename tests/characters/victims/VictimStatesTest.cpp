/*
 * Checks that state numbers and names convert both ways and that values outside the enumerations
 * give no result.
 */
#include "characters/victims/VictimStates.h"

#include <gtest/gtest.h>

// Slot files store both enumerations by number: a renumbering would load captives into the wrong states.
static_assert(static_cast<int>(VictimStates::Saved) == 10);
// These are the last numbers, which the loops below use as their upper bounds.
static_assert(static_cast<int>(VictimDialogueStates::TradeSuccess) == 9);

TEST(VictimStates, EveryStateRoundTripsThroughItsNameAndNumber) {
    for (int n = 0; n <= 10; ++n) {
        const auto state = VictimStateFromNumber(n);
        ASSERT_TRUE(state.has_value());
        EXPECT_EQ(VictimStateFromName(ToString(*state)), state);
    }
    for (int n = 0; n <= 9; ++n) {
        const auto state = VictimDialogueStateFromNumber(n);
        ASSERT_TRUE(state.has_value());
        EXPECT_EQ(VictimDialogueStateFromName(ToString(*state)), state);
    }
}

TEST(VictimStates, UnknownNamesAndNumbersAreNoState) {
    // Both edges are probed: the first number past the end and a negative one.
    EXPECT_FALSE(VictimStateFromNumber(11).has_value());
    EXPECT_FALSE(VictimStateFromNumber(-1).has_value());
    EXPECT_FALSE(VictimDialogueStateFromNumber(10).has_value());
    // Names are matched with their case, so "idle" is not "Idle". "InCage" exists in both
    // enumerations and each lookup returns its own type.
    EXPECT_FALSE(VictimStateFromName("idle").has_value());
    EXPECT_EQ(VictimStateFromName("InCage"), VictimStates::InCage);
    EXPECT_EQ(VictimDialogueStateFromName("InCage"), VictimDialogueStates::InCage);
}
