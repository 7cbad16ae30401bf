/*
 * Ties the world's single mesh to the life of surface components. Start and later enables build
 * it, and disabling clears it if this surface's build is still the current one, which
 * builtVersion_ records.
 */
#include "engine/nav/NavMeshSurface.h"

#include "engine/nav/NavigationSystem.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh {

void NavMeshSurface::Start() {
    started_ = true;
    if (buildOnStart) BuildNavMesh();
}

void NavMeshSurface::OnEnable() {
    // The first enable does nothing when Start has not run yet, so the initial build happens once,
    // in Start.
    if (started_ && buildOnStart) BuildNavMesh();
}

void NavMeshSurface::OnDisable() {
    if (!builtVersion_) return;
    NavigationSystem& nav = NavigationSystem::Of(World::Current());
    // A different version means the mesh was rebuilt or cleared since, so it is no longer this
    // surface's to remove.
    if (nav.meshVersion() == builtVersion_) nav.Clear();
    builtVersion_ = 0;
}

namespace {
// The world holds one mesh, so every enabled surface's layers go into it.
uint32_t AllSurfaceLayers(const NavMeshSurface& self) {
    // Starts from the caller's own layers, so they count even if it is disabled.
    uint32_t mask = static_cast<uint32_t>(self.layerMask);
    for (NavMeshSurface* other : FindObjectsOfType<NavMeshSurface>())
        if (other->isActiveAndEnabled()) mask |= static_cast<uint32_t>(other->layerMask);
    return mask;
}
} // namespace

bool NavMeshSurface::BuildNavMesh() {
    NavigationSystem& nav = NavigationSystem::Of(World::Current());
    const bool built = nav.BuildFromScene(AllSurfaceLayers(*this), useCache ? NavCache::Use : NavCache::Off);
    if (built) builtVersion_ = nav.meshVersion();
    return built;
}

bool NavMeshSurface::Rebuild() {
    NavigationSystem& nav = NavigationSystem::Of(World::Current());
    const bool built = nav.BuildFromScene(AllSurfaceLayers(*this), useCache ? NavCache::Refresh : NavCache::Off);
    if (built) builtVersion_ = nav.meshVersion();
    return built;
}

NH_REGISTER(NavMeshSurface, "NavMeshSurface")
    .Field("layerMask", &NavMeshSurface::layerMask)
    .Field("buildOnStart", &NavMeshSurface::buildOnStart)
    .Field("useCache", &NavMeshSurface::useCache)
    .Op("BuildNavMesh", &NavMeshSurface::BuildNavMesh)
    .Op("Rebuild", &NavMeshSurface::Rebuild);

} // namespace nh
