/*
 * Lets a doorway block the agents' path by chance. Enabled carvers listen to a shared event: false
 * makes them inactive when one fires, and true makes them ready again once its random time is
 * over.
 */
#include "interactables/NavMeshCarve.h"

#include "core/util/Probability.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"

namespace OrsolinClone {

NH_REGISTER(NavMeshCarve, "NavMeshCarve")
    .Field("chanceOfActivate", &NavMeshCarve::chanceOfActivate)
    .Field("timer", &NavMeshCarve::timer)
    .Field("navMeshObstacle", &NavMeshCarve::navMeshObstacle)
    .Field("enemy", &NavMeshCarve::enemy);

namespace {
void RaiseToggle(bool active) { NavMeshCarve::ToggleOtherCarversEvent.Raise(active); }
} // namespace

void NavMeshCarve::Start() {
    // The killer's graph owner is not part of the scene services yet; the tagged object stands in.
    if (!enemy)
        if (nh::GameObject* killer = nh::GameObject::FindWithTag("Enemy")) enemy = &killer->transform();
    if (!navMeshObstacle) navMeshObstacle = GetComponent<nh::NavMeshObstacle>();
    active = true;
}

void NavMeshCarve::OnEnable() {
    if (listening_) return;
    listening_ = true;
    ToggleOtherCarversEvent.Add(this, &NavMeshCarve::ToggleActive);
}

void NavMeshCarve::OnDisable() {
    if (!listening_) return;
    listening_ = false;
    ToggleOtherCarversEvent.Remove(this, &NavMeshCarve::ToggleActive);
}

void NavMeshCarve::ToggleActive(const bool& value) {
    active = value;
    // Goes off for either value: false clears the field before one carver blocks, and true ends
    // that carver's own block.
    if (nh::NavMeshObstacle* obstacle = navMeshObstacle.Get()) obstacle->SetEnabled(false);
}

void NavMeshCarve::OnTriggerEnter(nh::Collider& other) {
    if (!active || !other.gameObject().CompareTag("Player")) return;
    // A killer at exactly KillerTooClose also prevents the block; with no enemy found, the
    // distance test is skipped.
    if (nh::Transform* killer = enemy.Get())
        if ((killer->position() - transform().position()).magnitude() <= KillerTooClose) return;
    if (!Probability::Calculate(chanceOfActivate)) return;
    // Must come before the obstacle is enabled, because the event reaches this carver as well and
    // switches its obstacle off.
    RaiseToggle(false);
    if (nh::NavMeshObstacle* obstacle = navMeshObstacle.Get()) obstacle->SetEnabled(true);
    // Captures nothing, so the other carvers are released even when this one has been destroyed
    // meanwhile.
    nh::Scheduler::CallDelayed(timer.RandomValue(), [] { RaiseToggle(true); });
}

} // namespace OrsolinClone
