/*
 * Builds a mesh from colliders placed in the world and samples it to see which of them became
 * ground. The surface does its work on the first step after it is added, so the scene and the
 * surface's fields are set up before that. The mesh then lives and dies with the surface's enabled
 * state. A second test looks up the navigation components and the agent's fields by name in the
 * type registry.
 */
#include <gtest/gtest.h>

#include "engine/nav/NavMeshModifierVolume.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/engine/nav/NavFixture.h"

namespace nh::test {

using NavMeshSurfaceTest = NavFixture;

TEST_F(NavMeshSurfaceTest, BuildsFromStaticCollidersOnItsLayersAtStart) {
    // Each box is 0.5 high and centred at y = -0.25, which puts its top at y = 0, where the
    // samples are taken.
    auto box = [&](const char* name, Vector3 at, Vector3 size, int layer) -> GameObject& {
        GameObject& go = Make(name);
        go.SetLayer(layer);
        go.transform().SetPosition(at);
        go.AddComponent<BoxCollider>().SetSize(size);
        return go;
    };
    box("Floor", {0, -0.25f, 0}, {10, 0.5f, 10}, 0);
    box("Other layer", {20, -0.25f, 0}, {6, 0.5f, 6}, 8);
    // A body that has a Rigidbody can move, so it must not count as static ground.
    box("Crate", {-20, -0.25f, 0}, {6, 0.5f, 6}, 0).AddComponent<Rigidbody>();
    box("Trigger", {0, -0.25f, 20}, {6, 0.5f, 6}, 0).GetComponent<BoxCollider>()->SetIsTrigger(true);
    GameObject& ball = Make("Ball");
    ball.transform().SetPosition({0, 0, -20});
    ball.AddComponent<SphereCollider>().SetRadius(3);
    GameObject& crawl = Make("Under the table");
    crawl.transform().SetPosition({3, 0, 3});
    crawl.AddComponent<NavMeshModifierVolume>().area = NavMesh::GetAreaFromName("Crawl");

    GameObject& surfaceObject = Make("Surface");
    auto& surface = surfaceObject.AddComponent<NavMeshSurface>();
    // Takes in all layers but 8, the one the "Other layer" box is on.
    surface.layerMask = ~(1 << 8);
    surface.useCache = false;
    // Adding the component builds nothing yet; the mesh appears with the next step.
    EXPECT_FALSE(nav().hasMesh());
    Step();
    ASSERT_TRUE(nav().hasMesh());

    struct Case {
        Vector3 at;
        bool found;
        int mask;
    };
    // The ball's cap is walkable; tile heights are planar per polygon, so a curved top reads a little low.
    const Case cases[] = {
        {{1, 0, 1}, true, NavMesh::AreaMask(0)},
        {{3, 0, 3}, true, NavMesh::AreaMask(3)},
        {{20, 0, 0}, false, 0},
        {{-20, 0, 0}, false, 0},
        {{0, 0, 20}, false, 0},
        {{0, 2.6f, -20}, true, NavMesh::AreaMask(0)},
    };
    for (const Case& c : cases) {
        NavMeshHit hit;
        EXPECT_EQ(NavMesh::SamplePosition(c.at, hit, 0.5f, NavMesh::AllAreas), c.found) << c.at.x << "," << c.at.z;
        if (c.found) {
            EXPECT_EQ(hit.mask, c.mask) << c.at.x;
        }
    }

    surface.SetEnabled(false);
    EXPECT_FALSE(nav().hasMesh()) << "the surface's mesh goes with it";
    surface.SetEnabled(true);
    // The mesh is back at once, without another step.
    EXPECT_TRUE(nav().hasMesh());
}

TEST_F(NavMeshSurfaceTest, NavigationComponentsAreRegistered) {
    for (const char* name :
         {"NavMeshAgent", "NavMeshSurface", "OffMeshLink", "NavMeshObstacle", "NavMeshModifierVolume"})
        EXPECT_NE(TypeRegistry::Find(name), nullptr) << name;
    const TypeInfo* agent = TypeRegistry::Find("NavMeshAgent");
    ASSERT_NE(agent, nullptr);
    // The names are plain strings, so a field renamed in the component shows up here and not when
    // compiling.
    for (const char* field :
         {"speed", "angularSpeed", "acceleration", "radius", "height", "stoppingDistance", "obstacleAvoidanceType",
          "avoidancePriority", "autoTraverseOffMeshLink", "updatePosition", "updateRotation", "areaMask"})
        EXPECT_NE(agent->FindField(field), nullptr) << field;
}

} // namespace nh::test
