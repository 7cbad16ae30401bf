#pragma once

#include "engine/base/Color.h"
#include "engine/object/Component.h"

namespace nh {

// A scene's own ambient light, for scenes that set the mood in data (a house at night). It takes over
// the render system's ambient while enabled and gives back the one it found when disabled, so the
// next scene does not inherit it.
class SceneLighting : public Component {
public:
    Color ambientLight{0.2f, 0.2f, 0.2f, 1.0f};

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Color previous_;
};

} // namespace nh
