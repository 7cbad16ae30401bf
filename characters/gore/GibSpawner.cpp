/*
 * Releases copies of the gib templates through a scheduler routine. Play starts it, Clear stops it
 * and destroys what it made, and both go through the handle in spawning_, so a spawner has at most
 * one routine running.
 */
#include "characters/gore/GibSpawner.h"

#include "engine/data/Instantiate.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"

NH_REGISTER(GibSpawner, "GibSpawner")
    .Field("gibs", &GibSpawner::gibs)
    .Field("spawnInterval", &GibSpawner::spawnInterval)
    .Field("scaleOfSpawned", &GibSpawner::scaleOfSpawned)
    .Op("Play", &GibSpawner::Play)
    .Op("Clear", &GibSpawner::Clear);

GibSpawner::~GibSpawner() { nh::Scheduler::Kill(spawning_); }

// A restart begins again at the first template. Pieces of the earlier run stay in `spawned` until
// Clear.
void GibSpawner::Play() {
    nh::Scheduler::Kill(spawning_);
    spawning_ = nh::Scheduler::Run(Spawn());
}

bool GibSpawner::isPlaying() const { return nh::Scheduler::IsRunning(spawning_); }

nh::Routine GibSpawner::Spawn() {
    // Scheduler routines belong to no object: the spawner kills this one when it goes.
    for (size_t i = 0; i < gibs.size(); ++i) {
        if (nh::Rigidbody* piece = gibs[i].Get()) {
            nh::GameObject* gib =
                nh::Instantiate(piece->gameObject(), transform().position(), nh::Quaternion::identity());
            if (gib) {
                // Switched on explicitly, so the template itself may be kept inactive.
                gib->SetActive(true);
                gib->transform().SetLocalScale(nh::Vector3::one() * scaleOfSpawned);
                spawned.push_back(gib);
            }
        }
        // The pause follows every entry, empty and last ones included, so isPlaying stays true for
        // a moment after the final piece.
        co_await nh::WaitSeconds(spawnInterval.RandomValue());
    }
}

void GibSpawner::Clear() {
    // Stopped first, so the routine cannot add a piece once the list is emptied.
    nh::Scheduler::Kill(spawning_);
    for (const nh::Ref<nh::GameObject>& piece : spawned)
        if (nh::GameObject* p = piece.Get()) world().Destroy(*p);
    spawned.clear();
}
