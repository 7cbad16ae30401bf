/*
 * Drops bodies into trigger and solid volumes below a small floor and checks where they end up:
 * items return to a respawn point or are parked there, while plain bodies pass or are parked
 * elsewhere. Build lays out the floors and points, Volume and Falling add what a case needs, and
 * StepSeconds lets physics carry the body into the volume. The last test switches a single body
 * between fixed and falling.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "interactables/ItemInteractable.h"
#include "tests/support/WorldFixture.h"
#include "world/respawn/ItemDropReset.h"
#include "world/respawn/ItemOffMapTracker.h"
#include "world/respawn/TogglePhysics.h"

namespace nh::test {
namespace {

using OrsolinClone::ItemInteractable;

// A floor at height 0 around the origin with a respawn point 1 m above it, a bunker point with its own
// floor 50 m east, and volumes far below the floor that things fall into.
class RespawnVolumesTest : public WorldFixture {
protected:
    RespawnVolumesTest() { Build(); }
    // The case loops call this again after ResetWorld, so that point and bunker refer to objects
    // in the new world and not to those of the old one.
    void Build() {
        // Centred 0.1 below zero and 0.2 thick, which puts the top face at height 0.
        Solid("Floor", {0, -0.1f, 0}, {6, 0.2f, 6});
        Solid("BunkerFloor", {50, -0.1f, 0}, {6, 0.2f, 6});
        point = &Make("RespawnPoint").transform();
        point->SetPosition({1, 1, 1});
        bunker = &Make("BunkerPoint").transform();
        bunker->SetPosition({50, 1, 0});
    }
    GameObject& Solid(const char* name, Vector3 at, Vector3 size) {
        GameObject& object = Make(name);
        object.transform().SetPosition(at);
        object.AddComponent<BoxCollider>().SetSize(size);
        return object;
    }
    // A thrown thing falling at 8 m/s, an item or a plain body.
    GameObject& Falling(const char* name, bool item, Vector3 at) {
        GameObject& object = Make(name);
        object.SetTag("Scenario");
        object.transform().SetPosition(at);
        object.AddComponent<BoxCollider>().SetSize({0.1f, 0.1f, 0.1f});
        object.AddComponent<Rigidbody>().SetVelocity({0, -8, 0});
        if (item) object.AddComponent<ItemInteractable>().TweenDrop = true;
        return object;
    }
    GameObject& Volume(const char* name, Vector3 at, Vector3 size, bool trigger) {
        GameObject& object = Make(name);
        object.transform().SetPosition(at);
        auto& box = object.AddComponent<BoxCollider>();
        box.SetSize(size);
        box.SetIsTrigger(trigger);
        return object;
    }
    ItemOffMapTracker& OffMap() {
        // Reaches from height -50 up to -30 and 100 m to each side. The lost bodies start at -25,
        // so at 8 m/s they are inside it in well under a second.
        auto& tracker = Volume("OffMap", {0, -40, 0}, {200, 20, 200}, true).AddComponent<ItemOffMapTracker>();
        tracker.respawnPoint = point;
        tracker.bunkerRespawnPoint = bunker;
        return tracker;
    }

    Transform* point = nullptr;
    Transform* bunker = nullptr;
};

TEST_F(RespawnVolumesTest, AnItemFallingIntoTheDropResetVolumeComesBackToThePointAndOthersPass) {
    struct Case {
        const char* name;
        bool trigger; // the volume's collider
        bool item;
        bool comesBack;
    };
    const Case cases[] = {
        {"an item through the trigger", true, true, true},
        {"an item striking the solid volume", false, true, true},
        {"a plain body through the trigger", true, false, false},
        {"a plain body striking the solid volume", false, false, false},
    };
    for (const Case& c : cases) {
        ResetWorld();
        Build();
        GameObject& volume = Volume("DropReset", {20, -10, 0}, {6, 4, 6}, c.trigger);
        volume.AddComponent<ItemDropReset>().respawnPoint = point;
        // Starts 3 m above the volume's top face at -8, so the 1.5 s below cover the fall, the
        // return and the drop of 1 m from the point to the floor.
        GameObject& thrown = Falling("Thrown", c.item, {20, -5, 0});
        StepSeconds(1.5f);
        const Vector3 at = thrown.transform().position();
        if (c.comesBack) {
            EXPECT_NEAR(at.x, 1, 0.05f) << c.name;
            EXPECT_NEAR(at.z, 1, 0.05f) << c.name;
            EXPECT_GT(at.y, 0) << c.name << ": on the floor below the point, not through it";
            // The body is a box 0.1 high, so at rest on the floor its centre is at about 0.05.
            EXPECT_LT(at.y, 0.3f) << c.name;
        } else {
            // The volume is at x = 20 and the point at x = 1, so 15 separates a body that was left
            // from one that was brought back.
            EXPECT_GT(at.x, 15) << c.name << ": left where it fell";
        }
    }
}

TEST_F(RespawnVolumesTest, TheOffMapVolumeParksItemsFrozenAtThePointAndOtherBodiesFarAboveIt) {
    struct Case {
        const char* name;
        bool item;
        bool bunker; // SetToBunker before the fall
        // Measured from the point, because a parked body becomes its child.
        Vector3 local;
    };
    const Case cases[] = {
        {"an item", true, false, {0, 0, 0}},
        {"a plain body", false, false, ItemOffMapTracker::ParkedBodyOffset},
        {"an item after SetToBunker", true, true, {0, 0, 0}},
        {"a plain body after SetToBunker", false, true, ItemOffMapTracker::ParkedBodyOffset},
    };
    for (const Case& c : cases) {
        ResetWorld();
        Build();
        ItemOffMapTracker& tracker = OffMap();
        if (c.bunker) tracker.SetToBunker();
        EXPECT_EQ(tracker.inBunker, c.bunker) << c.name;
        GameObject& lost = Falling("Lost", c.item, {30, -25, 30});
        StepSeconds(1.5f);
        Transform* expected = c.bunker ? bunker : point;
        EXPECT_EQ(lost.transform().parent(), expected) << c.name;
        EXPECT_EQ(lost.transform().localPosition(), c.local) << c.name;
        const auto* body = lost.GetComponent<Rigidbody>();
        EXPECT_TRUE(body->isKinematic()) << c.name;
        EXPECT_FALSE(body->useGravity()) << c.name;
        // Another second of stepping would move a body that was still simulated, so an unchanged
        // position shows that it is held.
        StepSeconds(1.0f);
        EXPECT_EQ(lost.transform().localPosition(), c.local) << c.name << ": frozen there";
    }
}

TEST_F(RespawnVolumesTest, TheOffMapVolumeNotesWhereItsBodiesBeganAndLeavesThingsWithoutAPointAlone) {
    GameObject& crate = Falling("Crate", false, {2, 3, 4});
    crate.GetComponent<Rigidbody>()->SetIsKinematic(true);
    GameObject& holder = Make("Holder");
    // Inactive until the list is filled, because the tracker notes the positions when it becomes
    // active.
    holder.SetActive(false);
    auto& tracker = holder.AddComponent<ItemOffMapTracker>();
    tracker.rbList = {crate.GetComponent<Rigidbody>(), nullptr};
    holder.SetActive(true);
    // The empty entry gets a zero position, so both lists keep the same length and order. No step
    // has run since activation, so the noting does not wait for a frame.
    EXPECT_EQ(tracker.originPos, (std::vector<Vector3>{{2, 3, 4}, {0, 0, 0}}));

    ItemOffMapTracker& pointless = OffMap();
    // The bunker point is still set, but without SetToBunker it does not stand in for the missing
    // one.
    pointless.respawnPoint = nullptr;
    GameObject& lost = Falling("Lost", true, {30, -25, 30});
    StepSeconds(1.0f);
    EXPECT_EQ(lost.transform().parent(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no respawn point for Lost"));
}

TEST_F(RespawnVolumesTest, TogglePhysicsFreesAndFixesItsBody) {
    GameObject& pot = Falling("Pot", false, {0, 2, 0});
    auto* body = pot.GetComponent<Rigidbody>();
    // Falling gave the pot a speed of 8 m/s downwards; being kinematic keeps it at height 2
    // through the half second below.
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    auto& toggle = Make("Toggle").AddComponent<TogglePhysics>();
    toggle.rb = body;
    StepSeconds(0.5f);
    EXPECT_NEAR(pot.transform().position().y, 2, 1e-4f);
    toggle.ToggleRigidbody(true);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_TRUE(body->useGravity());
    // From rest, 2 m take about 0.64 s to fall, so a second is enough to reach the floor.
    StepSeconds(1.0f);
    EXPECT_LT(pot.transform().position().y, 0.2f) << "fell to the floor";
    toggle.ToggleRigidbody(false);
    EXPECT_TRUE(body->isKinematic());
    EXPECT_FALSE(body->useGravity());
    toggle.rb = nullptr;
    toggle.ToggleRigidbody(true); // nothing to switch
}

} // namespace
} // namespace nh::test
