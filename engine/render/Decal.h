#pragma once

#include <memory>
#include <string_view>

#include "engine/base/Color.h"
#include "engine/base/Vector2.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"

namespace nh {

class Material;
class GameObject;
class Transform;

// A picture laid on a surface: drawn as a quad facing back along the object's forward axis, nudged
// off the surface (by SurfaceNudge plus `offsetDistance`) so it does not flicker with it; decals that
// overlap keep apart when their offsets differ.
class Decal : public Component {
public:
    static constexpr float SurfaceNudge = 0.01f;

    Vector2 size{1.0f, 1.0f};
    Color color = Color::white();
    float offsetDistance = 0; // metres beyond the nudge
    std::shared_ptr<Material> material;

protected:
    void OnEnable() override;

private:
    bool registered_ = false;
};

// Lays a new decal from the template `templateName` where a ray met a surface: at `point`, facing out
// of the surface along `normal`, and parented to `surface` (when given) so that it moves with it. A
// decal's size is its own, whatever the surface's scale. Returns the new object; null (with the
// template's error logged) when the template cannot be built.
GameObject* SpawnDecalRaycast(std::string_view templateName, Transform* surface, Vector3 point, Vector3 normal);

} // namespace nh
