/*
 * Tries the gore components in a small physics world: cutting a ragdoll in two, growing caps,
 * throwing out gibs, laying blood decals, chopping limbs on gun damage and routing hit reactions.
 * The fixture writes JSON templates to a scratch folder and points the global Resources root at
 * it, so a component that names a template such as Cap finds it there. Tests call a component
 * directly or raise a global Message event, step the world where an effect takes time, and read
 * the result from transforms and components.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "characters/CharacterModel.h"
#include "characters/gore/DecalPainterSkinnedMesh.h"
#include "characters/gore/Dismember.h"
#include "characters/gore/DismemberOnHit.h"
#include "characters/gore/GibSpawner.h"
#include "characters/gore/HitReactions.h"
#include "characters/gore/SpawnDecalRaycast.h"
#include "characters/gore/VictimDismemberModel.h"
#include "core/hub/Message.h"
#include "engine/anim/Animator.h"
#include "engine/anim/HitReaction.h"
#include "engine/data/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Decal.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

// Templates in a scratch assets folder of the test's own: a blood decal and a flesh cap.
class GoreTest : public WorldFixture {
protected:
    GoreTest() {
        static int serial = 0;
        // The process id keeps test processes that run side by side out of each other's folder,
        // and the serial does the same for fixtures within one process. The destructor deletes the
        // whole folder, so a shared one would vanish under another test.
        root = std::filesystem::temp_directory_path() /
               ("nh-gore-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(root / "templates");
        Write("layers.json", R"({"version": 1, "layers": ["Default"]})");
        Write("templates/Blood.template.json",
              R"({"version": 1, "root": {"name": "Blood", "components": [{"type": "Decal", "size": [0.2, 0.2]}]}})");
        Write("templates/Cap.template.json", R"({"version": 1, "root": {"name": "Cap"}})");
        // The root is global and outlives the fixture, so the old value is kept for the destructor
        // to put back.
        previousRoot = Resources::Root();
        Resources::SetRoot(root.string());
        GameObject& floor = Make("Floor");
        // A box 1 m high centred at -0.5 has its top at y = 0, the height at which the decals are
        // expected later.
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().SetSize({20, 1, 20});
    }
    ~GoreTest() override {
        Resources::SetRoot(previousRoot);
        std::filesystem::remove_all(root);
    }
    void Write(const std::string& path, const std::string& text) { std::ofstream(root / path) << text; }

    // A small rig standing on the floor as a ragdoll: pelvis, chest and head up the middle, one leg of
    // thigh and calf, bones named as a character's are.
    Humanoid::CharacterModel& Rig() {
        GameObject& character = Make("Character");
        auto& model = character.AddComponent<Humanoid::CharacterModel>();
        GameObject& animated = Make("Model", &character.transform());
        animated.AddComponent<Animator>();
        // Positions are local and add up along the chain: the head is at 1 + 0.3 + 0.35 = 1.65 m,
        // and the foot at 1 - 0.05 - 0.45 - 0.45 = 0.05 m, just above the floor.
        Transform& pelvis = Bone("pelvis", animated.transform(), {0, 1.0f, 0});
        Transform& chest = Bone("spine_02", pelvis, {0, 0.3f, 0});
        Transform& head = Bone("head", chest, {0, 0.35f, 0});
        Transform& top = Bone("HeadTop", head, {0, 0.25f, 0});
        Transform& thigh = Bone("thigh_l", pelvis, {-0.1f, -0.05f, 0});
        Transform& calf = Bone("calf_l", thigh, {0, -0.45f, 0});
        Transform& foot = Bone("foot_l", calf, {0, -0.45f, 0});
        model.SetReferences();
        // The third value is the place in this list of the bone that a part hangs from, with -1
        // for the root: the calf's 3 is the thigh. Reordering the entries means renumbering these.
        // HeadTop and foot_l have no entry of their own and just mark where the head and the calf
        // end.
        BuildRagdoll({{&pelvis, &chest, -1, 0.12f, 10},
                      {&chest, &head, 0, 0.12f, 8},
                      {&head, &top, 1, 0.1f, 4},
                      {&thigh, &calf, 0, 0.06f, 4},
                      {&calf, &foot, 3, 0.05f, 3}},
                     0);
        return model;
    }
    Transform& Bone(const char* name, Transform& parent, Vector3 local) {
        Transform& bone = Make(name, &parent).transform();
        bone.SetLocalPosition(local);
        return bone;
    }
    static bool HasPhysics(const Transform& t) {
        return t.GetComponent<Rigidbody>() || t.GetComponent<Collider>() || t.GetComponent<Joint>();
    }

    // Holds the scratch folder. ResetWorld does not rebuild it, so a test that resets the world
    // can point Resources at it again.
    std::filesystem::path root;
    std::string previousRoot;
};

TEST_F(GoreTest, ARagdollCutAtEachBoneKeepsTheRestOfTheBodyConnected) {
    using Humanoid::BoneName;
    // A cut changes the rig for good, so each bone gets a new one, and the end of the loop
    // prepares the world for it.
    for (BoneName bone : {BoneName::spine_02, BoneName::head, BoneName::thigh_l, BoneName::calf_l}) {
        SCOPED_TRACE(Humanoid::ToString(bone));
        Humanoid::CharacterModel& model = Rig();
        auto& dismember = model.gameObject().AddComponent<Humanoid::Dismember>();
        dismember.aboveCutCap.capTemplate = "Cap";
        dismember.belowCutCap.capTemplate = "Cap";
        Step();
        Transform* cut = model.Bone(bone);
        GameObject* copy = dismember.Chop(model, bone);
        ASSERT_NE(copy, nullptr);
        auto* body = copy->GetComponent<Humanoid::CharacterModel>();
        ASSERT_NE(body, nullptr);
        Transform* copyCut = body->Bone(bone);
        ASSERT_NE(copyCut, nullptr);
        // The copy's model has to look up bones in its own hierarchy. If it still returned the
        // source's bone, whatever is done to the body would act on the cut-off part.
        ASSERT_NE(copyCut, cut);

        // The source is the cut-off part: its bone's subtree keeps its bodies, the rest is bare and tiny.
        EXPECT_NE(cut->GetComponent<Rigidbody>(), nullptr);
        EXPECT_EQ(cut->GetComponent<Joint>(), nullptr) << "the cut end hangs from nothing";
        // The hierarchy is turned round: the cut bone used to be below the model's root and now
        // carries it. The bone therefore has to leave the root before the root can hang from it,
        // or the two would form a loop.
        EXPECT_EQ(model.transform().parent(), cut);
        EXPECT_FLOAT_EQ(model.transform().localScale().x, 0.01f);
        // The bone looked at must lie outside the severed subtree. The chest serves for a head or
        // leg cut, but a cut at spine_02 takes the chest along, so the pelvis stands in there.
        EXPECT_FALSE(HasPhysics(*model.Bone(bone == BoneName::spine_02 ? BoneName::pelvis : BoneName::spine_02)));

        // The copy is the body without it, its own joints on its own bodies.
        EXPECT_FALSE(HasPhysics(*copyCut));
        EXPECT_FLOAT_EQ(copyCut->localScale().x, 0.01f);
        Transform* copyPelvis = body->Bone(BoneName::pelvis);
        ASSERT_NE(copyPelvis->GetComponent<Rigidbody>(), nullptr);
        // Part and body start in the same place, so colliding with each other would throw them
        // apart. The exception must cover that pair and not the floor, which the next check makes
        // sure of.
        EXPECT_TRUE(Physics::GetIgnoreCollision(*cut->GetComponent<Collider>(), *copyPelvis->GetComponent<Collider>()))
            << "the part falls through the body it came from";
        EXPECT_FALSE(Physics::GetIgnoreCollision(*cut->GetComponent<Collider>(),
                                                 *GameObject::Find("Floor")->GetComponent<Collider>()));
        std::vector<std::pair<Transform*, Vector3>> joined;
        for (BoneName other : {BoneName::spine_02, BoneName::head, BoneName::thigh_l, BoneName::calf_l}) {
            Transform* t = body->Bone(other);
            auto* joint = t->GetComponent<Joint>();
            // The cut bone has no physics left on the copy and so no joint to look at. For a cut
            // at calf_l, for example, the chest, head and thigh are the ones that should still be
            // joined.
            if (!joint) continue;
            ASSERT_NE(joint->connectedBody(), nullptr);
            // A joint copied with its old connected body would tie the copy to the source's bones.
            // Comparing the roots shows that the link was moved over to the copy's own bodies.
            EXPECT_EQ(&joint->connectedBody()->gameObject().transform().root(), &copy->transform().root())
                << Humanoid::ToString(other) << " is joined within the copy";
            // The offset from the parent is noted before the fall, as the measure of an intact
            // joint afterwards.
            joined.emplace_back(t, t->localPosition());
        }
        EXPECT_EQ(cut->childCount() > 0, true) << "the cap grows on the cut end";
        StepSeconds(2);
        // After two seconds of falling, the noted offset is turned into a world position through
        // the parent's present pose. A joint that holds keeps its bone within 6 cm of that point
        // however the body has tumbled, while one that let go leaves it behind.
        for (auto& [t, rest] : joined)
            EXPECT_LT(Vector3::Distance(t->parent()->TransformPoint(rest), t->position()), 0.06f)
                << t->gameObject().name() << " stays on its parent";
        // The reset clears away the rig, its copy and the floor, so the floor the fixture made is
        // built again here. No reference to the old objects may be used past this point.
        ResetWorld();
        Resources::SetRoot(root.string());
        GameObject& floor = Make("Floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().SetSize({20, 1, 20});
    }
}

TEST_F(GoreTest, ACapWithoutATemplateMakesNothingAndOneWithGrowsToItsScale) {
    Transform& parent = Make("Stump").transform();
    Humanoid::Dismember::GoreCap none;
    EXPECT_EQ(none.Spawn(parent), nullptr);
    EXPECT_EQ(parent.childCount(), 0);
    Humanoid::Dismember::GoreCap cap{"Cap", {0, 0.1f, 0}, {90, 0, 0}, 0.8f};
    GameObject* grown = cap.Spawn(parent);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->transform().parent(), &parent);
    // No time has passed since Spawn, so this is the starting size. The cap then grows from 0.1 to
    // the 0.8 it was given, and must be done within 1.2 s.
    EXPECT_FLOAT_EQ(grown->transform().localScale().x, 0.1f);
    StepSeconds(1.2f);
    EXPECT_NEAR(grown->transform().localScale().x, 0.8f, 1e-3f);
}

TEST_F(GoreTest, GibsComeOutOneByOneAndClearingTakesThemAway) {
    GameObject& spawnerObject = Make("Gibs");
    spawnerObject.transform().SetPosition({1, 1, 1});
    auto& spawner = spawnerObject.AddComponent<GibSpawner>();
    spawner.Play();
    EXPECT_FALSE(spawner.isPlaying()) << "no pieces: done at once";
    for (const char* name : {"Chunk", "Bit"}) {
        GameObject& piece = Make(name);
        piece.AddComponent<Rigidbody>();
        // The pieces are switched off, so an active entry in spawned shows that the spawner
        // switched it on.
        piece.SetActive(false);
        spawner.gibs.push_back(piece.GetComponent<Rigidbody>());
    }
    // Both ends of the range are equal, which takes the chance out of the pause. The first piece
    // comes at 0 s and the second at 0.2 s, so looking at 0.1 s and at 0.3 s finds one and then
    // two.
    spawner.spawnInterval = {0.2f, 0.2f};
    spawner.Play();
    ASSERT_EQ(spawner.spawned.size(), 1u) << "the first piece at once";
    EXPECT_LT(Vector3::Distance(spawner.spawned[0]->transform().position(), {1, 1, 1}), 1e-4f);
    StepSeconds(0.1f);
    EXPECT_EQ(spawner.spawned.size(), 1u) << "the next after its pause";
    StepSeconds(0.2f);
    ASSERT_EQ(spawner.spawned.size(), 2u);
    for (auto& piece : spawner.spawned) {
        EXPECT_FLOAT_EQ(piece->transform().localScale().x, 0.5f);
        EXPECT_TRUE(piece->activeSelf());
    }
    // A Ref reads null once its object is destroyed. It shows that Clear removes the object itself
    // and does not just empty the list.
    Ref<GameObject> first = spawner.spawned[0];
    spawner.Clear();
    Step();
    EXPECT_TRUE(spawner.spawned.empty());
    EXPECT_EQ(first.Get(), nullptr);
}

TEST_F(GoreTest, BloodRaysLandTogetherWhereTheyMeetASurfaceAndEachRandomOneTakesItsOwnWay) {
    ::SpawnDecalRaycast spray;
    spray.decalTemplate = "Blood";
    spray.dist = 3;
    spray.numberOfDecals = 3;
    // The floor was placed without a frame having run in this test, so its position is passed to
    // physics by hand before the first ray is cast.
    Physics::SyncTransforms();
    ASSERT_TRUE(spray.Shoot({0, 1, 0}, Vector3::down())) << "one shot now";
    // Shoot lays its decal within the call, while Spawn waits. The counts are therefore 1 at 0.2 s
    // and 1 + 3 = 4 at 0.3 s.
    spray.Spawn({0, 1, 0}, Vector3::down());
    StepSeconds(0.2f);
    EXPECT_EQ(FindObjectsOfType<Decal>().size(), 1u) << "the others not before 0.25 s";
    StepSeconds(0.1f);
    EXPECT_EQ(FindObjectsOfType<Decal>().size(), 4u) << "all three at once, on the floor";
    for (Decal* d : FindObjectsOfType<Decal>()) EXPECT_NEAR(d->transform().position().y, 0, 0.05f);

    EXPECT_FALSE(spray.Shoot({0, 1, 0}, Vector3::up())) << "nothing above within reach";
    ::SpawnDecalRaycast none;
    EXPECT_FALSE(none.Shoot({0, 1, 0}, Vector3::down())) << "no template, nothing laid";

    spray.dirIsRandom = true;
    std::vector<Vector3> ways;
    for (int i = 0; i < 3; ++i) {
        // The result is ignored, since a random ray may miss the floor; the direction is what
        // counts. Two equal directions are let pass, and the check fails when all three agree.
        spray.Shoot({0, 1, 0}, Vector3::down());
        ways.push_back(spray.lastRay.direction);
    }
    EXPECT_FALSE(ways[0] == ways[1] && ways[1] == ways[2]);
}

TEST_F(GoreTest, AShotOnACapturedBodysPartChopsThatLimbAndAShotElsewhereDoesNot) {
    GameObject& corpse = Make("Corpse");
    auto& model = corpse.AddComponent<VictimDismemberModel>();
    for (int i = 0; i < 14; ++i) {
        GameObject& part = Make("Part" + std::to_string(i), &corpse.transform());
        part.AddComponent<BoxCollider>();
        model.parts.push_back(&part);
    }
    auto& chopper = corpse.AddComponent<DismemberOnHit>();
    GameObject& wall = Make("Wall");
    wall.AddComponent<BoxCollider>();
    Step();
    struct Case {
        int part;
        int chop;
    };
    // Parts 0 to 11 form four limbs of three, so the chop number is the part's index divided by
    // three: 8 gives 2 and 11 gives 3. Parts 12 and 13 stand alone as chops 4 and 5, and anything
    // that is not a part gives -1.
    for (Case c : {Case{0, 0}, Case{4, 1}, Case{8, 2}, Case{11, 3}, Case{12, 4}, Case{13, 5}})
        EXPECT_EQ(chopper.ChopFor(model.parts[static_cast<size_t>(c.part)]->transform()), c.chop) << c.part;
    EXPECT_EQ(chopper.ChopFor(wall.transform()), -1);
    // The hit part picks the limb, not the segment. Part 5 belongs to chop 1, whose first segment
    // to go is part 3, so the part that was hit stays visible.
    Message::GunDamageEvent.Raise(model.parts[5]->GetComponent<Collider>(), 100, Vector3::zero());
    EXPECT_FALSE(model.parts[3]->activeSelf()) << "the second arm's outermost segment goes first";
    EXPECT_TRUE(model.parts[5]->activeSelf());
    Message::GunDamageEvent.Raise(wall.GetComponent<Collider>(), 100, Vector3::zero());
    // Counting over the whole body shows that the shot at the wall hid nothing more: the one
    // hidden part is from the first shot.
    int hidden = 0;
    for (auto& part : model.parts) hidden += !part->activeSelf();
    EXPECT_EQ(hidden, 1);
}

TEST_F(GoreTest, AHitReactionReachesOnlyTheCharacterWhoseColliderWasHit) {
    struct Character {
        HitReaction* solver;
        Collider* collider;
    };
    std::vector<Character> characters;
    for (const char* name : {"A", "B"}) {
        GameObject& root = Make(name);
        Transform& spine = Make("Spine", &root.transform()).transform();
        GameObject& bodyObject = Make("Body", &root.transform());
        auto& collider = bodyObject.AddComponent<BoxCollider>();
        auto& solver = root.AddComponent<HitReaction>();
        // Ties the collider to the spine it moves. Each character's solver knows its own collider
        // and not the other's.
        solver.effectorHitPoints.push_back({&collider, {&spine}, 1});
        root.AddComponent<HitReactionMediator>();
        characters.push_back({&solver, &collider});
    }
    Step();
    // The event names no character, just a collider, and both mediators are in the world when it
    // is raised. The collider is all there is to tell A's hit from B's.
    Message::HumanoidEvents::HitReactionEvent.Raise(characters[0].collider, {0, 0, 20}, {0, 1, 0});
    EXPECT_TRUE(characters[0].solver->isReacting());
    EXPECT_FALSE(characters[1].solver->isReacting());
}

TEST_F(GoreTest, PaintLaysTheDecalOnTheTargetOnlyWhereTheProjectionMeetsIt) {
    GameObject& painterObject = Make("Painter");
    painterObject.transform().SetPosition({0, 1, -2});
    auto& painter = painterObject.AddComponent<DecalPainterSkinnedMesh>();
    GameObject& target = Make("Body");
    target.transform().SetPosition({0, 1, 0});
    GameObject& arm = Make("Arm", &target.transform());
    arm.AddComponent<BoxCollider>().SetSize({0.3f, 0.3f, 0.3f});
    GameObject& other = Make("Other");
    other.transform().SetPosition({3, 1, 0});
    other.AddComponent<BoxCollider>();
    Physics::SyncTransforms();
    GameObject* paint = painter.Paint(&target, 0.2f);
    ASSERT_NE(paint, nullptr) << "a part of the target is met";
    // The decal hangs from the part that was met and not from the target passed in, so it follows
    // the arm when that moves.
    EXPECT_EQ(paint->transform().parent(), &arm.transform());
    // The painter looks along +z from z = -2. The arm's box is 0.3 deep around z = 0, so its near
    // face, where the paint lands, is at -0.15.
    EXPECT_NEAR(paint->transform().position().z, -0.15f, 1e-3f);
    EXPECT_FLOAT_EQ(paint->GetComponent<Decal>()->size.x, 0.2f);
    // This object stands 3 m to the side of the painter's line, so it is a valid target that the
    // projection misses.
    EXPECT_EQ(painter.Paint(&other), nullptr) << "the projection does not reach it";
    EXPECT_EQ(painter.Paint(nullptr), nullptr);
}

} // namespace
} // namespace nh::test
