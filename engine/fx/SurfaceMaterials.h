#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/object/Component.h"

namespace nh {

class Material;

// One rule: renderers on objects with this tag (or, when the tag is empty, on this layer by name)
// are drawn with the material.
struct SurfaceMaterialRule {
    std::string tag;
    std::string layer;
    std::shared_ptr<Material> material;
};

// Dresses a built level: when it starts, every mesh renderer under its object (inactive ones
// included) that has no material of its own gets the material of the first rule its object matches,
// so floors, walls and furniture authored as bare boxes read as wood, plaster or tile. A renderer
// given a material in data, or by code before this starts, keeps it. Dressings nest: the rules of
// one nearer the renderer (on a room inside the house) are tried before those further up.
class SurfaceMaterials : public Component {
public:
    std::vector<SurfaceMaterialRule> rules;

    // Applies the rules to the renderers under the object now; the number of renderers dressed.
    int Apply();

protected:
    void Start() override { Apply(); }
};

} // namespace nh
