/*
 * Checks the 3D queries: rays, lines, sphere casts, overlaps and closest points. The tests place
 * colliders through the fixture and ask at once; one test steps first, to show that a later move
 * is still seen. Results are compared with distances worked out from the shapes' sizes. MeshData
 * and its two builders supply meshes for checking which point of a texture a ray lands on.
 */
#include "tests/engine/physics/PhysicsFixture.h"

namespace nh::test {

using QueryTest = PhysicsFixture;

TEST_F(QueryTest, RayReportsColliderObjectPointNormalAndDistance) {
    auto& wall = Box("Wall", {0, 0, 5}, {4, 4, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider, &wall);
    EXPECT_EQ(hit.gameObject(), &wall.gameObject());
    // The wall is 1 deep around z = 5, so its near face is at 4.5, with its normal pointing back
    // at the ray.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    // The last argument limits the length: 4.0 ends before the face at 4.5.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit, 4.0f));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::back(), hit));
}

TEST_F(QueryTest, LayerMaskAndTriggerRuleSelectWhatIsHit) {
    auto& trigger = Trigger("Volume", {0, 0, 3});
    auto& wall = Box("Wall", {0, 0, 6});
    wall.gameObject().SetLayer(8);
    // The trigger is nearer, so it wins whenever mask and rule let it through. The wall alone is
    // on layer 8, and nothing is on 9.
    struct Case {
        uint32_t mask;
        QueryTriggerInteraction rule;
        Collider* expected;
    } cases[] = {
        {LayerMask::All, QueryTriggerInteraction::UseGlobal, &trigger}, // triggers hit by default
        {LayerMask::All, QueryTriggerInteraction::Collide, &trigger},
        {LayerMask::All, QueryTriggerInteraction::Ignore, &wall},
        {LayerMask::Bit(8), QueryTriggerInteraction::UseGlobal, &wall},
        {LayerMask::Bit(9), QueryTriggerInteraction::UseGlobal, nullptr},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        const bool found = Physics::Raycast({0, 0, 0}, Vector3::forward(), hit, 100, c.mask, c.rule);
        // After a miss `hit` is not read; a null stands for it.
        EXPECT_EQ(found ? hit.collider : nullptr, c.expected) << "mask " << c.mask << " rule " << int(c.rule);
    }
    // This switch is shared by all queries that name no rule, so it comes after the cases that
    // expect the default.
    Physics::SetQueriesHitTriggers(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider, &wall);
}

TEST_F(QueryTest, RayDoesNotReportTheColliderItStartsInside) {
    Box("Around", {0, 0, 0}, {2, 2, 2});
    auto& far = Box("Far", {0, 0, 5});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider, &far);
    // The list leaves out the surrounding box too, not just the single nearest hit.
    auto all = Physics::RaycastAll(Ray({0, 0, 0}, Vector3::forward()));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].collider, &far);
}

TEST_F(QueryTest, RaycastAllListsEachColliderOnceNearestFirst) {
    // Created out of order on purpose: a list in creation order would start with C and fail.
    auto& c = Box("C", {0, 0, 9});
    auto& a = Box("A", {0, 0, 3});
    auto& b = Trigger("B", {0, 0, 6});
    auto hits = Physics::RaycastAll(Ray({0, 0, 0}, Vector3::forward()), 20);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider, &a);
    EXPECT_EQ(hits[1].collider, &b);
    EXPECT_EQ(hits[2].collider, &c);
    EXPECT_LT(hits[0].distance, hits[1].distance);
}

TEST_F(QueryTest, LinecastStopsAtItsEnd) {
    Box("Wall", {0, 0, 5});
    // The wall begins at z = 4.5, so a line ending at 4 stops short of it.
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 4}));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 10}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

TEST_F(QueryTest, SphereCastHitsWhatARayWouldMissAndSkipsWhatItStartsIn) {
    // It spans x 0.55 to 1.05. A ray along x = 0 passes by, while a sphere of radius 0.6 clips its
    // edge when the centre is at about z = 4.51.
    auto& side = Box("Side", {0.8f, 0, 5}, {0.5f, 0.5f, 0.5f});
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.6f, Vector3::forward(), hit, 20));
    EXPECT_EQ(hit.collider, &side);
    EXPECT_GT(hit.distance, 3.5f);
    EXPECT_LT(hit.distance, 5.0f);
    // This box overlaps the sphere from the start; the cast must pass it over and still find the
    // one ahead.
    Box("Start", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.6f, Vector3::forward(), hit, 20));
    EXPECT_EQ(hit.collider, &side);
}

