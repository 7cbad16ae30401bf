/*
 * Checks the 2D overlap queries against boxes of known place and layer. Each test builds its boxes
 * through Wall, steps the world once, then asks Physics2D, whose functions are static and search
 * the current world. Later changes to a box are queried without another step, so they have to
 * count at once.
 */
#include "engine/physics/Physics2D.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace nh::test {

class Physics2DQueryTest : public PhysicsFixture {
protected:
    // The size is left at its default, and the numbers below depend on it: a box at x = 0.8 spans
    // 0.3 to 1.3.
    BoxCollider2D& Wall(const std::string& name, Vector2 at, int layer = 0) {
        GameObject& go = Make(name);
        go.transform().SetPosition({at.x, at.y, 0});
        go.SetLayer(layer);
        return go.AddComponent<BoxCollider2D>();
    }
};

TEST_F(Physics2DQueryTest, CircleAndBoxQueriesFindOverlappingShapesOnTheMaskInCreationOrder) {
    Wall("A", {0, 0}, 3);
    Wall("B", {0.8f, 0}, 4);
    Step();
    const auto names = [](const std::vector<Collider2D*>& found) {
        std::vector<std::string> out;
        for (Collider2D* c : found) out.push_back(c->gameObject().name());
        return out;
    };
    // The circle spans x 0.2 to 0.6 and so touches A, which ends at 0.5, and B, which starts at
    // 0.3.
    EXPECT_EQ(names(Physics2D::OverlapCircleAll({0.4f, 0}, 0.2f)), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(names(Physics2D::OverlapCircleAll({0.4f, 0}, 0.2f, 1u << 4)), (std::vector<std::string>{"B"}));
    EXPECT_EQ(Physics2D::OverlapCircle({2.0f, 0}, 0.6f), nullptr); // B's edge is at 1.3
    // The gap from x = 2.0 to B's edge is 0.7, so 0.6 falls short and 0.71 reaches.
    EXPECT_NE(Physics2D::OverlapCircle({2.0f, 0}, 0.71f), nullptr);
    EXPECT_EQ(names(Physics2D::OverlapBoxAll({-1.0f, 0}, {1.2f, 0.1f})), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(Physics2D::OverlapBoxAll({0, 2}, {1, 1}).empty());
    // The centre lies inside A, so the empty result comes from the negative radius and not from
    // the place.
    EXPECT_TRUE(Physics2D::OverlapCircleAll({0, 0}, -1).empty());
    std::vector<uint8_t> each;
    // One answer per centre, in the order given, with a repeated centre answered again. The mask
    // leaves B alone: 0.4 is inside it, 2.0 is 0.7 away and misses, 1.5 is 0.2 away and hits.
    Physics2D::OverlapCircleEach({{0.4f, 0}, {2.0f, 0}, {2.0f, 0}, {1.5f, 0}}, 0.6f, 1u << 4, each);
    EXPECT_EQ(each, (std::vector<uint8_t>{1, 0, 0, 1}));
    // The vector still holds four answers here and must come back with one, so old contents are
    // replaced.
    Physics2D::OverlapCircleEach({{-0.4f, 0}}, 0.1f, 1u << 4, each);
    EXPECT_EQ(each, (std::vector<uint8_t>{0})); // A is on another layer
}

TEST_F(Physics2DQueryTest, TriggersCountOnlyWhenAskedAndDisabledOrInactiveShapesNever) {
    BoxCollider2D& trigger = Wall("Trigger", {0, 0});
    trigger.SetIsTrigger(true);
    BoxCollider2D& wall = Wall("Wall", {5, 0});
    Step();
    // The circle is in the middle of the trigger: the null comes from the default rule, which the
    // last argument below turns round.
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 0.1f), nullptr);
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 0.1f, LayerMask::All, true), &trigger);
    wall.SetEnabled(false);
    EXPECT_EQ(Physics2D::OverlapCircle({5, 0}, 0.1f), nullptr);
    wall.SetEnabled(true);
    EXPECT_EQ(Physics2D::OverlapCircle({5, 0}, 0.1f), &wall);
    wall.gameObject().SetActive(false);
    EXPECT_EQ(Physics2D::OverlapCircle({5, 0}, 0.1f), nullptr);
}

TEST_F(Physics2DQueryTest, QueriesSeeAShapeWhereItsObjectWasJustMoved) {
    BoxCollider2D& wall = Wall("Wall", {0, 0});
    Step();
    // Only the transform changes and no step follows, so the query itself must pick up the new
    // place and drop the old one.
    wall.transform().SetPosition({10, 10, 0});
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 0.1f), nullptr);
    EXPECT_EQ(Physics2D::OverlapCircle({10, 10}, 0.1f), &wall);
}

} // namespace nh::test
