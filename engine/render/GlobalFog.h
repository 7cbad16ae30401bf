#pragma once

#include "engine/base/Color.h"
#include "engine/object/Component.h"

namespace nh {

// A fog effect over one camera's picture, switched on and off as a whole (a screen effect beside the
// camera): while this component is enabled with `distanceFog` set, its camera draws with this linear
// distance fog in place of the camera's own fog settings. Disabled, or with `distanceFog` clear, the
// camera's own settings hold again.
class GlobalFog : public Component {
public:
    bool distanceFog = true;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogStart = 0.0f;
    float fogEnd = 300.0f;

    // Whether it fogs the picture now.
    bool fogs() const { return distanceFog && isActiveAndEnabled(); }
};

} // namespace nh
