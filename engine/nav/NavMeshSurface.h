#pragma once

#include <cstdint>

#include "engine/object/Component.h"

namespace nh {

// Builds the world's navigation mesh from the static colliders on `layerMask` (joined with the layers
// of the other enabled surfaces: a world has one mesh) and the modifier volumes when it starts, from the cache file
// when the inputs are unchanged. The mesh it built goes when it is disabled (with its scene, say) and comes back when
// it is enabled again.
class NavMeshSurface : public Component {
public:
    int layerMask = -1;
    bool buildOnStart = true;
    bool useCache = true;

    // Builds now (from the cache when allowed and current). False with an error log on failure.
    bool BuildNavMesh();
    // Ignores the cache and writes it afresh.
    bool Rebuild();

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool started_ = false;
    uint32_t builtVersion_ = 0;
};

} // namespace nh
