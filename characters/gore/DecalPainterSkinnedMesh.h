#pragma once

#include <memory>

#include "engine/base/Color.h"
#include "engine/object/Component.h"

namespace nh {
class GameObject;
class Texture;
} // namespace nh

// Paints a blood decal onto a character's body: projected from this object's position along its
// forward direction onto the target (or one of its parts), it lays a two-sided picture of the given
// size where it meets it, carried along as the body moves.
class DecalPainterSkinnedMesh : public nh::Component {
public:
    std::shared_ptr<nh::Texture> damageDecal;
    nh::Color decalColor = nh::Color::red();

    // The painted decal's object; null when the projection misses the target.
    nh::GameObject* Paint(nh::GameObject* target, float size = 1);
    void PaintTarget(nh::GameObject* target) { Paint(target); }
};
