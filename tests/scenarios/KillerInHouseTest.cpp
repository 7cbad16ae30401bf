/*
 * Checks the killer as it is built into the house, from the points it can walk to and the parts on
 * its bones to its patrol and its death by weapon hits, and then checks a lamp that dims with the
 * player's distance. The killer's tests go through Enter, which asks for the killer before loading
 * the house and plays a few frames so its components have run. The lamp's test loads the house
 * without asking for the killer. Most of the checks read positions and component values after a
 * stretch of played time.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "characters/CalculatePathLength.h"
#include "characters/CharacterModel.h"
#include "characters/DistancePlayerMine.h"
#include "characters/Health.h"
#include "characters/Motor2d.h"
#include "characters/NavPt.h"
#include "characters/NavPtDistSorter.h"
#include "characters/NavigationController.h"
#include "characters/SightDetectable.h"
#include "core/hub/Message.h"
#include "engine/anim/Animator.h"
#include "engine/graph/GraphOwner.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

using Humanoid::Agent::NavigationController;

// The killer in the demo house: its rig of primitive parts on real bones, its search and hide points in
// every room, and the patrol it walks until it has something better to do.
class KillerInHouseTest : public HouseScenario {
protected:
    // The flag has to be set before LoadHouse for the killer to be part of the loaded house.
    void Enter() {
        withKiller = true;
        LoadHouse();
        killer = GameObject::Find("Killer");
        ASSERT_NE(killer, nullptr);
        controller = killer->GetComponent<NavigationController>();
        ASSERT_NE(controller, nullptr);
        PlayFrames(3);
    }
    // Gathers the search points first and the hide points after them. A tagged object without a
    // NavPt is left out, so the count of 20 in the first test also catches a point that lacks its
    // component.
    std::vector<NavDist::NavPt*> Points() const {
        std::vector<NavDist::NavPt*> points;
        for (const char* tag : {"SearchPt", "HidePt"})
            for (GameObject* o : GameObject::FindGameObjectsWithTag(tag))
                if (auto* p = o->GetComponent<NavDist::NavPt>()) points.push_back(p);
        return points;
    }
    GameObject* killer = nullptr;
    NavigationController* controller = nullptr;
};

TEST_F(KillerInHouseTest, EverySearchAndHidePointStandsOnTheMeshWithinTheKillersReach) {
    Enter();
    const std::vector<NavDist::NavPt*> points = Points();
    ASSERT_EQ(points.size(), 20u) << "a search and a hide point in each of ten rooms";
    for (NavDist::NavPt* p : points) {
        // Being on the mesh is not enough, as a point could lie on a piece cut off from the rest.
        // Hence two checks: mesh within 0.5 m of the point, and a walking distance from the killer
        // below the NoPath value.
        NavMeshHit hit;
        EXPECT_TRUE(NavMesh::SamplePosition(p->transform().position(), hit, 0.5f, NavMesh::AllAreas))
            << p->gameObject().name();
        EXPECT_LT(NavDist::WalkingDistance(killer->transform().position(), p->transform().position(), 0),
                  NavDist::CalculatePathLength::NoPath)
            << p->gameObject().name() << " cannot be walked to";
    }
}

TEST_F(KillerInHouseTest, TheRigMapsEveryBoneAndItsPartsHangFromThem) {
    Enter();
    auto* model = killer->GetComponent<Humanoid::CharacterModel>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->Armature.size(), 20u);
    Transform* head = model->Bone(Humanoid::BoneName::head);
    ASSERT_NE(head, nullptr);
    // The parts are collected while the head is still active. Switching off the bone must then
    // take them out of the hierarchy, which shows that they hang below it.
    std::vector<Renderer*> parts = head->gameObject().GetComponentsInChildren<Renderer>();
    EXPECT_GE(parts.size(), 3u) << "skull, hood and mask";
    head->gameObject().SetActive(false);
    for (Renderer* r : parts) EXPECT_FALSE(r->gameObject().activeInHierarchy());
    EXPECT_NE(model->Bone(Humanoid::BoneName::hand_r)->gameObject().GetComponentInChildren<Renderer>(), nullptr)
        << "the cleaver and the hand hang from the right hand";
}

TEST_F(KillerInHouseTest, TheKillerWalksItsPatrolFromRoomToRoom) {
    Enter();
    // No lamp lights the player, so the killer never spots it from afar and keeps to its round.
    GameObject::Find("Player")->GetComponent<Detectable::SightDetectable>()->canScanIllumination = false;
    const Vector3 start = killer->transform().position();
    std::set<std::string> reached;
    // The position is sampled once a second, so a point counts only if the killer is within 0.8 m
    // of it at a sample. The set keeps a point visited twice from counting twice towards the
    // three.
    for (int second = 0; second < 60; ++second) {
        Play(1);
        for (NavDist::NavPt* p : Points())
            if (Vector3::Distance(p->transform().position(), killer->transform().position()) < 0.8f)
                reached.insert(p->gameObject().name());
    }
    EXPECT_GT(Vector3::Distance(start, killer->transform().position()), 1.0f);
    EXPECT_TRUE(reached.count("BedroomSearchPt")) << "its first point";
    EXPECT_TRUE(reached.count("LocksRoomSearchPt")) << "its second point";
    EXPECT_GE(reached.size(), 3u);
    // Vertical speed is left out, so a step or a drop does not pass for running.
    const Vector3 v = controller->body()->velocity();
    EXPECT_LT((Vector3{v.x, 0, v.z}).magnitude(), 2.0f) << "a walk, not a run";
    // The navigation agent and the physics body hold separate positions, and the path is of use
    // only while the two stay together.
    EXPECT_LT(Vector3::Distance(controller->agent()->nextPosition(), killer->transform().position()), 0.6f)
        << "the agent stays with the body";
}

TEST_F(KillerInHouseTest, KnifeAndGunHitsOnItsOwnCollidersKillItAndASavedMeterBringsItBack) {
    Enter();
    auto* health = killer->GetComponent<Humanoid::Health>();
    ASSERT_NE(health, nullptr);
    // What the knife and the revolver cast against.
    constexpr uint32_t WeaponLayers = 4294959051u;
    const Vector3 chest = killer->transform().position() + Vector3{0, 1.3f, 0};
    RaycastHit hit;
    // Brings the colliders up to the current transforms, so the ray meets the killer where it
    // stands now.
    Physics::SyncTransforms();
    // Starts 2.5 m in front of the chest and is cast back at it. The length of 5 m reaches through
    // the body to 2.5 m behind it.
    ASSERT_TRUE(Physics::Raycast(chest + killer->transform().forward() * 2.5f, -killer->transform().forward(), hit, 5,
                                 WeaponLayers));
    ASSERT_TRUE(health->IsHealthCollider(hit.collider)) << hit.collider->gameObject().name();
    Collider* body = hit.collider;
    // The raised 10 is not taken off as it is: it costs 25, so a full meter of 200 drops to 175.
    Message::GunDamageEvent.Raise(body, 10, killer->transform().position());
    EXPECT_FLOAT_EQ(health->HealthMeter, 175) << "a knife hit counts 25";
    // Three shots at 70 each come to 210, more than the 175 left.
    for (int shot = 0; shot < 3; ++shot) Message::GunDamageEvent.Raise(body, 100, killer->transform().position());
    EXPECT_LE(health->HealthMeter, 0);
    auto* graph = killer->GetComponent<GraphOwner>();
    // No frame is played after the last shot, so the death has to reach the graph and the collider
    // while the damage event is being raised.
    EXPECT_EQ(graph->currentStateName(), "Dead");
    EXPECT_FALSE(body->enabled());
    health->LoadHealth(120);
    EXPECT_FLOAT_EQ(health->GetCurrentHealth(), 120);
}

} // namespace
} // namespace nh::test

namespace nh::test {
namespace {

// The extra lamp in the store room's closet keeps its light for a player near it and fades for one
// elsewhere in the house, by the walking distances the house's distance records keep.
class OccludedLampInHouseTest : public HouseScenario {};

TEST_F(OccludedLampInHouseTest, TheClosetLampIsDarkFromTheHallAndLitInTheCloset) {
    LoadHouse();
    GameObject* lamp = GameObject::Find("OccludedLamp");
    ASSERT_NE(lamp, nullptr);
    auto* light = lamp->GetComponent<Light>();
    auto* distances = lamp->GetComponent<NavDist::DistancePlayerMine>();
    ASSERT_TRUE(light && distances);
    // Gives the light time to fade from its starting value before it is measured.
    Play(5);
    EXPECT_GT(distances->DistanceVector3, 7) << "the player starts in the hall";
    EXPECT_LT(light->intensity, 0.1f) << "the player is up in the hall";
    GameObject* player = GameObject::Find("Player");
    // Puts the player 2.8 m below the lamp and about 0.85 m to the side, roughly 2.9 m away in a
    // straight line, so the near case does not depend on where the lamp hangs in the house.
    player->transform().SetPosition(lamp->transform().position() + Vector3{-0.8f, -2.8f, 0.3f});
    Play(5);
    EXPECT_LT(distances->DistanceNavMesh, 3) << distances->DistanceVector3;
    // The wait is as long as in the dark case, and the light must have come back to within 0.05 of
    // 1.2.
    EXPECT_NEAR(light->intensity, 1.2f, 0.05f);
}

} // namespace
} // namespace nh::test