TEST_F(QueryTest, OverlapSphereListsEachColliderOnceInCreationOrder) {
    GameObject& go = Make("Two");
    // Two colliders on one object count as two results.
    auto& first = go.AddComponent<BoxCollider>();
    auto& second = go.AddComponent<SphereCollider>();
    auto& trigger = Trigger("Volume", {0.5f, 0, 0});
    Box("Far", {10, 0, 0});
    auto found = Physics::OverlapSphere({0, 0, 0}, 1);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], &first);
    EXPECT_EQ(found[1], &second);
    EXPECT_EQ(found[2], &trigger);
    // Without the trigger, which spans x 0 to 1, the two on the first object remain.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1, LayerMask::All, QueryTriggerInteraction::Ignore).size(), 2u);
    // Far's face is at z = 0.5: a centre at z = 1 is 0.5 away and within 0.6, one at z = 3 is 2.5
    // away.
    EXPECT_TRUE(Physics::CheckSphere({10, 0, 1}, 0.6f));
    EXPECT_FALSE(Physics::CheckSphere({10, 0, 3}, 0.6f));
}

TEST_F(QueryTest, QueriesSeeMovedAndDisabledColliders) {
    auto& wall = Box("Wall", {0, 0, 5});
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward()));
    // Lets the world run with the wall in its first place, so that the move below is a change to a
    // collider already simulated.
    Step(Dt);
    wall.transform().SetPosition({10, 0, 5});
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward())) << "a moved collider is found where it now is";
    wall.transform().SetPosition({0, 0, 5});
    // The query above saw a move without this call; here the explicit call must leave the wall
    // just as easy to find.
    Physics::SyncTransforms();
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward()));
    wall.SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward()));
}

TEST_F(QueryTest, DegenerateQueriesAreRefusedWithAWarning) {
    Box("Wall", {0, 0, 5});
    // The wall stands in the way of a proper ray, so a false here means the query was refused. A
    // direction of zero length leads nowhere, and a NaN in the origin makes every comparison with
    // it false.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::zero()));
    EXPECT_FALSE(Physics::Raycast({0, NAN, 0}, Vector3::forward()));
    RaycastHit hit;
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.5f, Vector3::zero(), hit));
    int warnings = 0;
    // Adds one for each warning, one being due from each of the three refused queries; lines of
    // other levels do not count.
    for (const auto& line : log.lines()) warnings += line.level == LogLevel::Warning;
    EXPECT_EQ(warnings, 3);
}

TEST_F(QueryTest, MeshHitReportsInterpolatedTextureCoordinate) {
    GameObject& go = Make("Screen");
    go.transform().SetPosition({0, 0, 5});
    auto& mesh = go.AddComponent<MeshCollider>();
    // A quad facing -Z, uv (0,0) at bottom left and (1,1) at top right.
    mesh.SetMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 2, 1, 0, 3, 2},
                 {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.5f, -0.5f, 0}, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider, &mesh);
    // The quad runs from -1 to 1, so x = 0.5 gives (0.5 + 1) / 2 = 0.75 and y = -0.5 gives 0.25.
    // No corner has these values, so they must be mixed from the triangle's corners.
    EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-3f);
    EXPECT_NEAR(hit.textureCoord.y, 0.25f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({0.5f, -0.5f, 10}, Vector3::back(), hit)) << "the back of a mesh is not hit";
}

