/*
 * Enters the obstacle in the current world's navigation system on enable and takes it out on
 * disable; the cutting itself happens there. The registrations expose its shape and carving
 * settings by name, while the carvedRef_ bookkeeping stays private to the navigation code.
 */
#include "engine/nav/NavMeshObstacle.h"

#include "engine/nav/NavigationSystem.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh {

void NavMeshObstacle::OnEnable() { NavigationSystem::Of(World::Current()).AddObstacle(*this); }
void NavMeshObstacle::OnDisable() { NavigationSystem::Of(World::Current()).RemoveObstacle(*this); }

NH_REGISTER_ENUM(NavMeshObstacleShape, {"Capsule", NavMeshObstacleShape::Capsule}, {"Box", NavMeshObstacleShape::Box});

NH_REGISTER(NavMeshObstacle, "NavMeshObstacle")
    .Field("shape", &NavMeshObstacle::shape)
    .Field("center", &NavMeshObstacle::center)
    .Field("size", &NavMeshObstacle::size)
    .Field("radius", &NavMeshObstacle::radius)
    .Field("height", &NavMeshObstacle::height)
    .Field("carving", &NavMeshObstacle::carving)
    .Field("carvingMoveThreshold", &NavMeshObstacle::carvingMoveThreshold);

} // namespace nh
