/*
 * Rolls for a killer when the avatar enters a tile, with the tile's collider as the record of
 * whether it is awake. Two static events tie the tiles together: a spawn on one disables the
 * collider of every subscribed tile, and the killer's despawn starts their wake-up timers. Each
 * tile keeps at most one pending wake-up, in reactivateHandle.
 */
#include "world/maze/ZuvSpawnPt.h"

#include <algorithm>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Physics2D.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/time/Scheduler.h"
#include "world/maze/ZuvKiller.h"

NH_REGISTER(ZuvSpawnPt, "ZuvSpawnPt")
    .Field("spawnPt", &ZuvSpawnPt::spawnPt)
    .Field("spawnProb", &ZuvSpawnPt::spawnProb)
    .Field("winddown", &ZuvSpawnPt::winddown)
    .Op("SubscribeEvents", &ZuvSpawnPt::SubscribeEvents);

// Both Start and SubscribeEvents call this, so neither depends on the other having run; references
// already set are kept.
void ZuvSpawnPt::FindReferences() {
    if (!collider) collider = GetComponent<nh::Collider2D>();
    if (!renderer) renderer = GetComponent<nh::SpriteRenderer>();
    // The tile is seen only in the editor's view of the maze.
    if (nh::SpriteRenderer* own = renderer.Get()) own->SetEnabled(false);
}

void ZuvSpawnPt::Start() {
    FindReferences();
    FindDoor();
}

void ZuvSpawnPt::FindDoor() {
    const nh::Transform* from = spawnPt.Get() ? spawnPt.Get() : &transform();
    const nh::Vector3 origin = from->position();
    std::vector<nh::GameObject*> doors = nh::GameObject::FindGameObjectsWithTag("KillerDoorZuv");
    // Depth is left out, so a door's z does not affect which one counts as nearest.
    auto planar = [&](const nh::GameObject* go) {
        const nh::Vector3 p = go->transform().position();
        return nh::Vector2::Distance({p.x, p.y}, {origin.x, origin.y});
    };
    // Doors at equal distance keep the order of the tag search, and the first of them is taken.
    std::stable_sort(doors.begin(), doors.end(),
                     [&](const nh::GameObject* a, const nh::GameObject* b) { return planar(a) < planar(b); });
    // Without a door the references stay as they were; a spawn still goes ahead, since each is
    // checked before use.
    if (doors.empty()) return;
    door = doors.front()->GetComponent<nh::SpriteRenderer>();
    doorAnimator = doors.front()->GetComponent<nh::Animator>();
}

void ZuvSpawnPt::SubscribeEvents() {
    FindReferences();
    // A second Add would run the handlers twice per event. The flag also tells OnDestroy whether
    // there is anything to remove.
    if (!subscribed_) {
        subscribed_ = true;
        SpawnKillerEvent.Add(this, &ZuvSpawnPt::DeactivateSpawned);
        ZuvKiller::DespawnEvent.Add(this, &ZuvSpawnPt::DespawnedReactivate);
    }
    // A maze that loads starts with every tile awake.
    nh::Scheduler::Kill(reactivateHandle);
    if (nh::Collider2D* own = collider.Get()) own->SetEnabled(true);
}

void ZuvSpawnPt::OnDestroy() {
    // Comes before the early return because a failed roll can leave a wake-up pending on a tile
    // that never subscribed.
    nh::Scheduler::Kill(reactivateHandle);
    if (!subscribed_) return;
    SpawnKillerEvent.Remove(this, &ZuvSpawnPt::DeactivateSpawned);
    ZuvKiller::DespawnEvent.Remove(this, &ZuvSpawnPt::DespawnedReactivate);
}

bool ZuvSpawnPt::awake() const { return collider && collider->enabled(); }

void ZuvSpawnPt::OnTriggerEnter2D(nh::Collider2D& other) {
    if (!other.gameObject().CompareTag("PlayerZuv")) return;
    // A successful roll with no handlers to release the killer is treated like a failed one, and
    // the tile sleeps for winddown.
    if (Probability::Calculate(spawnProb) && SpawnKillerEvent.HasHandlers()) {
        // Raising the event also reaches this tile's own DeactivateSpawned once it is subscribed,
        // so this branch does not put it to sleep itself.
        SpawnKillerEvent.Raise(spawnPt.Get());
        if (nh::SpriteRenderer* doorSprite = door.Get()) doorSprite->SetEnabled(true);
        if (nh::Animator* opening = doorAnimator.Get()) opening->Play("Open", 0, 0);
        nh::Log::Info("Spawned");
        return;
    }
    SleepFor(winddown);
}

void ZuvSpawnPt::SleepFor(float seconds) {
    if (nh::Collider2D* own = collider.Get()) own->SetEnabled(false);
    WakeAfter(seconds);
}

void ZuvSpawnPt::WakeAfter(float seconds) {
    nh::Scheduler::Kill(reactivateHandle);
    // Replaces the wake-up cancelled above, so the latest call decides when the tile wakes.
    reactivateHandle = nh::Scheduler::CallDelayed(seconds, [self = nh::Ref<ZuvSpawnPt>(this)] {
        if (ZuvSpawnPt* point = self.Get())
            if (nh::Collider2D* own = point->collider.Get()) own->SetEnabled(true);
    });
}

void ZuvSpawnPt::DeactivateSpawned(nh::Transform* /*ignore*/) {
    if (nh::Collider2D* own = collider.Get()) own->SetEnabled(false);
    // A tile put to sleep for 3 seconds one second before the spawn would otherwise wake two
    // seconds into the chase.
    nh::Scheduler::Kill(reactivateHandle);
}

// The wake-up is kept as the pending one, so a spawn before it comes (after a restart's despawn)
// cancels it like any other and the tiles sleep through that chase.
void ZuvSpawnPt::DespawnedReactivate(float reactivateTimer) { WakeAfter(reactivateTimer); }
