/*
 * Keeps the distance from each registered record to the player up to date, in one shared routine.
 * Records join and leave through DistancePlayerMine's event while this component is enabled. Each
 * tick drops dead or inactive records, then measures those whose turn has come, and the graph task
 * at the end reads the stored result.
 */
#include "characters/DistancePlayerMaster.h"

#include <algorithm>

#include "characters/CalculatePathLength.h"
#include "characters/DistancePlayerMine.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"

namespace NavDist {

NH_REGISTER(DistancePlayerMaster, "DistancePlayerMaster")
    .Field("calculatePathLength", &DistancePlayerMaster::calculatePathLength);

namespace {
// When the player's own position cannot be reached, the walk is measured to a mesh point within
// this range of it.
constexpr float RetryRange = 2;
}

void DistancePlayerMaster::OnEnable() { DistancePlayerMine::RegisterEvent.Add(this, &DistancePlayerMaster::Register); }

void DistancePlayerMaster::OnDisable() {
    DistancePlayerMine::RegisterEvent.Remove(this, &DistancePlayerMaster::Register);
}

// The player is looked up once, here; if none is found, passes still prune the list but measure
// nothing.
void DistancePlayerMaster::Start() {
    if (nh::GameObject* found = nh::GameObject::FindWithTag("Player")) player = &found->transform();
    tick_ = nh::Scheduler::RunLinked(Tick(nh::Ref<DistancePlayerMaster>(this)), *this, nh::Segment::Update,
                                     "PlayerDistance");
}

// Adding a record twice keeps one entry but resets its distance to NoPath again.
void DistancePlayerMaster::Register(DistancePlayerMine* record, bool toggle) {
    if (!record) return;
    const auto same = [record](const nh::Ref<DistancePlayerMine>& r) { return r.Get() == record; };
    if (!toggle) {
        std::erase_if(registered, same);
        return;
    }
    if (std::none_of(registered.begin(), registered.end(), same)) registered.emplace_back(record);
    record->DistanceNavMesh = CalculatePathLength::NoPath;
}

nh::Routine DistancePlayerMaster::Tick(nh::Ref<DistancePlayerMaster> self) {
    // The reference is checked again after each wait, so the routine ends once the component is
    // gone.
    while (DistancePlayerMaster* master = self.Get()) {
        master->Pass();
        co_await nh::WaitSeconds(TickSeconds);
    }
}

void DistancePlayerMaster::Pass() {
    const nh::Transform* playerTransform = player.Get();
    // An inactive record is removed, not paused: it must register again to be measured.
    std::erase_if(registered, [](const nh::Ref<DistancePlayerMine>& r) {
        const DistancePlayerMine* record = r.Get();
        return !record || !record->gameObject().activeInHierarchy();
    });
    if (!playerTransform) return;
    // Indexing with a fresh size check stays valid if Updated causes the list to change during the
    // loop.
    for (size_t i = 0; i < registered.size(); ++i) {
        DistancePlayerMine* record = registered[i].Get();
        if (!record) continue;
        // With an UpdateRate of 3, a measured record goes from 0 to 1 in the same pass, reaches 3
        // two passes later and is measured on the next, so every third pass.
        if (record->UpdateCount() >= record->UpdateRate) {
            record->SetUpdateCount(0);
            Measure(*record, *playerTransform);
        }
        record->SetUpdateCount(record->UpdateCount() + 1);
    }
}

void DistancePlayerMaster::Measure(DistancePlayerMine& record, const nh::Transform& playerTransform) {
    const nh::Transform* monitored = record.TransformToMonitor.Get();
    const nh::Vector3 from = monitored ? monitored->position() : record.transform().position();
    const nh::Vector3 to = playerTransform.position();
    record.DistanceVector3 = nh::Vector3::Distance(from, to);
    // A walk is never shorter than the straight line, so a record beyond its limit needs no path
    // query. With MaxDistance 20 and a straight distance of 25, it stores 20 and OutOfRange.
    if (record.DistanceVector3 > record.MaxDistance) {
        record.OutOfRange = true;
        record.DistanceNavMesh = record.MaxDistance;
    } else {
        record.OutOfRange = false;
        CalculatePathLength* probe = calculatePathLength.Get();
        record.DistanceNavMesh = probe ? probe->Calculate(from, to, RetryRange) : WalkingDistance(from, to, RetryRange);
    }
    // Called last, once the new values are all in place.
    record.Updated();
}

} // namespace NavDist

namespace GraphTasks {

// Reads the last stored distance without measuring; with no record, savedDistance keeps its old
// value.
void CheckNavDistance::OnExecute() {
    if (const NavDist::DistancePlayerMine* record = distancePlayerMine.value().Get())
        savedDistance.Set(record->DistanceNavMesh);
    EndAction(true);
}

NH_REGISTER_TASKS(NavDistance) {
    nh::TaskRegistry::Action<CheckNavDistance>("CheckNavDistance")
        .Param("distancePlayerMine", &CheckNavDistance::distancePlayerMine)
        .Param("savedDistance", &CheckNavDistance::savedDistance);
}

} // namespace GraphTasks
