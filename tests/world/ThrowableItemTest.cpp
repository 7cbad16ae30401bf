/*
 * Checks the life of a throwable: held quietly, refused next to a wall, thrown loud, and switched
 * off when it drops below the world. Each test makes a brick with its own impact sound, and the
 * throw tests read the outcome from that sound's volume and alert range, the brick's parent and
 * its rigid body. Two counters tell a refused throw from one that empties the hand.
 */
#include "interactables/ThrowableItem.h"

#include "core/audio/AudioSourceRandom.h"
#include "core/hub/Message.h"
#include "player/pReferences.h"
#include "tests/interactables/ItemRig.h"
#include "world/PhysicsAudioImpact.h"

namespace nh::test {
namespace {

using OrsolinClone::pReferences;
using OrsolinClone::ThrowableItem;

// With the world's tests: the impact sound a throwable drives is the world's.
class ThrowableItemTest : public ItemRig {
protected:
    // Runs after a test that never calls Listen as well, so Remove has to accept a handler that
    // was not added.
    ~ThrowableItemTest() override {
        pReferences::InvalidX.Remove(this, &ThrowableItemTest::OnInvalid);
        Message::ClearHoldingItemPlayerEvent.Remove(this, &ThrowableItemTest::OnCleared);
    }
    void Listen() {
        pReferences::InvalidX.Add(this, &ThrowableItemTest::OnInvalid);
        Message::ClearHoldingItemPlayerEvent.Add(this, &ThrowableItemTest::OnCleared);
    }
    void OnInvalid() { ++refusals; }
    void OnCleared() { ++cleared; }

    ThrowableItem& Brick(Vector3 at = {0, 1.4f, 0.3f}) {
        return MakeItem<ThrowableItem>("Brick", at, [](ThrowableItem& b) {
            // Both parts have to be in place before the brick is used: Impact and Volume
            // dereference them without a check.
            auto& sound = b.gameObject().AddComponent<PhysicsAudioImpact>();
            sound.audioSourceRandom = &b.gameObject().AddComponent<AudioSourceRandom>();
        });
    }
    // In the hand as the inventory leaves it: under the holder, equipped, its collider off.
    void Hold(ThrowableItem& brick) {
        brick.Interact();
        brick.transform().SetParent(holder, false);
        brick.transform().SetLocalPosition({0.2f, -0.2f, 0.3f});
        brick.Equip();
    }

    static PhysicsAudioImpact& Impact(ThrowableItem& brick) { return *brick.GetComponent<PhysicsAudioImpact>(); }
    static const MinMaxPair& Volume(ThrowableItem& brick) { return Impact(brick).audioSourceRandom->Audio.Volume; }

    int refusals = 0;
    int cleared = 0;
};

TEST_F(ThrowableItemTest, AThrowAgainstAWallIsRefusedAndTheItemStaysQuietInTheHand) {
    Begin();
    Listen();
    // The wall is 0.1 m thick about z 0.45, so its near face is at 0.4, right in front of the
    // view.
    Block("Wall", "Untagged", {0, 1.6f, 0.45f}, {3, 3, 0.1f});
    ThrowableItem& brick = Brick();
    Hold(brick);
    EXPECT_EQ(Volume(brick).Min, 0.03f);
    EXPECT_EQ(Volume(brick).Max, 0.05f);
    brick.Use();
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(cleared, 0);
    EXPECT_EQ(brick.transform().parent(), holder);
    EXPECT_TRUE(brick.rigidbody->isKinematic());
    // The range stays at its quiet 4; a throw that goes through raises it to 20.
    EXPECT_EQ(Impact(brick).AlertRange, 4.0f);
}

TEST_F(ThrowableItemTest, AThrowFliesAlongTheViewLoudWithItsAlertRangeAndLeavesTheHand) {
    Begin();
    Listen();
    ThrowableItem& brick = Brick();
    Hold(brick);
    brick.Use();
    EXPECT_EQ(refusals, 0);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(Impact(brick).AlertRange, 20.0f);
    EXPECT_EQ(Volume(brick).Min, 1.0f);
    EXPECT_EQ(Volume(brick).Max, 1.0f);
    EXPECT_EQ(brick.throwForce, 30.0f);
    EXPECT_FALSE(brick.rigidbody->isKinematic());
    StepSeconds(0.3f);
    EXPECT_GT(brick.rigidbody->velocity().z, 10.0f);
}

TEST_F(ThrowableItemTest, AThrowableBelowTheWorldSwitchesItselfOffWithinTwoSeconds) {
    Begin();
    ThrowableItem& deep = Brick({0, -12, 5});
    EXPECT_FALSE(deep.gameObject().activeSelf()); // checked at once
    ThrowableItem& falling = Brick({3, 1, 5});
    StepSeconds(0.5f);
    // The brick is 0.5 s old here. It is still on at 1.9 s and off at 2.1 s, so the check that
    // finds it comes about 2 s after it was made, and being below the world does not act sooner.
    falling.transform().SetPosition({3, -10.5f, 5});
    StepSeconds(1.4f);
    EXPECT_TRUE(falling.gameObject().activeSelf());
    StepSeconds(0.2f);
    EXPECT_FALSE(falling.gameObject().activeSelf());
}

} // namespace
} // namespace nh::test
