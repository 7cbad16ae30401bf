#pragma once

namespace nh {
class Transform;
}

// What the interactables need of parts built after them. The later parts implement these small interfaces
// and the interactables find them on their own objects with GetComponent (or through a reference set in
// scene data); a part that is not there reads as absent and what needs it is skipped.

// The impact sound of a droppable or thrown item (the world's PhysicsAudioImpact implements it). An item
// without one lands in silence and raises no noise.
class ItemImpactSound {
public:
    virtual ~ItemImpactSound() = default;
    // A throw: the landing is heard whatever muted the source before.
    virtual void UnmuteImpactSound() = 0;
    // The range the impact clips play at (a held throwable is quiet, a thrown one at full volume).
    virtual void SetImpactVolume(float min, float max) = 0;
    // The radius (m) of the noise each impact raises from now on.
    virtual void SetImpactAlertRange(float metres) = 0;
};

// The scrape of a movable door or piece of furniture and the noise it raises while it moves (the world's
// PhysicsAudioMoving implements it). A movable without one moves in silence.
class MovableScrapeSound {
public:
    virtual ~MovableScrapeSound() = default;
    // One sound step: the scrape starts or stops with the body's speed and may raise a noise.
    virtual void CheckAudioMoving() = 0;
    // The next noise's radius: the authored one (the player takes hold), or 0 (an agent pushes a door).
    virtual void AlertRadiusPlayer() = 0;
    virtual void AlertRadiusZero() = 0;
    // The scrape raises no more noise (the player let go).
    virtual void StopAlertNoise() = 0;
};

// An object's distances to the player, refreshed on a shared tick (the characters' DistancePlayerMine
// implements it). A lamp without one stays as it is.
class PlayerDistanceReading {
public:
    virtual ~PlayerDistanceReading() = default;
    virtual float StraightDistanceToPlayer() const = 0; // metres
    virtual float PathDistanceToPlayer() const = 0;     // over the navigation mesh, metres
    // Measures from `point` instead of the object itself (a lamp measures from the floor below it).
    virtual void MonitorFrom(nh::Transform& point) = 0;
};
