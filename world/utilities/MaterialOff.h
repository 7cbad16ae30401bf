#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Renderer;
}

// Hides a renderer when play starts: `render`, else the object's own. The object's mesh renderer also
// stops casting shadows, so a hidden stand-in leaves no shadow behind.
class MaterialOff : public nh::Component {
public:
    nh::Ref<nh::Renderer> render;

protected:
    void Start() override;
};
