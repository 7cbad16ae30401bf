/*
 * Breaks a thin, turned pane with MeshFracture and checks the pieces: how many there are, where
 * they lie, what components they carry and how they move. Shatter hides the pane it breaks, so
 * breaking the same pane again needs it switched on first. One test measures places in the pane's
 * own space, the other from its world centre.
 */
#include "engine/fx/MeshFracture.h"

#include <gtest/gtest.h>

#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

class MeshFractureTest : public WorldFixture {
protected:
    // A 1 x 1 m pane, 2 cm thick, standing at (0, 1, 0) and turned a quarter about the vertical.
    GameObject& Pane() {
        GameObject& pane = Make("Pane");
        pane.transform().SetPosition({0, 1, 0});
        pane.transform().SetEulerAngles({0, 90, 0});
        // Local z is the thin axis, and the quarter turn lays it along world x, so mixing up local
        // and world axes would show in the checks.
        pane.transform().SetLocalScale({1, 1, 0.02f});
        pane.AddComponent<MeshRenderer>();
        pane.AddComponent<BoxCollider>();
        return pane;
    }
};

TEST_F(MeshFractureTest, ShatterMakesTheAskedFragmentsInsideTheObjectAndHidesIt) {
    GameObject& pane = Pane();
    MeshFracture& fracture = MeshFracture::Of(world());
    for (int count : {1, 7, 10}) {
        SCOPED_TRACE(count);
        // The previous pass left the pane hidden, and Shatter returns nothing for an inactive
        // object.
        pane.SetActive(true);
        fracture.fragmentCount = count;
        const std::vector<GameObject*> fragments = fracture.Shatter(pane);
        ASSERT_EQ(fragments.size(), size_t(count));
        EXPECT_FALSE(pane.activeSelf());
        for (GameObject* fragment : fragments) {
            // The inverse transform divides out the scale, so 0.5 is half the pane on each axis:
            // 0.5 m across the face, but 1 cm in z.
            const Vector3 local = pane.transform().InverseTransformPoint(fragment->transform().position());
            EXPECT_LE(std::abs(local.x), 0.5f);
            EXPECT_LE(std::abs(local.y), 0.5f);
            EXPECT_LE(std::abs(local.z), 0.5f);
            // Thin panes are cut across their face, never through their thickness.
            EXPECT_NEAR(fragment->transform().lossyScale().z, 0.02f, 1e-5f);
            EXPECT_NE(fragment->GetComponent<MeshRenderer>(), nullptr);
            EXPECT_NE(fragment->GetComponent<BoxCollider>(), nullptr);
            EXPECT_NE(fragment->GetComponent<Rigidbody>(), nullptr);
        }
    }
}

TEST_F(MeshFractureTest, FragmentsFlyAwayFromTheCentreAndAnInactiveObjectMakesNone) {
    GameObject& pane = Pane();
    MeshFracture& fracture = MeshFracture::Of(world());
    fracture.force = 5;
    fracture.fragmentCount = 4;
    const std::vector<GameObject*> fragments = fracture.Shatter(pane);
    ASSERT_EQ(fragments.size(), 4u);
    std::vector<float> before;
    // Distances are recorded before the first step, while the pieces still sit where Shatter put
    // them.
    for (GameObject* f : fragments) before.push_back((f->transform().position() - Vector3(0, 1, 0)).magnitude());
    StepFrames(3);
    for (size_t i = 0; i < fragments.size(); ++i)
        EXPECT_GT((fragments[i]->transform().position() - Vector3(0, 1, 0)).magnitude(), before[i]);
    EXPECT_TRUE(fracture.Shatter(pane).empty());
}

} // namespace
} // namespace nh::test
