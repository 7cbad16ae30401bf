/*
 * Takes apart the dead captive hanging in the hall, by raised gun damage and by the killer's own
 * swing, and checks which parts vanish, what falls and what stays on the hook. Enter loads the
 * house and looks up the captive, its dismember model and its rig, so it comes first in each test.
 * ShotAt finds the collider a shot would meet, and the test itself raises GunDamageEvent with it.
 * Hidden counts the parts that are gone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "characters/CharacterModel.h"
#include "characters/NavigationController.h"
#include "characters/SightDetectable.h"
#include "characters/gore/CharacterRagdoll.h"
#include "characters/gore/VictimDismemberModel.h"
#include "core/hub/Message.h"
#include "core/modes/CensoredManager.h"
#include "engine/anim/Animator.h"
#include "engine/graph/GraphOwner.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Decal.h"
#include "interactables/MeatSplatterTrigger.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

// The dead captive hanging from a hook in the hall, a ragdoll of primitive parts that weapons take apart.
class CaptiveBodyInHouseTest : public HouseScenario {
protected:
    // The censoring flag is static and outlives the test that sets it, so it is put back here even
    // when an assertion ends that test early.
    ~CaptiveBodyInHouseTest() override { CensoredManager::globalIsCensored = false; }
    void Enter(bool killer = false) {
        // Set before LoadHouse, so the choice is in place while the house loads.
        withKiller = killer;
        LoadHouse();
        captive = GameObject::Find("DeadCaptive");
        ASSERT_NE(captive, nullptr);
        body = captive->GetComponent<VictimDismemberModel>();
        rig = captive->GetComponent<Humanoid::CharacterModel>();
        ASSERT_TRUE(body && rig);
        Play(1);
    }
    // What a shot from 2 m in front of the captive at `target` meets.
    RaycastHit ShotAt(Transform& target) {
        const Vector3 aim = target.position();
        const Vector3 from = aim + captive->transform().forward() * 2;
        RaycastHit hit;
        Physics::SyncTransforms();
        constexpr uint32_t WeaponLayers = 4294959051u; // what the revolver casts against
        // The ray starts 2 m in front and is 4 m long, so it reaches up to 2 m past the target.
        // The result of the cast is not checked here; callers test the collider for null.
        Physics::Raycast(from, (aim - from).normalized(), hit, 4, WeaponLayers);
        return hit;
    }
    int Hidden() const {
        int count = 0;
        for (auto& part : body->parts) count += !part->activeSelf();
        return count;
    }

    GameObject* captive = nullptr;
    VictimDismemberModel* body = nullptr;
    Humanoid::CharacterModel* rig = nullptr;
};

TEST_F(CaptiveBodyInHouseTest, TheBodyHangsFromItsHookAsARagdoll) {
    Enter();
    auto* ragdoll = captive->GetComponent<Humanoid::CharacterRagdoll>();
    ASSERT_TRUE(ragdoll && ragdoll->isRagdoll());
    // The chest is measured after Enter has played a second, then again 3 s later, so a body
    // slipping off its hook would show as distance.
    const Vector3 chest = rig->Bone(Humanoid::BoneName::spine_02)->position();
    Play(3);
    EXPECT_LT(Vector3::Distance(rig->Bone(Humanoid::BoneName::spine_02)->position(), chest), 0.1f)
        << "held on the hook";
    EXPECT_GT(rig->Bone(Humanoid::BoneName::foot_l)->position().y, 0.0f);
    EXPECT_LT(rig->Bone(Humanoid::BoneName::foot_l)->position().y, 0.6f) << "the legs hang below it";
}

TEST_F(CaptiveBodyInHouseTest, ShotsChopALimbSegmentBySegmentAndBloodLandsAroundIt) {
    Enter();
    // The ray is aimed at parts[1], yet the first hit hides parts[0]: a limb goes from its end
    // inwards. The same collider is damaged again below, and then parts[1] goes.
    const RaycastHit shot = ShotAt(body->parts[1]->transform()); // at the forearm
    Collider* hit = shot.collider;
    ASSERT_NE(hit, nullptr);
    Message::GunDamageEvent.Raise(hit, 100, shot.point);
    EXPECT_FALSE(body->parts[0]->activeSelf()) << "the hand goes first";
    EXPECT_EQ(Hidden(), 1);
    GameObject* wound = GameObject::Find("BloodPaint");
    ASSERT_NE(wound, nullptr) << "the wound is painted on the body";
    // As a child of the struck collider's transform, the wound moves with that part of the body.
    EXPECT_EQ(wound->transform().parent(), &hit->transform());
    Transform* source = body->BloodSources[0].Get();
    EXPECT_FALSE(source->GetChild(0)->gameObject().activeSelf()) << "no cover when uncensored";
    Play(1);
    EXPECT_GE(FindObjectsOfType<Decal>().size(), 1u) << "blood on the floor or the walls";
    // Switched between the two hits, so the same cover is seen off after the first and on after
    // the second.
    CensoredManager::globalIsCensored = true;
    Message::GunDamageEvent.Raise(hit, 100, shot.point);
    EXPECT_FALSE(body->parts[1]->activeSelf()) << "then the forearm";
    EXPECT_TRUE(source->GetChild(0)->gameObject().activeSelf()) << "censored: the wound is covered";
}

TEST_F(CaptiveBodyInHouseTest, AShotToTheHeadCutsItOffAndItFallsWhileTheBodyHangsOn) {
    Enter();
    Transform* head = rig->Bone(Humanoid::BoneName::head);
    // Both the head and the chest's place are taken before the shot, because the cut leaves the
    // hanging body on another object.
    const Vector3 chest = rig->Bone(Humanoid::BoneName::spine_02)->position();
    const RaycastHit shot = ShotAt(*head);
    ASSERT_NE(shot.collider, nullptr);
    EXPECT_EQ(&shot.collider->transform(), head);
    Message::GunDamageEvent.Raise(shot.collider, 100, shot.point);
    Play(2.5f);
    EXPECT_LT(head->position().y, 0.4f) << "the head lies on the floor";
    EXPECT_GT(head->position().y, 0.0f);
    EXPECT_NE(GameObject::Find("GoreCap(Clone)"), nullptr) << "a cap grows on the cut";
    GameObject* hanging = nullptr;
    // The captive object keeps the head that falls. The body on the hook is found as the dismember
    // model that belongs to a different object.
    for (VictimDismemberModel* m : FindObjectsOfType<VictimDismemberModel>())
        if (&m->gameObject() != captive) hanging = &m->gameObject();
    ASSERT_NE(hanging, nullptr) << "the body left behind";
    Transform* bodyChest = hanging->GetComponent<Humanoid::CharacterModel>()->Bone(Humanoid::BoneName::spine_02);
    EXPECT_LT(Vector3::Distance(bodyChest->position(), chest), 0.15f) << "still on its hook";
}

TEST_F(CaptiveBodyInHouseTest, TheKillersBladeChopsTheBodyAndSplattersIt) {
    Enter(true);
    GameObject* killer = GameObject::Find("Killer");
    ASSERT_NE(killer, nullptr);
    GameObject::Find("Player")->GetComponent<Detectable::SightDetectable>()->canScanIllumination = false;
    auto* graph = killer->GetComponent<GraphOwner>();
    // With its graph stopped, the killer's behaviour does not compete with the placing and the
    // swing set up below.
    graph->StopGraph();
    // The killer stands before the body, facing it, and swings.
    Transform& pose = world().CreateObject("KillerPose").transform();
    const Vector3 front = captive->transform().position() + captive->transform().forward() * 0.87f;
    const Vector3 to = captive->transform().position() - front;
    pose.SetPositionAndRotation({front.x, 0, front.z},
                                Quaternion::Euler({0, std::atan2(to.x, to.z) * 180 / std::numbers::pi_v<float>, 0}));
    auto* controller = killer->GetComponent<Humanoid::Agent::NavigationController>();
    controller->StopFollow();
    controller->WarpTo(pose, true);
    // Following is ended before the warp and the agent is stopped after it, so the killer stays
    // where it was put.
    controller->agent()->SetIsStopped(true);
    Play(0.3f);
    auto* splatter = GameObject::Find("MeatSplatter")->GetComponent<MeatSplatterTrigger>();
    bool splattered = false;
    killer->GetComponentInChildren<Animator>()->SetTrigger("Attack");
    for (float t = 0; t < 1.3f; t += Frame) {
        Step(Frame);
        // Sampled after each frame and kept once seen, so the check still holds if windingDown is
        // false again by the end of the 1.3 s.
        splattered |= splatter->windingDown;
    }
    EXPECT_TRUE(splattered) << "the cleaver passed through the body";
    EXPECT_GE(Hidden(), 1) << "and took a part off";
}

} // namespace
} // namespace nh::test
