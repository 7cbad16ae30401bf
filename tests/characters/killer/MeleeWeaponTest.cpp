/*
 * Checks the killer's close combat: the blade that strikes along a line while its damage window is
 * open, the test for walls between him and a target, and the lunge. The weapon is driven as in
 * play, by animator events that open and close the window, and its strikes are read from a list
 * that a handler on the damage event fills. Bodies are plain boxes whose positions are
 * synchronised with physics before a query is made. The lunge tests follow the body as it passes
 * from navigation to physics and back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/Motor2d.h"
#include "characters/killer/AttackWallCheck.h"
#include "characters/killer/EnemyAttack.h"
#include "characters/killer/MeleeWeapon.h"
#include "characters/victims/HealthVictim.h"
#include "core/hub/Message.h"
#include "engine/base/StringHash.h"
#include "engine/graph/GraphOwner.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"
#include "tests/characters/SensesFixture.h"

namespace nh::test {
namespace {

using Humanoid::MeleeWeapon;

// The pointer serves only as an identity to compare. It may outlive its object, since tests
// destroy struck bodies, so it must not be followed.
struct Strike {
    Transform* body;
    float amount;
};
// The handler is a plain function without a fixture to write to, so the list is static. It is
// shared by all the weapon tests, hence the clearing in the constructor.
std::vector<Strike>& Strikes() {
    static std::vector<Strike> strikes;
    return strikes;
}
void OnStrike(Transform* const& body, const Vector3&, const Vector3&, const float& amount, const DamageType&) {
    Strikes().push_back({body, amount});
}

// A blade held still along the x axis at chest height, from x = 0 to x = 1, and whatever the case puts
// across it.
class MeleeWeaponTest : public SensesFixture {
protected:
    MeleeWeaponTest() {
        Strikes().clear();
        Message::HumanoidEvents::SpecialDamageEvent.Add(&OnStrike);
        GameObject& knife = Make("Cleaver");
        weapon = &knife.AddComponent<MeleeWeapon>();
        weapon->attackTags = {Tags::Type::Player, Tags::Type::Corpse};
        weapon->animatorTag = "Attack";
        // AgentLayer is left out, so a test with a captive or killer on that layer has to add it.
        weapon->hitLayers = Bit(DefaultLayer) | Bit(WallLayer) | Bit(PlayerLayer);
        GameObject& base = Make("BladeBase");
        base.transform().SetPosition({0, 1.2f, 0});
        GameObject& tip = Make("BladeTip");
        tip.transform().SetPosition({1, 1.2f, 0});
        weapon->startRay = &base.transform();
        weapon->endRay = &tip.transform();
    }
    // The event outlives the fixture, so a handler left on it would go on recording strikes in
    // later tests.
    ~MeleeWeaponTest() override { Message::HumanoidEvents::SpecialDamageEvent.Remove(&OnStrike); }

    // The event carries the hash of a state's tag, and the weapon acts on it only if it matches
    // its animatorTag. Passing another tag plays the part of an unrelated animation state.
    void Open(const char* tag = "Attack") {
        Message::AnimatorStateMachineBehaviour::MeleeWeaponCauseDamageToggleEvent.Raise(StringHash(tag), true);
    }
    void Close() {
        Message::AnimatorStateMachineBehaviour::MeleeWeaponCauseDamageToggleEvent.Raise(StringHash("Attack"), false);
    }
    int StrikesOn(const GameObject& body) const {
        int count = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const Strike& s : Strikes()) count += s.body == &body.transform();
        return count;
    }

    MeleeWeapon* weapon = nullptr;
};

TEST_F(MeleeWeaponTest, TheBladesLineHurtsOnlyAListedTagAndOnlyWhenNothingStandsInFront) {
    struct Case {
        const char* name;
        const char* tag;
        bool wallInFront;
        int strikes;
        bool stillOpen;
    };
    // The body is 0.4 wide around x = 0.7, so the blade, running from 0 to 1, enters it at 0.5.
    // The wall spans 0.25 to 0.35 and is met first.
    const Case cases[] = {
        {"an unlisted tag is passed over and the window stays open", "Untagged", false, 0, true},
        {"a wall in front of the player blocks the step", "Player", true, 0, true},
        {"a listed tag is struck once and the window closes", "Player", false, 1, false},
        {"a captive's body is struck as well", "Corpse", false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also drops pointers to the previous case's destroyed body, whose address a new object
        // might reuse.
        Strikes().clear();
        GameObject& body = Box("Body", {0.7f, 1, 0}, PlayerLayer, {0.4f, 2, 0.4f}, c.tag);
        GameObject* wall = c.wallInFront ? &Wall({0.3f, 1.5f, 0}, {0.1f, 3, 2}) : nullptr;
        // Opening the window tests the blade at once, before any step, so physics must already
        // know where the new boxes are.
        Physics::SyncTransforms();
        Open();
        // Several frames with the blade still in the body show that a listed target is not struck
        // again in the same swing.
        StepFrames(5);
        EXPECT_EQ(StrikesOn(body), c.strikes);
        EXPECT_EQ(weapon->CauseDamage(), c.stillOpen);
        Close();
        EXPECT_FALSE(weapon->CauseDamage());
        world().Destroy(body);
        if (wall) world().Destroy(*wall);
        // Gives the destroyed boxes a frame to leave the world, as the next case puts a new body
        // in the same place.
        StepFrames(1);
    }
}

TEST_F(MeleeWeaponTest, TheBladePassesThroughItsBearerAndHurtsALivingCaptiveOncePerSwing) {
    // The blade in the hand of a killer whose own body, an agent as the captive is, lies across it.
    GameObject& killer = Box("Killer", {0.2f, 1, 0}, AgentLayer, {0.3f, 2, 0.3f}, "Enemy");
    // Both bodies are on AgentLayer, so the layer cannot tell them apart; being above the weapon
    // in the hierarchy marks the killer's as the bearer's. His box spans 0.05 to 0.35 and lies on
    // the line before the captive's, which begins at 0.55, so a strike on the captive shows that
    // the blade went through him.
    weapon->transform().SetParent(&killer.transform());
    weapon->startRay->SetParent(&weapon->transform());
    weapon->endRay->SetParent(&weapon->transform());
    weapon->attackTags = {Tags::Type::Player, Tags::Type::Scenario};
    weapon->hitLayers |= Bit(AgentLayer);
    GameObject& captive = Box("Captive", {0.7f, 1, 0}, AgentLayer, {0.3f, 2, 0.3f}, "Scenario");
    auto& health = captive.AddComponent<HealthVictim>();
    Physics::SyncTransforms();
    for (int swing = 1; swing <= 2; ++swing) {
        Open();
        StepFrames(5);
        Close();
        EXPECT_EQ(StrikesOn(captive), swing);
        // The captive loses 20 per strike: 80 is left after the first swing and 60 after the
        // second. A second strike within one swing would show here as well as in the count.
        EXPECT_FLOAT_EQ(health.healthMeter, 100 - 20.0f * swing);
    }
    EXPECT_EQ(StrikesOn(killer), 0) << "never its own body";
}

TEST_F(MeleeWeaponTest, AToggleFromAnotherStatesTagChangesNothing) {
    // The foreign tag is tried in both directions: it must not open a shut window, nor close one
    // that the weapon's own state opened.
    Open("Idle");
    EXPECT_FALSE(weapon->CauseDamage());
    Open();
    EXPECT_TRUE(weapon->CauseDamage());
    Message::AnimatorStateMachineBehaviour::MeleeWeaponCauseDamageToggleEvent.Raise(StringHash("Idle"), false);
    EXPECT_TRUE(weapon->CauseDamage());
}

TEST_F(MeleeWeaponTest, OpeningAnOpenWindowTwiceLeavesNoTestRunningOnceItCloses) {
    // If each opening started a test of its own and closing ended just one, the other would still
    // be running when the body appears.
    Open();
    Open();
    StepFrames(2);
    Close();
    // The player steps into the blade after the swing: nothing may strike it.
    GameObject& body = Box("Body", {0.7f, 1, 0}, PlayerLayer, {0.4f, 2, 0.4f}, "Player");
    Physics::SyncTransforms();
    StepFrames(10);
    EXPECT_EQ(StrikesOn(body), 0);
    Open();
    StepFrames(10);
    EXPECT_EQ(StrikesOn(body), 1) << "the next swing strikes once";
}

TEST_F(MeleeWeaponTest, ABladeAlreadyInTheTargetStrikesAsTheWindowOpensAndTheCloseEventFindsItShut) {
    GameObject& body = Box("Body", {0.7f, 1, 0}, PlayerLayer, {0.4f, 2, 0.4f}, "Player");
    Physics::SyncTransforms();
    weapon->damageAmount = 35;
    Open();
    // No frame has passed since Open, so this strike came from within the event itself. ASSERT
    // stops the test here if the list is empty, since the next lines read its first entry.
    ASSERT_EQ(Strikes().size(), 1u);
    EXPECT_EQ(Strikes()[0].body, &body.transform());
    EXPECT_FLOAT_EQ(Strikes()[0].amount, 35);
    EXPECT_FALSE(weapon->CauseDamage());
    StepFrames(5);
    Close();
    EXPECT_EQ(Strikes().size(), 1u);
}

TEST_F(MeleeWeaponTest, ABladeThatJumpsWhollyIntoABodyBetweenStepsStillStrikesIt) {
    // The box covers x from -0.2 to 1.2 and z from 1.5 to 2.5. Once moved, the blade runs from x =
    // 0.1 to 0.9 at z = 2 and crosses no face. The tip, going from (1, 0) to (0.9, 2) in x and z,
    // passes the face at z = 1.5 at about x = 0.93.
    GameObject& body = Box("Body", {0.5f, 1, 2}, PlayerLayer, {1.4f, 2, 1}, "Player");
    Physics::SyncTransforms();
    Open();
    EXPECT_TRUE(weapon->CauseDamage()) << "the blade is clear of the body";
    // The swing carries the whole blade inside the body in one step: the tip's path crosses its face.
    weapon->startRay->SetPosition({0.1f, 1.2f, 2});
    weapon->endRay->SetPosition({0.9f, 1.2f, 2});
    StepFrames(1);
    EXPECT_EQ(StrikesOn(body), 1);
}

TEST_F(MeleeWeaponTest, AWeaponDestroyedMidSwingStopsTesting) {
    Open();
    world().Destroy(weapon->gameObject());
    // Lets the destruction finish while the window is still open; the body comes only afterwards,
    // so any strike would be from a test that outlived its weapon.
    StepFrames(2);
    GameObject& body = Box("Body", {0.7f, 1, 0}, PlayerLayer, {0.4f, 2, 0.4f}, "Player");
    Physics::SyncTransforms();
    StepFrames(5);
    EXPECT_EQ(StrikesOn(body), 0);
}

// The killer's eye at 1.6 m looking along +z at a target's two body spheres 1.5 m away.
class AttackWallCheckTest : public SensesFixture {
protected:
    AttackWallCheckTest() {
        GameObject& killer = Make("Killer");
        check = &killer.AddComponent<Humanoid::AttackWallCheck>();
        GameObject& eye = Make("Eye");
        eye.transform().SetPosition({0, 1.6f, 0});
        check->from = &eye.transform();
        check->wallsLayer = Bit(WallLayer);
    }
    // Adds two parts, at body and at head height, to whatever the check already holds; a test that
    // wants a new target must clear detectableParts first.
    void Target(float distance) {
        for (float height : {0.9f, 1.6f}) {
            GameObject& part = Make("Part");
            part.transform().SetPosition({0, height, distance});
            part.SetLayer(SightPointLayer);
            auto& sphere = part.AddComponent<SphereCollider>();
            sphere.SetRadius(0.15f);
            check->detectableParts.push_back(&sphere);
        }
    }
    Humanoid::AttackWallCheck* check = nullptr;
};

TEST_F(AttackWallCheckTest, AWallCountsOnlyWhenItStandsBetweenTheKillerAndEveryPart) {
    struct Case {
        const char* name;
        float target;
        float wall; // 0: none
        bool between;
    };
    // No case sets the range, so the distances rely on the component's default: a wall at 0.8
    // falls within it and one at 2.5 does not.
    const Case cases[] = {
        {"open floor", 1.5f, 0, false},
        {"a wall in front of the target", 1.5f, 0.8f, true},
        {"a wall behind the target is not between them", 1.5f, 1.9f, false},
        {"a target beyond the range with no wall inside it", 3.5f, 0, false},
        {"a wall beyond the range, in front of a far target, is not seen", 3.5f, 2.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        check->detectableParts.clear();
        Target(c.target);
        GameObject* wall = c.wall > 0 ? &Wall({0, 1.5f, c.wall}) : nullptr;
        Physics::SyncTransforms();
        EXPECT_EQ(check->WallBetweenAttackerAndTarget(), c.between);
        if (wall) world().Destroy(*wall);
        Step();
    }
}

// An empty list has no part that could be found in the clear, so the answer is true. Whoever uses
// the check must fill detectableParts before a false can be expected.
TEST_F(AttackWallCheckTest, ATargetWithNoPartsCountsAsBehindAWall) {
    EXPECT_TRUE(check->WallBetweenAttackerAndTarget());
}

TEST_F(AttackWallCheckTest, APartInTheClearIsEnoughToSayNoWall) {
    // The head part is at 1.6 m, level with the eye, so the line to it runs well above the wall's
    // top at 1.1 m.
    Target(1.5f);
    Wall({0, 0.9f, 0.8f}, {4, 0.4f, 0.2f}); // a low wall hides the body sphere, not the head
    Physics::SyncTransforms();
    EXPECT_FALSE(check->WallBetweenAttackerAndTarget());
}

class EnemyAttackTest : public SensesFixture {
protected:
    EnemyAttackTest() {
        GameObject& killer = Make("Killer");
        body = &killer.AddComponent<Rigidbody>();
        // Without gravity the velocity after a step comes from the push alone and can be compared
        // with exact numbers.
        body->SetUseGravity(false);
        attack = &killer.AddComponent<Humanoid::EnemyAttack>();
        // The player's own layer is included, because a lunge needs the player to be the first
        // thing the line meets.
        attack->blockingLayers = Bit(DefaultLayer) | Bit(WallLayer) | Bit(PlayerLayer);
    }
    Rigidbody* body = nullptr;
    Humanoid::EnemyAttack* attack = nullptr;
};

TEST_F(EnemyAttackTest, ALungeIsOnlyForAPlayerFirstOnTheLineAndNearerThanTheDistance) {
    struct Case {
        const char* name;
        const char* tag;
        float playerAt;
        bool crateInFront;
        float lungeDistance;
        bool lunge;
    };
    // The distance is measured to the surface: a player at 2 with a depth of 0.4 begins at 1.8.
    // That is under 3, but not under a limit of 1.8, so the comparison is strict. At 4 the surface
    // is at 3.8, out of reach. The crate's face at 0.9 comes before the player.
    const Case cases[] = {
        {"the player within reach", "Player", 2, false, 3, true},
        {"the player's surface exactly at the distance", "Player", 2, false, 1.8f, false},
        {"the player beyond the distance", "Player", 4, false, 3, false},
        {"something else in front", "Player", 2, true, 3, false},
        {"no player there, only a body", "Untagged", 2, false, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& player = Box("Player", {0, 1, c.playerAt}, PlayerLayer, {0.4f, 2, 0.4f}, c.tag);
        GameObject* crate = c.crateInFront ? &Box("Crate", {0, 1, 1}, DefaultLayer, {0.5f, 2, 0.2f}) : nullptr;
        Physics::SyncTransforms();
        EXPECT_EQ(attack->LungeCheck(&player.transform(), {0, 1, 0}, {0, 0, 0}, c.lungeDistance), c.lunge);
        world().Destroy(player);
        if (crate) world().Destroy(*crate);
        Step();
    }
}

TEST_F(EnemyAttackTest, ALungePushesOnceTowardsTheTargetAndUpByItsHeight) {
    GameObject& target = Make("Target");
    target.transform().SetPosition({3, 0, 4});
    attack->LungeAttack(&target.transform(), 10, 2);
    Step();
    // Velocity times mass gives back the impulse, whatever the body weighs. The target at (3, 0,
    // 4) is 5 away, so the direction is (0.6, 0, 0.8); a power of 10 gives 6 and 8, and the height
    // adds 2 upwards.
    const Vector3 push = body->velocity() * body->mass();
    EXPECT_NEAR(push.x, 6, 0.05f);
    EXPECT_NEAR(push.y, 2, 0.05f);
    EXPECT_NEAR(push.z, 8, 0.05f);
    // Stops the body, as the second push would otherwise add to the first.
    body->SetVelocity(Vector3::zero());
    // The offset to the target is now zero and has no direction, so the horizontal part must come
    // out as 0 rather than as an invalid number.
    target.transform().SetPosition(attack->transform().position());
    attack->LungeAttack(&target.transform(), 10, 2);
    Step();
    EXPECT_NEAR(body->velocity().x, 0, 1e-4f) << "a target on the spot gives only the upward part";
    EXPECT_NEAR(body->velocity().y * body->mass(), 2, 0.05f);
}

TEST_F(EnemyAttackTest, PhysicsTakesTheBodyForALungeAndHandsItBackAsItWas) {
    auto& motor = attack->gameObject().AddComponent<Humanoid::Motor2d>();
    auto& agent = attack->gameObject().AddComponent<NavMeshAgent>();
    attack->agent = &agent;
    attack->rb = body;
    struct Case {
        const char* name;
        bool kinematicBefore;
    };
    // The kinematic case is the one that tests the repeated hand-over. The first call makes the
    // body dynamic; if the second noted its kind again, it would note dynamic, and handing back
    // would not restore kinematic.
    for (const Case c : {Case{"a walker whose motor moves a dynamic body", false}, Case{"a kinematic walker", true}}) {
        SCOPED_TRACE(c.name);
        body->SetIsKinematic(c.kinematicBefore);
        attack->NavMeshToggle(false);
        EXPECT_FALSE(body->isKinematic());
        EXPECT_FALSE(agent.enabled());
        EXPECT_TRUE(motor.physicsDriven) << "the animation leaves the leap alone";
        attack->NavMeshToggle(false); // a second hand-over keeps what the body was before the first
        attack->NavMeshToggle(true);
        EXPECT_EQ(body->isKinematic(), c.kinematicBefore);
        EXPECT_TRUE(agent.enabled());
        EXPECT_FALSE(motor.physicsDriven);
    }
    // The last case handed back a kinematic body, so a remembered kind that was applied a second
    // time would show up here.
    body->SetIsKinematic(false);
    attack->NavMeshToggle(true);
    EXPECT_FALSE(body->isKinematic()) << "a body never handed over keeps its kind: the motor walks it";
}

TEST_F(EnemyAttackTest, TheLungeTaskGivesNavigationTheBodyBackWhenItLandsAndWhenTheGraphLeavesItMidLeap) {
    auto& motor = attack->gameObject().AddComponent<Humanoid::Motor2d>();
    auto& agent = attack->gameObject().AddComponent<NavMeshAgent>();
    attack->agent = &agent;
    attack->rb = body;
    GraphOwner& owner = attack->gameObject().AddComponent<GraphOwner>();
    owner.startOnEnable = false;
    GraphContext context;
    context.owner = &owner;
    context.agent = &attack->gameObject();
    GameObject& player = Make("Player");
    player.transform().SetPosition({0, 0, 3});
    for (const bool interrupted : {false, true}) {
        SCOPED_TRACE(interrupted ? "left mid-leap" : "landed");
        GraphTasks::LungeAttack lunge;
        lunge.SetContext(&context);
        lunge.target.Set(Ref<Transform>(&player.transform()));
        lunge.lungePower.Set(2);
        lunge.airTime.Set(0.5f);
        ASSERT_EQ(lunge.Tick(), Status::Running);
        EXPECT_FALSE(agent.enabled());
        EXPECT_TRUE(motor.physicsDriven);
        // The push reaches the velocity in a physics step, so one frame has to pass before it can
        // be read.
        StepFrames(1);
        EXPECT_GT(body->velocity().z, 0.5f) << "pushed towards the player";
        StepFrames(2);
        if (interrupted) {
            lunge.Interrupt();
        } else {
            // The limit of 30 ticks keeps a lunge that does not land from hanging the test; the
            // status check after the loop then reports it.
            for (int i = 0; i < 30 && lunge.Tick() == Status::Running; ++i) StepFrames(1);
            EXPECT_EQ(lunge.status(), Status::Success);
        }
        EXPECT_TRUE(agent.enabled());
        EXPECT_FALSE(motor.physicsDriven);
        // Otherwise speed left from the first leap could satisfy the push check of the second.
        body->SetVelocity(Vector3::zero());
    }
}

TEST_F(EnemyAttackTest, MergedListsKeepTheFirstOfEachTransformInOrder) {
    Transform& a = Make("A").transform();
    Transform& b = Make("B").transform();
    Transform& c = Make("C").transform();
    // The list already holds A twice, so merging has to clean the existing entries as well as skip
    // repeats among the added ones. B is in both lists and keeps its earlier place, and C goes in
    // once, at the end.
    std::vector<Transform*> main{&a, &b, &a};
    Humanoid::EnemyAttack::AddListToList(main, {&c, &b, &c});
    EXPECT_EQ(main, (std::vector<Transform*>{&a, &b, &c}));
}

} // namespace
} // namespace nh::test
