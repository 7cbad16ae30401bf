/*
 * Checks that pointer and selection events each set and clear one highlight flag on a button, and
 * that switching the component off or on also resets it.
 */
#include "core/ui/UIHighlightCheck.h"

#include <gtest/gtest.h>

#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

class UIHighlightCheckTest : public WorldFixture {};

TEST_F(UIHighlightCheckTest, PointerAndSelectionHighlightAndSwitchingTheButtonOffOrOnClearsIt) {
    auto& check = Make("Button").AddComponent<UIHighlightCheck>();
    PointerEventData pointer;
    check.OnPointerEnter(pointer);
    EXPECT_TRUE(check.isHighlighted);
    check.OnPointerExit(pointer);
    EXPECT_FALSE(check.isHighlighted);
    check.OnSelect();
    EXPECT_TRUE(check.isHighlighted);
    check.OnDeselect();
    EXPECT_FALSE(check.isHighlighted);

    check.OnSelect();
    check.SetEnabled(false);
    EXPECT_FALSE(check.isHighlighted) << "a disabled button holds no highlight";
    // This enter arrives while the component is disabled; enabling must start from no highlight,
    // whatever happened in between.
    check.OnPointerEnter(pointer);
    check.SetEnabled(true);
    EXPECT_FALSE(check.isHighlighted) << "nor one from before it was enabled";
}

} // namespace
} // namespace nh::test
