/*
 * Lets physics drop tagged objects onto a shelf and checks which ones it takes as children. A
 * caught object is moved to the shelf's origin, put on the raycast-only layer and, if it has a
 * body, made kinematic. The layer is given its name before the shelf exists, and the names are
 * cleared after each test because they are shared by the whole program.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/WorldFixture.h"
#include "world/ParentOnCollision.h"

namespace nh::test {
namespace {

// A catching shelf with its top at height 0, and boxes dropped onto it.
class ParentOnCollisionTest : public WorldFixture {
protected:
    static constexpr int CaughtLayer = 18;
    ParentOnCollisionTest() {
        std::vector<std::string> names(32);
        names[CaughtLayer] = "ScenarioNoCollisionsRaycastOnly";
        LayerMask::SetNames(names);
        shelf = &Make("Shelf");
        shelf->transform().SetPosition({0, -0.5f, 0});
        shelf->AddComponent<BoxCollider>().SetSize({4, 1, 4});
        shelf->AddComponent<ParentOnCollision>();
    }
    ~ParentOnCollisionTest() override { LayerMask::SetNames({}); }
    GameObject& Dropped(const char* name, const char* tag, bool withBody) {
        GameObject& box = Make(name);
        box.SetTag(tag);
        // The box is 0.2 high, so its underside starts at 0.4 and it has to fall that far to reach
        // the shelf.
        box.transform().SetPosition({1, 0.5f, 0});
        box.AddComponent<BoxCollider>().SetSize({0.2f, 0.2f, 0.2f});
        if (withBody) box.AddComponent<Rigidbody>();
        return box;
    }

    GameObject* shelf = nullptr;
};

TEST_F(ParentOnCollisionTest, AScenarioObjectThatLandsIsCaughtAtTheOriginAndOthersAreLeftAlone) {
    GameObject& key = Dropped("Key", "Scenario", true);
    GameObject& cup = Dropped("Cup", "Untagged", true);
    cup.transform().SetPosition({-1, 0.5f, 0});
    StepSeconds(1.0f);
    EXPECT_EQ(key.transform().parent(), &shelf->transform());
    // Zero is the shelf's own centre, not the landing point near x = 1, so the catch really moved
    // the key.
    EXPECT_EQ(key.transform().localPosition(), (Vector3{0, 0, 0}));
    EXPECT_EQ(key.layer(), CaughtLayer);
    EXPECT_TRUE(key.GetComponent<Rigidbody>()->isKinematic());
    EXPECT_EQ(cup.transform().parent(), nullptr);
    EXPECT_FALSE(cup.GetComponent<Rigidbody>()->isKinematic());
    EXPECT_EQ(cup.layer(), 0);
}

TEST_F(ParentOnCollisionTest, AnObjectWithoutARigidBodyIsStillCaughtWhenSomethingCarriesItIn) {
    GameObject& carrier = Make("Carrier");
    carrier.transform().SetPosition({1, 0.5f, 0});
    carrier.AddComponent<Rigidbody>();
    carrier.AddComponent<BoxCollider>().SetSize({0.1f, 0.1f, 0.1f});
    GameObject& tag = Make("Tag", &carrier.transform());
    tag.SetTag("Scenario");
    // The tag's underside is 0.125 below the carrier's centre and the carrier's own box reaches
    // down just 0.05, so the tag touches the shelf first.
    tag.transform().SetLocalPosition({0, -0.1f, 0});
    tag.AddComponent<BoxCollider>().SetSize({0.2f, 0.05f, 0.2f});
    StepSeconds(1.0f);
    EXPECT_EQ(tag.transform().parent(), &shelf->transform());
    EXPECT_EQ(tag.layer(), CaughtLayer);
}

} // namespace
} // namespace nh::test
