#pragma once

#include <vector>

#include "engine/base/Vector2.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {

class Transform;

// Asks the world's grid graphs for paths and keeps the last one.
class GridSeeker : public Component {
public:
    const std::vector<Vector2>& StartPath(Vector2 from, Vector2 to);
    const std::vector<Vector2>& lastPath() const { return path_; }
    int pathCount() const { return pathCount_; }

private:
    std::vector<Vector2> path_;
    int pathCount_ = 0;
};

// Makes the path follower on its object head for a transform, wherever it goes.
class GridDestinationSetter : public Component {
public:
    Ref<Transform> target;
};

// Moves its object along a grid path at a constant speed, in straight lines from cell centre to cell
// centre (in the x-y plane; z is kept). The path comes from the seeker on the object (straight to the
// destination without one) and is asked for again every `repathRate` seconds, after a rescan of the
// grid, and when the destination moves into another half cell. A destination setter on the object
// gives the destination each frame.
class GridPathFollower : public Component {
public:
    float speed = 3.0f;
    float repathRate = 0.5f;
    bool canMove = true;

    void SetDestination(Vector2 destination);
    Vector2 destination() const { return destination_; }
    bool hasDestination() const { return hasDestination_; }
    // The last frame's movement over its duration (zero when it did not move or no time passed).
    Vector2 velocity() const { return velocity_; }
    // Moves there at once and drops the path; the next frame asks for a new one.
    void Teleport(Vector2 position);
    const std::vector<Vector2>& path() const { return path_; }
    bool reachedEndOfPath() const { return hasDestination_ && next_ >= path_.size(); }

protected:
    void Update() override;
    void OnDisable() override;

private:
    void Repath(Vector2 from);
    void MoveTo(Vector2 position);
    Vector2 destination_;
    Vector2 pathDestination_;
    bool hasDestination_ = false;
    std::vector<Vector2> path_;
    size_t next_ = 0;
    float sinceRepath_ = 0;
    uint64_t seenScan_ = 0;
    bool needPath_ = true;
    Vector2 velocity_;
};

} // namespace nh
