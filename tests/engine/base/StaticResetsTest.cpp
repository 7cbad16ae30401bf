/*
 * Registers two resets for a small set of static variables, one with Game scope and one with
 * Session scope, then changes the variables and checks which reset call puts which of them back.
 */
#include "engine/base/StaticResets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Counters {
    static inline int carried = 3;
    static inline std::vector<std::string> seen = {"start"};
    static inline bool switchedOn = false;
};

// Restoring needs no values here: it returns to what the variables held at program start, whereas
// the reset below runs the given statement.
NH_STATIC_RESTORE(CountersGame, Game, Counters::carried, Counters::seen);
NH_STATIC_RESET(CountersSession, Session, Counters::switchedOn = false);

TEST(StaticResets, ResetAllPutsEveryKindBackAndResetGameOnlyTheGamesOwn) {
    EXPECT_TRUE(nh::StaticResets::Has("CountersGame"));
    EXPECT_TRUE(nh::StaticResets::Has("CountersSession"));
    EXPECT_FALSE(nh::StaticResets::Has("NoSuchReset"));

    Counters::carried = 12;
    Counters::seen.push_back("more");
    Counters::switchedOn = true;
    nh::StaticResets::ResetGame();
    EXPECT_EQ(Counters::carried, 3) << "back to the value the program started with";
    EXPECT_EQ(Counters::seen, std::vector<std::string>{"start"});
    EXPECT_TRUE(Counters::switchedOn) << "the session's state outlives a new game";

    // A second change shows that the stored start value survives an earlier restore.
    Counters::carried = 7;
    nh::StaticResets::ResetAll();
    EXPECT_EQ(Counters::carried, 3);
    EXPECT_FALSE(Counters::switchedOn);
}

} // namespace
