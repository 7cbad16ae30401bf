#pragma once

#include "core/util/MinMaxPair.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/Routine.h"

namespace nh {
class GameObject;
}

// Spawns one batch of insects, once, a short random time after start: spawnAmmountRange copies of
// the template `Bug` as its own children, each at the template's local placement.
//
// Rules callers rely on:
// - The drawn count is truncated, so the top of the range comes only on an exact draw.
// - The template may be an inactive object kept in the scene for copying: the copies are switched on.
class BugRegionSpawner : public nh::Component {
public:
    MinMaxPair xRegionSize{-1, 1}; // kept for scene data; nothing reads it
    MinMaxPair yRegionSize{-1, 1}; // kept for scene data; nothing reads it
    MinMaxPair spawnTimerRange{2, 3};
    MinMaxPair spawnAmmountRange{5, 10};
    nh::Ref<nh::GameObject> Bug;
    bool autoSpawn = true; // kept for scene data; nothing reads it

    void Spawn(int ammount);

protected:
    void Start() override;

private:
    nh::Routine SpawnLater();
};
