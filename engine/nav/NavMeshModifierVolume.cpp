/*
 * Registers the volume's box and area index with the type registry under their member names.
 */
#include "engine/nav/NavMeshModifierVolume.h"

#include "engine/reflect/TypeRegistry.h"

namespace nh {

NH_REGISTER(NavMeshModifierVolume, "NavMeshModifierVolume")
    .Field("center", &NavMeshModifierVolume::center)
    .Field("size", &NavMeshModifierVolume::size)
    .Field("area", &NavMeshModifierVolume::area);

} // namespace nh
