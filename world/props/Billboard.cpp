/*
 * Points the object at the shared camera transform, then scales the resulting world angles by
 * freeRotation; without a camera the rotation is left alone.
 */
#include "world/props/Billboard.h"

#include "engine/base/StaticResets.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(billboard, "billboard").Field("freeRotation", &billboard::freeRotation);
// The static reference outlives its billboards, so it is cleared with the session.
NH_STATIC_RESET(billboard, Session, billboard::cam = {});

void billboard::Start() {
    if (cam.Get()) return;
    if (nh::GameObject* camera = nh::GameObject::FindWithTag("MainCamera")) cam = &camera->transform();
}

void billboard::LateUpdate() {
    nh::Transform* target = cam.Get();
    if (!target) return;
    nh::Transform& t = transform();
    t.LookAt(*target);
    const nh::Vector3 angles = t.eulerAngles();
    eangles = {angles.x * freeRotation.x, angles.y * freeRotation.y, angles.z * freeRotation.z};
    t.SetEulerAngles(eangles);
}
