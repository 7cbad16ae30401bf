#pragma once

namespace nh {
class Transform;
}

namespace NavDist {

// What the house's objects read of a distance record to the player. The characters' distance record
// implements it and keeps it current; objects find it on their own object with GetComponent, and one
// without a record leaves what depends on it as it is.
class PlayerDistanceReading {
public:
    virtual ~PlayerDistanceReading() = default;
    // Metres in a straight line.
    virtual float StraightDistanceToPlayer() const = 0;
    // Metres over the navigation mesh; 100 when there is no path.
    virtual float PathDistanceToPlayer() const = 0;
    // Measures from `point` instead of the record's own object.
    virtual void MonitorFrom(nh::Transform& point) = 0;
};

} // namespace NavDist
