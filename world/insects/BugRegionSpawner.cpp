/*
 * Start launches a routine that waits a random time, draws a count and hands it to Spawn, which
 * clones the template under this object. Nothing restarts the routine, but Spawn is public and
 * adds another batch on each call.
 */
#include "world/insects/BugRegionSpawner.h"

#include "engine/data/Instantiate.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(BugRegionSpawner, "BugRegionSpawner")
    .Field("xRegionSize", &BugRegionSpawner::xRegionSize)
    .Field("yRegionSize", &BugRegionSpawner::yRegionSize)
    .Field("spawnTimerRange", &BugRegionSpawner::spawnTimerRange)
    .Field("spawnAmmountRange", &BugRegionSpawner::spawnAmmountRange)
    .Field("Bug", &BugRegionSpawner::Bug)
    .Field("autoSpawn", &BugRegionSpawner::autoSpawn);

void BugRegionSpawner::Start() { StartRoutine(SpawnLater()); }

nh::Routine BugRegionSpawner::SpawnLater() {
    co_await nh::WaitSeconds(spawnTimerRange.RandomValue());
    // A draw of 7.9 from the default range makes 7 copies.
    Spawn(static_cast<int>(spawnAmmountRange.RandomValue()));
}

void BugRegionSpawner::Spawn(int ammount) {
    const nh::GameObject* original = Bug.Get();
    if (!original) return;
    // Read once and written to each copy after parenting, so the template's offset from its own
    // parent becomes the copy's offset from the spawner.
    const nh::Vector3 position = original->transform().localPosition();
    const nh::Quaternion rotation = original->transform().localRotation();
    const nh::Vector3 scale = original->transform().localScale();
    for (int i = 0; i < ammount; ++i) {
        nh::GameObject* copy = nh::Instantiate(*original, &transform());
        // A failed copy ends the batch; those already made stay.
        if (!copy) return;
        copy->transform().SetLocalPosition(position);
        copy->transform().SetLocalRotation(rotation);
        copy->transform().SetLocalScale(scale);
        copy->SetActive(true);
    }
}
