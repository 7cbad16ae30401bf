/*
 * Builds physics components from type names and JSON fields instead of typed calls, and checks
 * that the values arrive and that bad ones are replaced. FromData looks up the type, creates the
 * component, fills its fields and only then attaches it to an object; the tests cast the result to
 * the type they named.
 */
#include <nlohmann/json.hpp>

#include "engine/reflect/FieldJson.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace nh::test {

class PhysicsRegistryTest : public PhysicsFixture {
protected:
    // Builds a component by type name from scene-style field values, as the scene loader does.
    Component& FromData(GameObject& go, const char* type, const char* fields) {
        const TypeInfo* info = TypeRegistry::Find(type);
        // The ASSERT macros need a function returning void, so the checks in here are EXPECT ones.
        EXPECT_NE(info, nullptr) << type;
        auto component = info->Create();
        FieldReadContext context;
        std::string error;
        EXPECT_TRUE(ReadComponentFields(*component, nlohmann::json::parse(fields), context, error)) << error;
        // Ownership passes to the object; the reference returned is to the attached component.
        return go.AttachComponent(std::move(component));
    }
};

TEST_F(PhysicsRegistryTest, ScenesCreateCollidersAndBodiesByName) {
    GameObject& go = Make("Crate");
    go.transform().SetPosition({0, 0, 5});
    auto& box = static_cast<BoxCollider&>(FromData(go, "BoxCollider", R"({"size":[2,2,2],"isTrigger":true})"));
    auto& rb = static_cast<Rigidbody&>(
        FromData(go, "Rigidbody", R"({"mass":3,"isKinematic":true,"constraints":"FreezeRotation"})"));
    RaycastHit hit;
    // The box is 2 deep around z = 5, so its near face is at 4. It is hit although it is a
    // trigger, and without a step since it was attached.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward(), hit));
    EXPECT_EQ(hit.collider, &box);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    EXPECT_TRUE(box.isTrigger());
    EXPECT_EQ(rb.mass(), 3.0f);
    EXPECT_TRUE(rb.freezeRotation());
    // These are only looked up, not created.
    for (const char* type : {"SphereCollider", "CapsuleCollider", "MeshCollider", "CharacterController", "SpringJoint",
                             "HingeJoint", "FixedJoint"})
        EXPECT_NE(TypeRegistry::Find(type), nullptr) << type;
}

TEST_F(PhysicsRegistryTest, DegenerateSizesFromDataAreReplacedWithAWarningNamingTheObject) {
    GameObject& go = Make("BadBox");
    auto& box = static_cast<BoxCollider&>(FromData(go, "BoxCollider", R"({"size":[0,-1,2]})"));
    // The bad axes become 1 one by one, and the good 2 is kept.
    EXPECT_EQ(box.size(), (Vector3{1, 1, 2}));
    ASSERT_EQ(log.lines().size(), 2u);
    // The fields are read before the component has an object, so a message with the object's name
    // can be written only once it is attached.
    EXPECT_NE(log.lines()[0].text.find("BadBox"), std::string::npos);
}

} // namespace nh::test
