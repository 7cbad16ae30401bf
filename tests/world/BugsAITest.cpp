#include "world/BugsAI.h"

#include <gtest/gtest.h>

#include "interactables/BugSprayItem.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using OrsolinClone::BugSprayItem;

class BugsAITest : public WorldFixture {};

TEST_F(BugsAITest, ABugDiesOnlyOfTheKillAimedAtItAndOnlyWhileEnabled) {
    BugsAI& first = Make("Bug").AddComponent<BugsAI>();
    BugsAI& second = Make("Bug").AddComponent<BugsAI>();
    BugsAI& asleep = Make("Bug").AddComponent<BugsAI>();
    asleep.SetEnabled(false);

    BugSprayItem::KillBugEvent.Raise(&first.transform());
    EXPECT_TRUE(first.isDead);
    EXPECT_FALSE(first.gameObject().activeSelf());
    EXPECT_FALSE(second.isDead);
    EXPECT_TRUE(second.gameObject().activeSelf());

    BugSprayItem::KillBugEvent.Raise(&asleep.transform());
    EXPECT_FALSE(asleep.isDead);
    first.gameObject().SetActive(true);
    BugSprayItem::KillBugEvent.Raise(&first.transform());
    EXPECT_TRUE(first.gameObject().activeSelf()); // dead already: a second kill does nothing
}

} // namespace
} // namespace nh::test
