#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/time/RoutineHandle.h"

// Fog over a part of the maze: its sprite stays hidden until the avatar comes within `distance` in
// the plane (z does not count). Each Reset hides it again.
class TileVisibleWhenPlayerClose : public nh::Component {
public:
    float distance = 2.0f;
    nh::Ref<nh::Transform> player; // the avatar, asked for once through MessageZuv
    nh::Ref<nh::SpriteRenderer> renderer;

    // Hides the sprite and watches (at once, then every frame) for the avatar to come close. Without
    // an avatar (no controller answered) the tile stays hidden.
    void Reset();
    bool shown() const;

    // True when the two points are closer than `distance` in x and y.
    static bool Close(nh::Vector3 tile, nh::Vector3 avatar, float distance);

private:
    void FindReferences();
    bool looked_ = false;
};
