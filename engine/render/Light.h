#pragma once

#include <memory>

#include "engine/base/Color.h"
#include "engine/object/Component.h"

namespace nh {

enum class LightType { Spot, Directional, Point };
enum class LightShadows { None, Hard, Soft };

class Texture;

// A point, spot or directional light. Spot and directional lights shine along the object's forward axis.
// Spot and point lights cast shadows (hard, or soft with filtered edges) while the quality level has
// them, within its shadow distance and up to its number of shadowed lights a frame, the most
// important first; directional lights cast none.
class Light : public Component {
public:
    LightType type = LightType::Point; // "lightType" in scene files
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f; // full cone angle, degrees
    LightShadows shadows = LightShadows::None;
    // Pixels a side of each shadow map of this light (a point light has six); 0: the quality level's.
    int shadowResolution = 0;
    // A spot light's picture, stretched over its cone (white lets the light through, black stops it);
    // none: a plain cone with a soft edge.
    std::shared_ptr<Texture> cookie;
    int cullingMask = -1;

protected:
    void OnEnable() override;
};

} // namespace nh
