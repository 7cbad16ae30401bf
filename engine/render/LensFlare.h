#pragma once

#include "engine/base/Color.h"
#include "engine/object/Component.h"

namespace nh {

// The glow around a bright source, drawn by its object's renderer (a halo mesh with an unlit material):
// each frame the brightness or colour changed, the renderer's own material takes `color` times
// `brightness` as its "_Color" (alpha kept). Without a renderer it only holds its values.
class LensFlare : public Component {
public:
    Color color = Color::white();
    float brightness = 1.0f;

protected:
    void Start() override { Apply(); }
    void LateUpdate() override;

private:
    void Apply();
    float appliedBrightness_ = -1.0f;
    Color appliedColor_;
};

} // namespace nh
