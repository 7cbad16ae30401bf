#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "characters/CharacterModel.h"
#include "characters/gore/CharacterRagdoll.h"
#include "characters/killer/MeleeWeapon.h"
#include "core/hub/Message.h"
#include "engine/anim/Animator.h"
#include "engine/base/Random.h"
#include "engine/base/StringHash.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace nh::bench {
namespace {

constexpr float Dt = 0.035f;

// A floor, 200 pieces of furniture around it, and a character rig of the killer's proportions.
struct Room {
    std::unique_ptr<World> world = std::make_unique<World>();
    Room() {
        GameObject& floor = world->CreateObject("Floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().SetSize({40, 1, 40});
        RandomGenerator random(11);
        for (int i = 0; i < 200; ++i) {
            GameObject& box = world->CreateObject("Furniture");
            box.transform().SetPosition({random.Range(-18.0f, 18.0f), 0.5f, random.Range(-18.0f, 18.0f)});
            box.AddComponent<BoxCollider>().SetSize({0.8f, 1, 0.8f});
        }
    }
    Transform& Bone(const char* name, Transform& parent, Vector3 local) {
        Transform& bone = world->CreateObject(name, &parent).transform();
        bone.SetLocalPosition(local);
        return bone;
    }
    Humanoid::CharacterModel& Rig(Vector3 at) {
        GameObject& character = world->CreateObject("Character");
        character.transform().SetPosition(at);
        auto& model = character.AddComponent<Humanoid::CharacterModel>();
        GameObject& animated = world->CreateObject("Model", &character.transform());
        animated.AddComponent<Animator>();
        Transform& pelvis = Bone("pelvis", animated.transform(), {0, 1.02f, 0});
        Transform& spine1 = Bone("spine_01", pelvis, {0, 0.1f, 0});
        Transform& chest = Bone("spine_02", spine1, {0, 0.2f, 0});
        Transform& spine3 = Bone("spine_03", chest, {0, 0.2f, 0});
        Transform& neck = Bone("neck_01", spine3, {0, 0.18f, 0});
        Bone("head", neck, {0, 0.1f, 0});
        for (float side : {-1.0f, 1.0f}) {
            const bool left = side < 0;
            Transform& upper = Bone(left ? "upperarm_l" : "upperarm_r", spine3, {0.24f * side, 0.16f, 0});
            Transform& lower = Bone(left ? "lowerarm_l" : "lowerarm_r", upper, {0, -0.32f, 0});
            Bone(left ? "hand_l" : "hand_r", lower, {0, -0.3f, 0});
            Transform& thigh = Bone(left ? "thigh_l" : "thigh_r", pelvis, {0.12f * side, -0.04f, 0});
            Transform& calf = Bone(left ? "calf_l" : "calf_r", thigh, {0, -0.48f, 0});
            Bone(left ? "foot_l" : "foot_r", calf, {0, -0.46f, 0});
        }
        model.SetReferences();
        return model;
    }
};

// One physics step of the room while a freshly killed body falls and settles: each iteration builds a
// ragdoll and plays its first two seconds, 57 steps; the figure is per step.
void BM_RagdollPhysicsStep(benchmark::State& state) {
    Room room;
    constexpr int Steps = 57;
    for (auto _ : state) {
        state.PauseTiming();
        Humanoid::CharacterModel& rig = room.Rig({0, 0, 0});
        auto& ragdoll = rig.gameObject().AddComponent<Humanoid::CharacterRagdoll>();
        ragdoll.GoRagdoll();
        state.ResumeTiming();
        for (int i = 0; i < Steps; ++i) room.world->Step(Dt);
        state.PauseTiming();
        room.world->DestroyImmediate(rig.gameObject());
        room.world->Step(Dt);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Steps);
    state.counters["per_step_us"] = benchmark::Counter(static_cast<double>(state.iterations() * Steps),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RagdollPhysicsStep)->Unit(benchmark::kMillisecond);

// The same room stepped with nothing falling: what the ragdoll adds is the difference.
void BM_RoomPhysicsStepAlone(benchmark::State& state) {
    Room room;
    for (auto _ : state) room.world->Step(Dt);
}
BENCHMARK(BM_RoomPhysicsStepAlone)->Unit(benchmark::kMicrosecond);

// A swing's damage window in the room: the window opens, the blade sweeps an arc for ten physics steps
// (its line and its tip's path tested each step) and strikes a body at the end.
void BM_SwingDamageWindow(benchmark::State& state) {
    Room room;
    GameObject& target = room.world->CreateObject("Target");
    target.SetTag("Player");
    target.transform().SetPosition({1.2f, 1, 0});
    target.AddComponent<BoxCollider>().SetSize({0.4f, 2, 0.4f});
    GameObject& blade = room.world->CreateObject("Blade");
    auto& weapon = blade.AddComponent<Humanoid::MeleeWeapon>();
    weapon.attackTags = {Tags::Type::Player};
    weapon.animatorTag = "Attack";
    Transform& base = room.world->CreateObject("Base").transform();
    Transform& tip = room.world->CreateObject("Tip").transform();
    weapon.startRay = &base;
    weapon.endRay = &tip;
    room.world->Step(Dt);
    const int open = StringHash("Attack");
    int strikes = 0;
    for (auto _ : state) {
        for (int step = 0; step <= 10; ++step) {
            const float angle = 1.4f - 0.14f * static_cast<float>(step); // from overhead down to level
            base.SetPosition({0.3f, 1.5f, 0});
            tip.SetPosition(
                {0.3f + 0.55f * std::cos(angle) + 0.05f * static_cast<float>(step), 1.5f + 0.55f * std::sin(angle), 0});
            if (step == 0) Message::AnimatorStateMachineBehaviour::MeleeWeaponCauseDamageToggleEvent.Raise(open, true);
            room.world->Step(Dt);
        }
        strikes += weapon.hits();
        Message::AnimatorStateMachineBehaviour::MeleeWeaponCauseDamageToggleEvent.Raise(open, false);
    }
    state.counters["struck"] = weapon.hits() > 0 ? 1 : 0;
    benchmark::DoNotOptimize(strikes);
}
BENCHMARK(BM_SwingDamageWindow)->Unit(benchmark::kMicrosecond);

// One line test of an open window on its own (the blade's line and its tip's path, meeting nothing).
void BM_SwingLineTest(benchmark::State& state) {
    Room room;
    GameObject& blade = room.world->CreateObject("Blade");
    auto& weapon = blade.AddComponent<Humanoid::MeleeWeapon>();
    weapon.attackTags = {Tags::Type::Player};
    Transform& base = room.world->CreateObject("Base").transform();
    Transform& tip = room.world->CreateObject("Tip").transform();
    base.SetPosition({0.3f, 1.5f, 0.3f});
    tip.SetPosition({0.8f, 1.4f, 0.3f});
    weapon.startRay = &base;
    weapon.endRay = &tip;
    room.world->Step(Dt);
    for (auto _ : state) benchmark::DoNotOptimize(weapon.TestLine());
}
BENCHMARK(BM_SwingLineTest)->Unit(benchmark::kNanosecond);

} // namespace
} // namespace nh::bench
