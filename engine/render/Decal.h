#pragma once

#include <memory>

#include "engine/base/Color.h"
#include "engine/base/Vector2.h"
#include "engine/object/Component.h"

namespace nh {

class Material;

// A picture laid on a surface: drawn as a quad facing back along the object's forward axis, nudged
// off the surface so it does not flicker with it.
class Decal : public Component {
public:
    Vector2 size{1.0f, 1.0f};
    Color color = Color::white();
    std::shared_ptr<Material> material;

protected:
    void OnEnable() override;

private:
    bool registered_ = false;
};

} // namespace nh
