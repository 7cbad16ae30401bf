#include "engine/render/Decal.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderSystem.h"

namespace nh {

NH_REGISTER(Decal, "Decal").Field("size", &Decal::size).Field("color", &Decal::color);

void Decal::OnEnable() {
    if (!registered_) {
        registered_ = true;
        RenderSystem::Of(World::Current()).RegisterDecal(*this);
    }
}

} // namespace nh
