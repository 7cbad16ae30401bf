#pragma once

#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"

namespace nh {
class MeshCollider;
}

// At scene start, moves each item to a candidate drawn at random, no two items to one candidate; the
// candidates are used up. With fewer candidates than items a warning is logged and the items left over
// stay where they were authored. Nothing moves when a saved game is loading (the save puts them back).
//
// RandomPlaceItem: the item becomes a child of a point, at its origin with its rotation.
class RandomPlaceItem : public nh::Component {
public:
    std::vector<nh::Ref<nh::Transform>> items;
    std::vector<nh::Ref<nh::Transform>> placePts;

protected:
    void Start() override;
};

// RandomMeshColliderPlaceItem: the item lies `offsetY` above the centre of a mesh collider's bounds
// (a drawer bottom, a shelf), a child of it; on a drawer it sits on the drawer's own axis and travels
// with it.
class RandomMeshColliderPlaceItem : public nh::Component {
public:
    std::vector<nh::Ref<nh::Transform>> items;
    std::vector<nh::Ref<nh::MeshCollider>> placePts;
    float offsetY = 0.05f;
    bool skipPlacement = false; // kept for scene data; not read

protected:
    void Start() override;
};
