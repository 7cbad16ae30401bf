#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "bench/ShippedScene.h"
#include "characters/Health.h"
#include "engine/base/Log.h"
#include "engine/base/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/render/Camera.h"
#include "interactables/RevolverInteractable.h"
#include "interactables/RevolverReloadView.h"
#include "player/FirstPersonController.h"
#include "player/Inventory.h"

namespace nh::bench {
namespace {

// One aimed revolver shot in the demo house, as a pull of the trigger runs it: the 100 m ray, the hub's
// alarm, dog noise and damage events (with the training target's health hearing them), the bullet-hole
// decal laid from its template, the tweens and delayed calls of the recoil. 0: at the training target's
// chest; 1: at the kitchen's bare east wall; 2: at the chest with no decal template (the decal's share). Every 128
// shots, with the clock stopped, the world steps so the tweens and delayed calls end, and the decals are cleared.
void Shot(::benchmark::State& state) {
    const bool atTarget = state.range(0) != 1;
    Log::SetEnabled(false);
    World world;
    std::string error;
    if (!LoadShippedScene(world, "House", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    GameObject* player = GameObject::Find("Player");
    GameObject* gunObject = GameObject::Find("Revolver");
    GameObject* target = GameObject::Find("TrainingTarget");
    auto* inventory = player ? player->GetComponent<OrsolinClone::Inventory>() : nullptr;
    auto* body = player ? player->GetComponent<OrsolinClone::FirstPersonController>() : nullptr;
    auto* gun = gunObject ? gunObject->GetComponent<RevolverInteractable>() : nullptr;
    auto* health = target ? target->GetComponent<Humanoid::Health>() : nullptr;
    GameObject* torso = GameObject::Find("TargetTorso");
    if (!inventory || !body || !gun || !health || !torso || !inventory->PickupItem(gun)) {
        state.SkipWithError("no player, revolver or training target in the house");
        return;
    }
    for (int i = 0; i < 30; ++i) world.Step(1.0f / 30.0f);
    health->HealthMeter = 1e7f; // it stands through every shot

    const Vector3 chest = torso->transform().position();
    player->transform().SetPosition({chest.x - 1.5f, 0.05f, chest.z});
    Transform& head = *Camera::main()->transform().parent();
    world.Step(1.0f / 30.0f);
    const Vector3 aim = atTarget ? chest : Vector3{9, 1.5f, chest.z - 2.0f};
    const Vector3 to = aim - head.position();
    const float yaw = std::atan2(to.x, to.z) * Mathf::Rad2Deg;
    const float pitch = -std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z)) * Mathf::Rad2Deg;
    body->mouseLook.characterTargetRot = Quaternion::Euler(0, yaw, 0);
    body->mouseLook.cameraTargetRot = Quaternion::Euler(pitch, 0, 0);
    player->transform().SetRotation(Quaternion::Euler(0, yaw, 0));
    head.SetLocalRotation(Quaternion::Euler(pitch, 0, 0));
    world.Step(1.0f / 30.0f);
    gun->isAiming = true;
    if (state.range(0) == 2) gun->bulletHoleDecal.clear();

    auto clear = [&] {
        for (int i = 0; i < 3; ++i) world.Step(1.5f);
        while (GameObject* decal = GameObject::Find("BulletHole(Clone)")) world.DestroyImmediate(*decal);
        world.Step(1.0f / 30.0f);
        gun->isAiming = true;
    };
    const uint64_t allocations = AllocationCount();
    int64_t shots = 0;
    for (auto _ : state) {
        OrsolinClone::BulletSlot* chamber = gun->reloadSlots[size_t(gun->currentBullet)].Get();
        chamber->state = OrsolinClone::bulletState::Full;
        gun->isBusy = false;
        gun->CrosshairDynamic(nullptr, nullptr, 4);
        gun->Fire();
        if (++shots % 128 == 0) {
            state.PauseTiming();
            clear();
            state.ResumeTiming();
        }
    }
    state.counters["allocs/shot"] =
        ::benchmark::Counter(double(AllocationCount() - allocations) / double(shots ? shots : 1));
    state.counters["target hurt"] = health->GetCurrentHealth() < 1e7f ? 1 : 0;
}
BENCHMARK(Shot)->Arg(0)->Arg(1)->Arg(2)->Unit(::benchmark::kMicrosecond);

} // namespace
} // namespace nh::bench
