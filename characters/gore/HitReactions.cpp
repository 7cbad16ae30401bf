/*
 * Carries hits to the rig they belong to by way of a shared event. HitReactionHit settles a
 * collider, a force and a point and raises HitReactionEvent, at once or later; enabled mediators
 * hear it, and one whose cached colliders include the target hands it to its solver. Sender and
 * rig thus need no reference to each other.
 */
#include "characters/gore/HitReactions.h"

#include <algorithm>

#include "core/hub/Message.h"
#include "engine/anim/HitReaction.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"

NH_REGISTER(HitReactionHit, "HitReactionHit").Op("HitForward", &HitReactionHit::HitForward);

NH_REGISTER(HitReactionMediator, "HitReactionMediator").Field("hitReaction", &HitReactionMediator::hitReaction);

namespace {

// Force and point are fixed at the call, while the collider is looked up again when the delay
// ends: if it has been destroyed by then, nothing is raised. With a delay of zero or less the
// event is raised before this returns.
void RaiseLater(nh::Collider* collider, nh::Vector3 force, nh::Vector3 point, float delay) {
    nh::Ref<nh::Collider> target = collider;
    const auto raise = [target, force, point] {
        if (nh::Collider* c = target.Get()) Message::HumanoidEvents::HitReactionEvent.Raise(c, force, point);
    };
    if (delay <= 0)
        raise();
    else
        nh::Scheduler::CallDelayed(delay, raise);
}

} // namespace

void HitReactionHit::Hit(float force, float delay) {
    nh::RaycastHit hit;
    if (!nh::Physics::Raycast(transform().position(), transform().forward(), hit, 100)) return;
    RaiseLater(hit.collider, transform().forward() * force, hit.point, delay);
}

// The force follows this object's forward, not the line to the collider: facing +z, a force of 50
// gives (0, 0, 50). The collider's own position serves as the hit point.
void HitReactionHit::Hit(nh::Collider* collider, float force, float delay) {
    if (collider) RaiseLater(collider, transform().forward() * force, collider->transform().position(), delay);
}

// An assigned solver wins over one found on this object. Until this has filled the cache, Hit
// recognises no collider as its own.
void HitReactionMediator::Start() {
    if (!hitReaction.Get()) hitReaction = gameObject().GetComponent<nh::HitReaction>();
    nh::HitReaction* solver = hitReaction.Get();
    if (!solver) return;
    for (const auto* list : {&solver->effectorHitPoints, &solver->boneHitPoints})
        for (const nh::HitReaction::HitPoint& p : *list)
            if (auto* collider = dynamic_cast<nh::Collider*>(p.collider.Get())) cachedColliders.push_back(collider);
}

void HitReactionMediator::OnEnable() { Message::HumanoidEvents::HitReactionEvent.Add(this, &HitReactionMediator::Hit); }
void HitReactionMediator::OnDisable() {
    Message::HumanoidEvents::HitReactionEvent.Remove(this, &HitReactionMediator::Hit);
}

void HitReactionMediator::Hit(nh::Collider* collider, nh::Vector3 force, nh::Vector3 point) {
    const bool own = std::any_of(cachedColliders.begin(), cachedColliders.end(),
                                 [&](const nh::Ref<nh::Collider>& c) { return c.Get() == collider; });
    if (own)
        if (nh::HitReaction* solver = hitReaction.Get()) solver->Hit(collider, force, point);
}
