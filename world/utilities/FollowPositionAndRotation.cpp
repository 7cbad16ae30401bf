/*
 * Moves and turns its object towards a target, at once or by a fraction of the remaining gap on
 * each step. The three update callbacks all lead to Follow, but each first compares `UpdateMine`
 * with its own kind, so just one of them drives the object under a given setting. Follow then
 * passes the current and goal values through the two free functions, which hold the smoothing
 * rule.
 */
#include "world/utilities/FollowPositionAndRotation.h"

#include "engine/base/Mathf.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Time.h"

using UpdateType = FollowPositionAndRotation::UpdateType;

NH_REGISTER_ENUM_AS(FollowUpdateType, UpdateType, "FollowPositionAndRotation.UpdateType",
                    {"Update", UpdateType::Update}, {"LateUpdate", UpdateType::LateUpdate},
                    {"FixedUpdate", UpdateType::FixedUpdate});

NH_REGISTER(FollowPositionAndRotation, "FollowPositionAndRotation")
    .Field("target", &FollowPositionAndRotation::target)
    .Field("Position", &FollowPositionAndRotation::Position)
    .Field("Rotation", &FollowPositionAndRotation::Rotation)
    .Field("offset", &FollowPositionAndRotation::offset)
    .Field("Smoothing", &FollowPositionAndRotation::Smoothing)
    .Field("UpdateMine", &FollowPositionAndRotation::UpdateMine);

nh::Vector3 FollowPosition(nh::Vector3 current, nh::Vector3 goal, float smoothing, float dt) {
    // Zero or less means no smoothing. Without this case a smoothing of 0 would give a fraction of
    // 0 and the object would never move.
    if (smoothing <= 0.0f) return goal;
    // With smoothing 5 and a step of 0.02 s the fraction is 0.1, so from 0 towards 10 it reaches
    // 1, then 1.9. The clamp keeps a long step from overshooting: 5 x 0.5 s is 2.5, cut to 1,
    // which lands on the goal.
    return current + (goal - current) * nh::Mathf::Clamp01(smoothing * dt);
}

nh::Quaternion FollowRotation(nh::Quaternion current, nh::Quaternion goal, float smoothing, float dt) {
    if (smoothing <= 0.0f) return goal;
    return nh::Quaternion::Lerp(current, goal, smoothing * dt);
}

void FollowPositionAndRotation::Follow(float dt) {
    const nh::Transform* goal = target.Get();
    // With no target the object stays where it is.
    if (!goal) return;
    nh::Transform& own = transform();
    // The offset is added in world axes and does not turn with the target: (0, 1, 0) stays
    // straight above it however it is rotated.
    if (Position) own.SetPosition(FollowPosition(own.position(), goal->position() + offset, Smoothing, dt));
    if (Rotation) own.SetRotation(FollowRotation(own.rotation(), goal->rotation(), Smoothing, dt));
}

void FollowPositionAndRotation::Update() {
    if (UpdateMine == UpdateType::Update) Follow(nh::Time::deltaTime());
}

void FollowPositionAndRotation::LateUpdate() {
    if (UpdateMine == UpdateType::LateUpdate) Follow(nh::Time::deltaTime());
}

void FollowPositionAndRotation::FixedUpdate() {
    // Uses the fixed step's own length, so the smoothing fraction matches the time this callback
    // covers.
    if (UpdateMine == UpdateType::FixedUpdate) Follow(nh::Time::fixedDeltaTime());
}