namespace {

// Unit faces as the render primitives lay them out: u along `du`, v along `dv`, the front facing du x dv's opposite.
struct MeshData {
    // `uvs` runs alongside `vertices`, one entry for each, and `triangles` holds indices into
    // both, three to a triangle.
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    std::vector<Vector2> uvs;
    // Each face gets four vertices of its own. Faces of a cube share corners in space but need
    // different uvs there.
    void AddFace(Vector3 origin, Vector3 du, Vector3 dv) {
        // Taken before the insert, so it is the index of the first new vertex: a second face has
        // base 4 and adds 4, 6, 5 and 4, 7, 6.
        const int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), {origin, origin + du, origin + du + dv, origin + dv});
        uvs.insert(uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        triangles.insert(triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
};

// Centred on its object, one unit wide, with its front towards -Z.
MeshData QuadMesh() {
    MeshData m;
    m.AddFace({-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0});
    return m;
}

// For each face du x dv points into the cube, so that the fronts all look outwards. Reversing one
// of the two vectors would turn that face inside out, and rays from outside would miss it.
MeshData CubeMesh() {
    const float h = 0.5f;
    MeshData m;
    m.AddFace({-h, -h, -h}, {1, 0, 0}, {0, 1, 0});
    m.AddFace({h, -h, h}, {-1, 0, 0}, {0, 1, 0});
    m.AddFace({-h, -h, h}, {0, 0, -1}, {0, 1, 0});
    m.AddFace({h, -h, -h}, {0, 0, 1}, {0, 1, 0});
    m.AddFace({-h, h, -h}, {1, 0, 0}, {0, 0, 1});
    m.AddFace({-h, -h, h}, {1, 0, 0}, {0, 0, -1});
    return m;
}

} // namespace

TEST_F(QueryTest, MeshHitsReportWhereOnThePictureTheyLandOnAQuadAndACube) {
    // Under a scaled, moved object: the quad faces -Z with uv (x + 0.5, y + 0.5); the cube's faces run their
    // u along the side as seen from outside.
    enum Shape { Quad, Cube };
    // The object is scaled by 2, so a world offset is halved before it becomes a uv: x = 0.5 gives
    // 0.25 + 0.5 = 0.75. On the cube's back u runs towards -x, and the same x gives 0.5 - 0.25 =
    // 0.25. On the right side u follows z: 4.5 is -0.25 from the centre and gives 0.25.
    struct Case {
        Shape primitive;
        Vector3 origin, direction;
        Vector2 uv;
        const char* what;
    } cases[] = {
        {Quad, {0, 0, 0}, Vector3::forward(), {0.5f, 0.5f}, "quad centre"},
        {Quad, {0.5f, -0.5f, 0}, Vector3::forward(), {0.75f, 0.25f}, "quad lower right"},
        {Quad, {-0.99f, 0.99f, 0}, Vector3::forward(), {0.005f, 0.995f}, "quad top left corner"},
        {Cube, {0.5f, -0.5f, 0}, Vector3::forward(), {0.75f, 0.25f}, "cube front"},
        {Cube, {0.5f, 0.5f, 10}, Vector3::back(), {0.25f, 0.75f}, "cube back"},
        {Cube, {0.5f, 10, 5.5f}, Vector3::down(), {0.75f, 0.75f}, "cube top"},
        {Cube, {10, 0.5f, 4.5f}, Vector3::left(), {0.25f, 0.75f}, "cube right side"},
    };
    for (const Case& c : cases) {
        GameObject& go = Make("Screen");
        go.transform().SetPosition({0, 0, 5});
        go.transform().SetLocalScale({2, 2, 2});
        MeshData mesh = c.primitive == Quad ? QuadMesh() : CubeMesh();
        go.AddComponent<MeshCollider>().SetMesh(mesh.vertices, mesh.triangles, mesh.uvs);
        RaycastHit hit;
        // Stops the test on a miss, as the values below would mean nothing then.
        ASSERT_TRUE(Physics::Raycast(c.origin, c.direction, hit)) << c.what;
        EXPECT_NEAR(hit.textureCoord.x, c.uv.x, 1e-3f) << c.what;
        EXPECT_NEAR(hit.textureCoord.y, c.uv.y, 1e-3f) << c.what;
        EXPECT_GE(hit.triangleIndex, 0) << c.what;
        // The next case puts its object in the same place and no frame runs in between, so this
        // one has to be gone at once.
        world().DestroyImmediate(go);
    }
}

TEST_F(QueryTest, HitsOnShapesOtherThanMeshesReportNoTextureCoordinate) {
    Box("Wall", {0, 0, 5});
    RaycastHit hit;
    // Aimed off the centre, so that a coordinate worked out from the hit point would hardly be
    // zero.
    ASSERT_TRUE(Physics::Raycast({0.3f, 0.2f, 0}, Vector3::forward(), hit));
    EXPECT_EQ(hit.textureCoord, Vector2::zero());
    // -1 stands for no triangle; mesh hits give 0 or more.
    EXPECT_EQ(hit.triangleIndex, -1);
}

TEST_F(QueryTest, ClosestPointAndBoundsFollowTheTransform) {
    auto& box = Box("Box", {2, 0, 0}, {2, 2, 2});
    // The box spans x 1 to 3. A point outside is brought to the nearest face, and one inside comes
    // back unchanged.
    EXPECT_EQ(box.ClosestPoint({10, 0, 0}), (Vector3{3, 0, 0}));
    EXPECT_EQ(box.ClosestPoint({2, 0.5f, 0}), (Vector3{2, 0.5f, 0}));
    EXPECT_EQ(box.bounds().min(), (Vector3{1, -1, -1}));
    box.transform().SetLocalScale({2, 1, 1});
    // Doubling x makes the half width 2 around x = 2, so the far side moves from 3 to 4, with no
    // step in between.
    EXPECT_EQ(box.bounds().max(), (Vector3{4, 1, 1}));
    GameObject& go = Make("Ball");
    auto& sphere = go.AddComponent<SphereCollider>();
    sphere.SetRadius(1);
    EXPECT_EQ(sphere.ClosestPoint({0, 5, 0}), (Vector3{0, 1, 0}));
}

TEST_F(QueryTest, BadShapeSizesAreRefused) {
    auto& box = Box("Box", {0, 0, 0});
    // One bad axis refuses the whole call, and the size set before stays.
    box.SetSize({0, 1, 1});
    box.SetSize({1, -1, 1});
    EXPECT_EQ(box.size(), Vector3::one());
    auto& sphere = Make("Ball").AddComponent<SphereCollider>();
    // NaN is neither above nor below any limit, so it needs a check that does not pass it by
    // default.
    sphere.SetRadius(NAN);
    EXPECT_EQ(sphere.radius(), 0.5f);
    // One line for each of the three refused calls.
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_NE(log.lines()[0].text.find("Box"), std::string::npos);
}

} // namespace nh::test
