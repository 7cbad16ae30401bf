/*
 * Lists the fog component's switch, colour and two distances with the type registry as named
 * fields.
 */
#include "engine/render/GlobalFog.h"

#include "engine/reflect/TypeRegistry.h"

namespace nh {

NH_REGISTER(GlobalFog, "GlobalFog")
    .Field("distanceFog", &GlobalFog::distanceFog)
    .Field("fogColor", &GlobalFog::fogColor)
    .Field("fogStart", &GlobalFog::fogStart)
    .Field("fogEnd", &GlobalFog::fogEnd);

} // namespace nh
