#include <cmath>

#include "engine/physics/Joint.h"
#include "engine/physics/Ragdoll.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace nh::test {

// A small rig standing above a floor: a hip bone with a leg of two bones hanging below it and an arm
// of one bone reaching sideways, each bone an object under the one before.
class RagdollTest : public PhysicsFixture {
protected:
    RagdollTest() {
        Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
        hip = &Make("Hip").transform();
        hip->SetPosition({0, 1.2f, 0});
        thigh = &Bone("Thigh", hip, {0.1f, -0.1f, 0});
        calf = &Bone("Calf", thigh, {0, -0.45f, 0});
        foot = &Bone("Foot", calf, {0, -0.45f, 0});
        arm = &Bone("Arm", hip, {0.2f, 0.3f, 0});
        forearm = &Bone("Forearm", arm, {0.4f, 0, 0});
        hand = &Bone("Hand", forearm, {0.35f, 0, 0});
    }
    Transform& Bone(const char* name, Transform* parent, Vector3 local) {
        Transform& bone = Make(name, parent).transform();
        bone.SetLocalPosition(local);
        return bone;
    }
    std::vector<RagdollPart> Parts() const {
        return {{hip, nullptr, -1, 0.15f, 10},
                {thigh, calf, 0, 0.07f, 4},
                {calf, foot, 1, 0.06f, 3},
                {arm, forearm, 0, 0.05f, 2},
                {forearm, hand, 3, 0.04f, 1.5f}};
    }
    // How far a bone's origin has come from where its parent's shape ends: a connected part stays on it.
    static float Gap(const Transform& parentBone, const Transform& childBone, Vector3 restLocal) {
        return Vector3::Distance(parentBone.TransformPoint(restLocal), childBone.position());
    }

    Transform* hip = nullptr;
    Transform* thigh = nullptr;
    Transform* calf = nullptr;
    Transform* foot = nullptr;
    Transform* arm = nullptr;
    Transform* forearm = nullptr;
    Transform* hand = nullptr;
};

TEST_F(RagdollTest, TheBodiesFallTogetherAndComeToRestOnTheFloor) {
    const std::vector<Rigidbody*> bodies = BuildRagdoll(Parts(), 0);
    ASSERT_EQ(bodies.size(), 5u);
    for (Rigidbody* body : bodies) ASSERT_NE(body, nullptr);
    EXPECT_EQ(hip->GetComponent<Joint>(), nullptr) << "the root hangs from nothing";
    ASSERT_NE(calf->GetComponent<CharacterJoint>(), nullptr);
    EXPECT_EQ(calf->GetComponent<CharacterJoint>()->connectedBody(), thigh->GetComponent<Rigidbody>());
    bodies[0]->AddForce({1.5f, 0, 0.5f}, ForceMode::VelocityChange); // a push, so it falls over
    StepSeconds(4, Dt);
    for (Transform* bone : {hip, thigh, calf, arm, forearm}) {
        EXPECT_GT(bone->position().y, -0.05f) << bone->gameObject().name() << " stays above the floor";
        EXPECT_LT(bone->position().y, 0.5f) << bone->gameObject().name() << " has fallen";
    }
    for (Rigidbody* body : bodies) EXPECT_LT(body->velocity().magnitude(), 0.3f) << "at rest";
    EXPECT_LT(Gap(*hip, *thigh, {0.1f, -0.1f, 0}), 0.05f);
    EXPECT_LT(Gap(*thigh, *calf, {0, -0.45f, 0}), 0.05f);
    EXPECT_LT(Gap(*hip, *arm, {0.2f, 0.3f, 0}), 0.05f);
}

TEST_F(RagdollTest, ALimbSwingsNoFurtherThanItsLimit) {
    // The hip held fast in the air, the arm reaching out sideways. A body's mass sits at its bone, so
    // the forearm's weight hangs at the elbow: the upper arm would drop to hang straight down, 90
    // degrees from where it started, but its joint stops it near 30.
    std::vector<RagdollPart> parts = Parts();
    parts[3].swingLimit = 30;
    const std::vector<Rigidbody*> bodies = BuildRagdoll(parts, 0);
    bodies[0]->SetIsKinematic(true);
    StepSeconds(3, Dt);
    const Vector3 along = (forearm->position() - arm->position()).normalized();
    const float drop = std::asin(std::min(1.0f, -along.y)) * Mathf::Rad2Deg;
    EXPECT_GT(drop, 15.0f) << "it sags";
    EXPECT_LT(drop, 40.0f) << "but only as far as the limit";
    EXPECT_LT(Gap(*arm, *forearm, {0.4f, 0, 0}), 0.08f);
}

TEST_F(RagdollTest, PartsWithoutABoneAreSkippedAndTheirChildrenBecomeRoots) {
    std::vector<RagdollPart> parts = Parts();
    parts[1].bone = nullptr;
    const std::vector<Rigidbody*> bodies = BuildRagdoll(parts, 0);
    EXPECT_EQ(bodies[1], nullptr);
    EXPECT_EQ(thigh->GetComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(calf->GetComponent<Joint>(), nullptr);
    EXPECT_NE(arm->GetComponent<Joint>(), nullptr);
}

} // namespace nh::test
