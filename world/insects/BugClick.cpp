/*
 * Polls the left button, turns the cursor into a screen point, casts a ray through it from the
 * main camera and calls OnMouseDown when the hit is on this object.
 */
#include "world/insects/BugClick.h"

#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"

NH_REGISTER(BugClick, "BugClick").Field("splat", &BugClick::splat).Field("Bug", &BugClick::Bug);

void BugClick::Update() {
    nh::InputSystem& input = nh::InputSystem::Of(world());
    if (!input.GetMouseButtonDown(0)) return;
    const nh::Camera* camera = nh::Camera::main();
    if (!camera) return;
    // With the cursor locked, a view of 1920 by 1080 pixels gives the point (960, 540).
    const nh::Vector2 point = input.cursorLockMode() == nh::CursorLockMode::Locked
                                  ? nh::Vector2{camera->pixelWidth() * 0.5f, camera->pixelHeight() * 0.5f}
                                  : input.mousePosition();
    nh::RaycastHit hit;
    if (!nh::Physics::Raycast(camera->ScreenPointToRay(point), hit)) return;
    // The collider must sit on this very object; one on a child does not count.
    if (hit.collider && &hit.collider->gameObject() == &gameObject()) OnMouseDown();
}

void BugClick::OnMouseDown() {
    if (nh::GameObject* model = Bug.Get()) model->SetActive(false);
    if (nh::GameObject* remains = splat.Get()) remains->SetActive(true);
}
