/*
 * Plays the house's insects from a start scene at the kitchen counter: a swarm that rests, bites
 * and can be sprayed, a nest that hatches, and a beetle that is clicked. EnterAtCounter fills the
 * fixture's pointers and must run first in each test. Bites are counted through a damage event
 * that the fixture subscribes to, and the count is then compared with the player's health. Insects
 * are judged by their state flags, by which of their two models is shown and by how far they have
 * strayed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/hub/Message.h"
#include "engine/physics/Collider.h"
#include "interactables/BugSprayItem.h"
#include "player/FirstPersonController.h"
#include "player/Inventory.h"
#include "player/fpsHealth.h"
#include "tests/scenarios/HouseScenario.h"
#include "world/BugsAI.h"
#include "world/insects/BugClick.h"
#include "world/insects/SwarmAI.h"

namespace nh::test {
namespace {

using OrsolinClone::BugSprayItem;

// The kitchen's swarm, the store room's nest and the beetle on the counter, played from the kitchen counter.
class InsectsInHouseTest : public HouseScenario {
protected:
    // Starts in the counter scene and lets it run for a second. The swarm's insects are copied
    // into plain pointers so that the tests can index them, and there must be exactly five.
    void EnterAtCounter() {
        LoadHouse("HouseAtKitchenCounter");
        Play(1.0f);
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        body = player->GetComponent<OrsolinClone::FirstPersonController>();
        health = player->GetComponent<OrsolinClone::fpsHealth>();
        ASSERT_NE(health, nullptr);
        GameObject* swarmObject = GameObject::Find("BugSwarm");
        ASSERT_NE(swarmObject, nullptr);
        swarm = swarmObject->GetComponent<SwarmAI>();
        ASSERT_NE(swarm, nullptr);
        for (const Ref<BugsAI>& bug : swarm->Bugs) bugs.push_back(bug.Get());
        ASSERT_EQ(bugs.size(), 5u);
    }
    // The event is shared and outlives the fixture, so the handler is taken off before this object
    // goes; a later bite would otherwise call into a destroyed test. This also runs for tests that
    // never called CountBites.
    ~InsectsInHouseTest() override {
        Message::HumanoidEvents::SmallDamageEvent.Remove(this, &InsectsInHouseTest::OnBite);
    }
    // Subscribing is left to the test, so bites before this call are not counted.
    void CountBites() { Message::HumanoidEvents::SmallDamageEvent.Add(this, &InsectsInHouseTest::OnBite); }
    // The amount is checked on every bite, which is what allows the health loss to be worked out
    // as five times the count.
    void OnBite(Transform*, Vector3, Vector3, float amount) {
        EXPECT_EQ(amount, 5.0f);
        ++bites;
    }
    // Uses the player's present position as the side to stand on, so the player moves along the
    // line to the target and stops at the given distance.
    void Face(const Vector3& target, float distance) {
        StandFacing(*player, *body, target, player->transform().position(), distance);
    }
    Vector3 SwarmCentre() const { return swarm->transform().position(); }

    GameObject* player = nullptr;
    OrsolinClone::FirstPersonController* body = nullptr;
    OrsolinClone::fpsHealth* health = nullptr;
    SwarmAI* swarm = nullptr;
    std::vector<BugsAI*> bugs;
    int bites = 0;
};

TEST_F(InsectsInHouseTest, TheSwarmRestsOnlyOnceSeenAndStaysAboutItsCorner) {
    EnterAtCounter();
    // The counter scene starts facing away from the swarm: unseen insects crawl without rest.
    for (BugsAI* bug : bugs) {
        EXPECT_FALSE(bug->isRunningBursts()) << bug->gameObject().name();
        EXPECT_FALSE(bug->Sleep);
    }
    Face(SwarmCentre(), 2.0f);
    // Adds up insects per frame and not insects: two of them asleep for ten frames make 20. More
    // than zero only says that some insect rested at some time.
    int resting = 0;
    // 240 frames at 1/30 s are 8 s, long enough for the swarm to spread if nothing held it to its
    // corner.
    for (int frame = 0; frame < 240; ++frame) {
        PlayFrames(1);
        for (BugsAI* bug : bugs) resting += bug->Sleep ? 1 : 0;
    }
    for (BugsAI* bug : bugs) {
        EXPECT_TRUE(bug->isRunningBursts()) << bug->gameObject().name();
        EXPECT_LT(Vector3::Distance(bug->transform().position(), SwarmCentre()), 1.5f) << bug->gameObject().name();
    }
    EXPECT_GT(resting, 0) << "seen insects rest between bursts";
}

TEST_F(InsectsInHouseTest, SteppingOnAnInsectBitesOnceAndASprayedOneStaysDeadAndHarmless) {
    EnterAtCounter();
    // Each insect has a name of its own: the save keys them by it.
    for (size_t i = 0; i < bugs.size(); ++i)
        for (size_t j = i + 1; j < bugs.size(); ++j)
            EXPECT_NE(bugs[i]->gameObject().name(), bugs[j]->gameObject().name());
    // Counting starts in the same frame in which the health is read, so the two cover the same
    // bites.
    CountBites();

    // The player's feet cover several insects of the swarm: each one touched bites once, for five.
    const float before = health->HealthMeter();
    player->transform().SetPosition(bugs[0]->transform().position());
    Play(0.3f);
    EXPECT_GE(bites, 1);
    // The number of insects underfoot is not fixed, so the loss is checked against the count:
    // three bites must cost 15.
    EXPECT_FLOAT_EQ(health->HealthMeter(), before - 5.0f * float(bites));
    // Takes the player off the insects before the spray is fetched.
    player->transform().SetPosition({4.25f, 0, -1.7f});
    Play(0.3f);

    GameObject* spray = GameObject::Find("BugSpray");
    ASSERT_NE(spray, nullptr);
    // Picked up by a direct call, without aiming at it or pressing a key.
    spray->GetComponent<BugSprayItem>()->Interact();
    Play(0.7f);
    Face(SwarmCentre(), 1.6f);
    // Held for half a second, about 15 frames, where Press would give the spray a single one.
    keys().KeyDown("E");
    Play(0.5f);
    keys().KeyUp("E");
    Play(0.2f);
    // The spray need not reach all five insects, so the checks that follow cover only those it
    // killed.
    std::vector<BugsAI*> dead;
    for (BugsAI* bug : bugs)
        if (bug->dead) dead.push_back(bug);
    ASSERT_FALSE(dead.empty()) << "the spray reached the swarm";
    for (BugsAI* bug : dead) {
        // Death swaps the live model for the splat and removes the collider, leaving nothing for
        // the player's feet to touch.
        EXPECT_TRUE(bug->splat->activeInHierarchy()) << bug->gameObject().name();
        EXPECT_FALSE(bug->Bug->activeInHierarchy()) << bug->gameObject().name();
        EXPECT_EQ(bug->GetComponent<Collider>(), nullptr) << bug->gameObject().name();
    }
    // Positions are recorded a second after the spraying and compared 3 s later, so the insects
    // have time to come to rest first.
    Play(1.0f);
    std::vector<Vector3> where;
    for (BugsAI* bug : dead) where.push_back(bug->transform().position());
    Play(3.0f);
    const float afterKill = health->HealthMeter();
    for (size_t i = 0; i < dead.size(); ++i) {
        EXPECT_TRUE(dead[i]->dead);
        // Sleep is set on dead insects too, so by itself it does not mean a rest between bursts.
        EXPECT_TRUE(dead[i]->Sleep);
        EXPECT_EQ(dead[i]->transform().position(), where[i]) << "a dead insect stays where it died";
    }
    player->transform().SetPosition(dead[0]->transform().position());
    Play(0.3f);
    EXPECT_FLOAT_EQ(health->HealthMeter(), afterKill) << "a dead insect does not bite";
}

TEST_F(InsectsInHouseTest, TheStoreRoomNestHatchesOnceAndTheCounterBeetleSquashesUnderAClick) {
    EnterAtCounter();
    GameObject* nest = GameObject::Find("StoreRoomNest");
    ASSERT_NE(nest, nullptr);
    Play(2.5f); // the scene is 3.5 s old
    // Takes the nest's direct children that are active and carry BugsAI, which leaves out its
    // other parts and any insect still hidden.
    std::vector<BugsAI*> hatched;
    for (Transform* child : nest->transform().children())
        if (auto* bug = child->gameObject().GetComponent<BugsAI>(); bug && child->gameObject().activeSelf())
            hatched.push_back(bug);
    EXPECT_GE(hatched.size(), 5u);
    EXPECT_LE(hatched.size(), 10u);
    Play(4.0f);
    // The same insects are followed for 4 s more, and each must still be within 2 m of the nest.
    for (BugsAI* bug : hatched)
        EXPECT_LT(Vector3::Distance(bug->transform().position(), nest->transform().position()), 2.0f)
            << "they follow the nest's target";

    GameObject* beetle = GameObject::Find("CounterBeetle");
    ASSERT_NE(beetle, nullptr);
    auto* click = beetle->GetComponent<BugClick>();
    // Turns the view onto the beetle from 0.9 m away, so that it is straight ahead when the button
    // goes down.
    Face(beetle->transform().position(), 0.9f);
    keys().MouseButton(0, true);
    // The button stays down for two frames and is let go for one before the result is read.
    PlayFrames(2);
    keys().MouseButton(0, false);
    PlayFrames(1);
    EXPECT_FALSE(click->Bug->activeInHierarchy());
    EXPECT_TRUE(click->splat->activeInHierarchy());
}

} // namespace
} // namespace nh::test
