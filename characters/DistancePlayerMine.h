#pragma once

#include "core/hub/Event.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "engine/reflect/SceneEvent.h"
#include "engine/time/RoutineHandle.h"
#include "interactables/PlayerDistanceReading.h"

namespace NavDist {

// One object's distances to the player, refreshed by the scene's DistancePlayerMaster on its shared
// tick; the object itself plans no paths.
//
// Rules callers rely on:
// - A record registers two frames after it is enabled, and leaves when disabled; a registration still
//   pending when it is disabled is cancelled, so a disabled record is never measured.
// - Between registration and its first measurement DistanceNavMesh reads 100 (no path known) and
//   DistanceVector3 MaxDistance. Beyond MaxDistance in a straight line no path is planned and
//   DistanceNavMesh reads MaxDistance.
class DistancePlayerMine : public nh::Component, public PlayerDistanceReading {
public:
    nh::Ref<nh::Transform> TransformToMonitor; // the own transform when left empty
    float DistanceVector3 = 15;
    float DistanceNavMesh = 15;
    int UpdateRate = 0; // passes between measurements; 0 and 1: every pass
    float MaxDistance = 15;
    bool OutOfRange = false;
    nh::SceneEvent UpdateDistance;

    int UpdateCount() const { return updateCount_; }
    void SetUpdateCount(int value) { updateCount_ = value; }

    // Invokes UpdateDistance, then raises UpdatedEvent with this record.
    void Updated();

    static inline Event<DistancePlayerMine*, bool> RegisterEvent;
    static inline Event<DistancePlayerMine*> UpdatedEvent;

    float StraightDistanceToPlayer() const override { return DistanceVector3; }
    float PathDistanceToPlayer() const override { return DistanceNavMesh; }
    void MonitorFrom(nh::Transform& point) override { TransformToMonitor = &point; }

    bool registrationPending() const { return static_cast<bool>(pending_); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Register();
    nh::RoutineHandle pending_;
    int updateCount_ = 0;
};

} // namespace NavDist
