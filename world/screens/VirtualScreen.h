#pragma once

#include "engine/base/Vector2.h"
#include "engine/object/Ref.h"
#include "engine/ui/Raycaster.h"

namespace nh {
class Camera;
class GameObject;
class Renderer;
} // namespace nh

// Lets the pointer press a user interface drawn on an object in the house. The screen's canvas is drawn
// by `screenCamera` into a texture shown on `screenRenderer`; while the player works at the screen, a
// pointer over the screen's collider is turned into the matching point on that canvas and handed to the
// canvas's own ray caster. The screen's collider must be a mesh collider with texture coordinates, and
// the canvas's own ray caster stays disabled (it is reached only through this one).
class VirtualScreen : public nh::GraphicRaycaster {
public:
    nh::Ref<nh::GameObject> TouchExit;
    nh::Ref<nh::Camera> screenCamera;
    nh::Ref<nh::GraphicRaycaster> screenCaster;
    bool isUsing = false;
    // The picture: the texture the screen camera draws into, made at start unless the camera has one.
    nh::Ref<nh::Renderer> screenRenderer;
    nh::Vector2 textureSize{512, 512};

    void ChangeIsInUse(bool value);
    void Raycast(const nh::PointerEventData& data, std::vector<nh::RaycastResult>& results) override;

protected:
    void Awake() override;
};
