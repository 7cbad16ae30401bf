#pragma once

#include "engine/base/Color.h"
#include "engine/object/Component.h"

namespace nh {

enum class LightType { Spot, Directional, Point };
enum class LightShadows { None, Hard, Soft };

// A point, spot or directional light. Spot and directional lights shine along the object's forward axis.
class Light : public Component {
public:
    LightType type = LightType::Point; // "lightType" in scene files
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f; // full cone angle, degrees
    LightShadows shadows = LightShadows::None;
    int cullingMask = -1;

protected:
    void OnEnable() override;
};

} // namespace nh
