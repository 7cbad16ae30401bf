/*
 * Checks three parts of the killer's surroundings: the collector that switches off unset traps he
 * touches, the world-wide reference that finds his graph, and the volume that warps him back to a
 * point. Trigger handlers are called directly with a collider, so no physics contact is needed.
 * The layer names and the trap count are static, so the fixture sets them up before each test and
 * puts them back afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/killer/GlobalReferences.h"
#include "characters/killer/KillerTrapCollector.h"
#include "characters/killer/SlasherWarp.h"
#include "engine/graph/GraphOwner.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/object/Providers.h"
#include "engine/physics/Collider.h"
#include "interactables/BearTrap.h"
#include "interactables/SafeBearTrapInteractable.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using OrsolinClone::BearTrap;
using OrsolinClone::SafeBearTrapInteractable;

// The killer with its trap collector, and safe traps lying about on the layer "SearchPt".
class KillerTrapCollectorTest : public WorldFixture {
protected:
    static constexpr int SearchPtLayer = 19;
    KillerTrapCollectorTest() {
        std::vector<std::string> names(32);
        names[SearchPtLayer] = "SearchPt";
        // The names go in before the collector is added, so that a lookup by name finds layer 19
        // even if it is made as the component starts.
        LayerMask::SetNames(names);
        killer = &Make("Killer");
        killer->SetTag("Enemy");
        collector = &killer->AddComponent<KillerTrapCollector>();
        BearTrap::SpawnedTraps = 0;
    }
    // Static values outlive the fixture; without this, later tests in the same program would start
    // with this layer table and trap count.
    ~KillerTrapCollectorTest() override {
        LayerMask::SetNames({});
        BearTrap::SpawnedTraps = 0;
    }
    SafeBearTrapInteractable& Trap(const std::string& name, int layer = SearchPtLayer) {
        GameObject& object = Make(name);
        object.SetLayer(layer);
        object.AddComponent<BoxCollider>().SetIsTrigger(true);
        // Counts the trap by hand, as nothing here goes through a real spawn. The collector's
        // decrement then has a true total to work on.
        ++BearTrap::SpawnedTraps;
        return object.AddComponent<SafeBearTrapInteractable>();
    }
    void Touch(SafeBearTrapInteractable& trap) { collector->OnTriggerEnter(*trap.GetComponent<Collider>()); }

    GameObject* killer = nullptr;
    KillerTrapCollector* collector = nullptr;
};

TEST_F(KillerTrapCollectorTest, UnsetTrapsVanishWhereTheKillerWalksButSetAndSparedOnesStay) {
    SafeBearTrapInteractable& unset = Trap("Unset");
    SafeBearTrapInteractable& set = Trap("Set");
    set.isSetUp = true;
    SafeBearTrapInteractable& spared = Trap("Spared");
    spared.IgnoreTrapCollector = true;
    SafeBearTrapInteractable& offLayer = Trap("OffLayer", 0);
    // The order matters for the last check. Spared is not collected but is still remembered as
    // found, and OffLayer, touched after it, must not replace it. Four traps were counted and one
    // collected, which leaves 3.
    for (SafeBearTrapInteractable* trap : {&unset, &set, &spared, &offLayer}) Touch(*trap);
    EXPECT_FALSE(unset.gameObject().activeSelf());
    EXPECT_TRUE(set.gameObject().activeSelf());
    EXPECT_TRUE(spared.gameObject().activeSelf());
    EXPECT_TRUE(offLayer.gameObject().activeSelf());
    EXPECT_EQ(BearTrap::SpawnedTraps, 3) << "the collected one is counted off";
    EXPECT_EQ(collector->foundTrap.Get(), &spared) << "the last trap met on the layer";
}

TEST_F(KillerTrapCollectorTest, TheNewestReferenceGivesTheKillersGraphFoundByItsTag) {
    GraphOwner& graph = killer->AddComponent<GraphOwner>();
    graph.startOnEnable = false;
    GlobalReferences& first = Make("References").AddComponent<GlobalReferences>();
    GlobalReferences& second = Make("References").AddComponent<GlobalReferences>();
    EXPECT_EQ(GlobalReferences::Of(world()), &second);
    EXPECT_EQ(Providers::Of(world()).Find<KillerGraphReference>(), &second);
    // No graph was assigned to the reference, so it has to find the object tagged Enemy in the
    // constructor and take its GraphOwner.
    EXPECT_EQ(second.GetKillerFSM(), &graph);
    EXPECT_EQ(second.KillerFSM.Get(), &graph) << "cached";
    world().Destroy(second.gameObject());
    // The step lets the destruction go through before the lookup is repeated.
    Step();
    EXPECT_EQ(GlobalReferences::Of(world()), &first) << "the earlier one again once the newer is gone";
}

TEST_F(KillerTrapCollectorTest, AWarpPutsTheKillerBackAtItsPointWhileItStaysInside) {
    GameObject& volume = Make("Warp");
    volume.AddComponent<BoxCollider>().SetIsTrigger(true);
    SlasherWarp& warp = volume.AddComponent<SlasherWarp>();
    warp.character = &killer->transform();
    GameObject& point = Make("WarpPoint");
    point.transform().SetPosition({4, 0, -2});
    warp.warpPoint = &point.transform();
    CapsuleCollider& body = killer->AddComponent<CapsuleCollider>();
    GameObject& other = Make("Player");
    CapsuleCollider& player = other.AddComponent<CapsuleCollider>();
    // The killer is moved away before each call, to z = 0, 1 and 2, so every pass shows a fresh
    // warp and not the result of the first.
    for (int step = 0; step < 3; ++step) {
        killer->transform().SetPosition({0, 0, static_cast<float>(step)});
        warp.OnTriggerStay(body);
        EXPECT_EQ(killer->transform().position(), (Vector3{4, 0, -2}));
    }
    killer->transform().SetPosition({1, 0, 1});
    warp.OnTriggerStay(player);
    EXPECT_EQ(killer->transform().position(), (Vector3{1, 0, 1})) << "only the killer is warped";

    // With the reference emptied, a single call has to take the character from the body inside and
    // warp it too.
    warp.character = {};
    killer->AddComponent<NavMeshAgent>();
    warp.OnTriggerStay(body);
    EXPECT_EQ(warp.character.Get(), &killer->transform()) << "left unset, the enemy inside is the character";
    EXPECT_EQ(killer->transform().position(), (Vector3{4, 0, -2}));
}

} // namespace
} // namespace nh::test
