/*
 * Resolves a link's two ends and hands the link to navigation or takes it back as it is enabled,
 * disabled, opened or blocked. SetActivated reaches navigation only while the component is active
 * and enabled; otherwise it just stores the flag.
 */
#include "engine/nav/OffMeshLink.h"

#include "engine/nav/NavigationSystem.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh {

Vector3 OffMeshLink::startPosition() const {
    const Transform* t = startTransform.Get();
    return (t ? *t : transform()).position();
}

Vector3 OffMeshLink::endPosition() const {
    const Transform* t = endTransform.Get();
    return (t ? *t : transform()).position();
}

void OffMeshLink::SetActivated(bool open) {
    // Repeating the current state returns here, so navigation gets no second add or remove.
    if (open == activated) return;
    activated = open;
    if (!isActiveAndEnabled()) return;
    NavigationSystem& nav = NavigationSystem::Of(world());
    if (open)
        nav.AddLink(*this);
    else
        nav.RemoveLink(*this);
}

// Runs whatever `activated` holds, so AddLink can receive a blocked link.
void OffMeshLink::OnEnable() { NavigationSystem::Of(World::Current()).AddLink(*this); }
void OffMeshLink::OnDisable() { NavigationSystem::Of(World::Current()).RemoveLink(*this); }

NH_REGISTER(OffMeshLink, "OffMeshLink")
    .Field("startTransform", &OffMeshLink::startTransform)
    .Field("endTransform", &OffMeshLink::endTransform)
    .Field("biDirectional", &OffMeshLink::biDirectional)
    .Field("area", &OffMeshLink::area)
    .Field("radius", &OffMeshLink::radius)
    .Field("activated", &OffMeshLink::activated)
    .Op("SetActivated", &OffMeshLink::SetActivated);

} // namespace nh
