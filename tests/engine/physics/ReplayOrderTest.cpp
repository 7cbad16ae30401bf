#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/physics/Joint.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace nh::test {

// A run replays the same only if the solver sees bodies and joints in the same order in every world. Where
// things lie in memory differs from one world to the next (and from one run of the program to the next); here
// the second world is built after allocations that move everything it holds elsewhere.
class ReplayOrderTest : public PhysicsFixture {
protected:
    // A hanging chain of boxes knocked into a pile of loose ones: joints, contacts and sleeping bodies.
    std::vector<Rigidbody*> Build() {
        std::vector<Rigidbody*> bodies;
        Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
        auto& anchor = Make("Anchor");
        anchor.transform().SetPosition({0, 6, 0});
        Rigidbody* previous = &anchor.AddComponent<Rigidbody>();
        previous->SetIsKinematic(true);
        for (int i = 0; i < 8; ++i) {
            Rigidbody& link = Body(Box("Link", {0.4f * float(i + 1), 6, 0}, {0.35f, 0.2f, 0.2f}), true);
            auto& hinge = link.gameObject().AddComponent<HingeJoint>();
            hinge.SetAxis(Vector3::forward());
            hinge.SetAnchor({-0.2f, 0, 0});
            hinge.SetConnectedBody(previous);
            bodies.push_back(&link);
            previous = &link;
        }
        // Enough of them that the maps rehash: past that their order hangs on the addresses.
        for (int i = 0; i < 200; ++i)
            bodies.push_back(
                &Body(Box("Loose", {0.45f * float(i % 10) - 2, 0.3f + 0.45f * float(i / 20), 0.45f * float(i / 10 % 2)},
                          {0.4f, 0.4f, 0.4f})));
        // Animated bones: kinematic bodies that game code moves every frame, sweeping through the pile.
        for (int i = 0; i < 6; ++i)
            sweepers.push_back(&Body(Box("Bone", {-2, 0.3f + 0.3f * float(i), 0}, {0.3f, 0.3f, 1}), true));
        return bodies;
    }
    std::vector<Rigidbody*> sweepers;
    std::vector<float> Play() {
        sweepers.clear();
        const std::vector<Rigidbody*> bodies = Build();
        for (int step = 0; step < 120; ++step) {
            for (size_t i = 0; i < sweepers.size(); ++i)
                sweepers[i]->transform().SetPosition(
                    {-2 + 0.04f * float(step), 0.3f + 0.3f * float(i), 0.2f * std::sin(0.1f * float(step + int(i)))});
            if (step == 20) // the chain goes limp, as a ragdoll does: its bones change layer and leave the animation
                for (Rigidbody* rb : bodies)
                    if (rb->gameObject().name() == "Link") {
                        rb->gameObject().SetLayer(1);
                        rb->SetIsKinematic(false);
                    }
            Steps(1);
        }
        std::vector<float> poses;
        for (Rigidbody* rb : bodies) {
            const Vector3 at = rb->transform().position();
            const Quaternion turn = rb->transform().rotation();
            poses.insert(poses.end(), {at.x, at.y, at.z, turn.x, turn.y, turn.z, turn.w});
        }
        return poses;
    }
};

TEST_F(ReplayOrderTest, TheSameSceneStepsToTheSamePosesBitForBitWhereverItLiesInMemory) {
    const std::vector<float> first = Play();
    for (int layout = 0; layout < 3; ++layout) {
        ResetWorld();
        std::vector<std::unique_ptr<char[]>> elsewhere;
        for (int i = 0; i < 200 * (layout + 1); ++i) elsewhere.push_back(std::make_unique<char[]>(size_t(24 + i % 97)));
        const std::vector<float> again = Play();
        ASSERT_EQ(again.size(), first.size());
        EXPECT_EQ(std::memcmp(again.data(), first.data(), first.size() * sizeof(float)), 0) << "layout " << layout;
    }
}

} // namespace nh::test
