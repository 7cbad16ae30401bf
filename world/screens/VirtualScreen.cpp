/*
 * Redirects pointer rays from the player's view onto a canvas that a second camera draws into a
 * texture. Awake gives that camera its texture and puts it on the visible renderer; ChangeIsInUse
 * then decides which way Raycast works. Out of use it is an ordinary graphic ray caster; in use it
 * casts into the room, turns the struck texture coordinate into canvas pixels and asks the
 * canvas's caster for the results.
 */
#include "world/screens/VirtualScreen.h"

#include <algorithm>

#include "core/input/MobileController.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

NH_REGISTER(VirtualScreen, "VirtualScreen")
    .Base<nh::GraphicRaycaster>()
    .Field("TouchExit", &VirtualScreen::TouchExit)
    .Field("screenCamera", &VirtualScreen::screenCamera)
    .Field("screenCaster", &VirtualScreen::screenCaster)
    .Field("isUsing", &VirtualScreen::isUsing)
    .Field("screenRenderer", &VirtualScreen::screenRenderer)
    .Field("textureSize", &VirtualScreen::textureSize)
    .Op("ChangeIsInUse", &VirtualScreen::ChangeIsInUse);

void VirtualScreen::Awake() {
    nh::Camera* camera = screenCamera.Get();
    if (!camera) return;
    if (!camera->targetTexture) {
        // The size is cut to whole pixels and held to at least one, so 0.5 gives 0 and then 1: the
        // texture is not asked for with a zero or negative side.
        const int width = std::max(1, static_cast<int>(textureSize.x));
        const int height = std::max(1, static_cast<int>(textureSize.y));
        camera->targetTexture = std::make_shared<nh::RenderTexture>(width, height);
    }
    if (nh::Renderer* picture = screenRenderer.Get()) picture->material().SetMainTexture(camera->targetTexture);
}

void VirtualScreen::ChangeIsInUse(bool value) {
    isUsing = value;
    if (MobileController::IsMobile())
        if (nh::GameObject* exit = TouchExit.Get()) exit->SetActive(value);
}

void VirtualScreen::Raycast(const nh::PointerEventData& data, std::vector<nh::RaycastResult>& results) {
    if (!isUsing) {
        GraphicRaycaster::Raycast(data, results);
        return;
    }
    nh::Camera* eye = nh::Camera::main();
    nh::Camera* camera = screenCamera.Get();
    nh::GraphicRaycaster* caster = screenCaster.Get();
    // Each early return adds nothing to results, so a screen with a part missing takes no presses.
    if (!eye || !camera || !caster || !camera->targetTexture) return;
    // With the cursor locked the pointer is the view's centre, where the cross-hair is.
    nh::Vector2 point = data.position;
    if (nh::InputSystem::Of(world()).cursorLockMode() == nh::CursorLockMode::Locked)
        point = {eye->pixelWidth() * 0.5f, eye->pixelHeight() * 0.5f};
    nh::RaycastHit hit;
    if (!nh::Physics::Raycast(eye->ScreenPointToRay(point), hit) || !hit.collider) return;
    // Only a hit on the screen itself says where on its picture the pointer is: a wall in front of it, or
    // the room behind when the pointer is off the screen, would press the canvas's bottom-left corner.
    const nh::GameObject* struck = &hit.collider->gameObject();
    const nh::Renderer* picture = screenRenderer.Get();
    if (struck != &gameObject() && (!picture || struck != &picture->gameObject())) return;
    // The event is copied because the caller's is const and only the position changes. A hit at
    // (0.25, 0.5) on a 512 x 512 texture becomes the point (128, 256).
    nh::PointerEventData onScreen = data;
    onScreen.position = {hit.textureCoord.x * static_cast<float>(camera->targetTexture->width()),
                         hit.textureCoord.y * static_cast<float>(camera->targetTexture->height())};
    caster->Raycast(onScreen, results);
}
