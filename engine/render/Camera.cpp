/*
 * Registers the camera component for scene files and answers its view questions: pixel size,
 * matrices, frustum, fog, and conversions between world, viewport and screen points. The
 * projections build on each other: pixel size gives the aspect, the aspect goes into the
 * projection matrix, and projection times view drives the frustum and the rays. Viewport x and y
 * run from 0 to 1 across the picture, screen x and y are in pixels. Matrices are computed afresh
 * on each call, so changes to fields or the transform show at once.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/base/Mathf.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/CameraFilter.h"
#include "engine/render/GlobalFog.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

namespace nh {

// The clearFlags field looks these names up by enum type when used, so it does not matter which
// registration runs first.
NH_REGISTER_ENUM(CameraClearFlags, {"Skybox", CameraClearFlags::Skybox}, {"SolidColor", CameraClearFlags::SolidColor},
                 {"Depth", CameraClearFlags::Depth}, {"Nothing", CameraClearFlags::Nothing});

// Scene data refers to these strings, so changing one breaks files that use it, while a C++ member
// can be renamed freely. aspectOverride_ is not listed, so TypeRegistry::CopyFields does not carry
// it over.
NH_REGISTER(Camera, "Camera")
    .Field("fieldOfView", &Camera::fieldOfView)
    .Field("nearClipPlane", &Camera::nearClipPlane)
    .Field("farClipPlane", &Camera::farClipPlane)
    .Field("orthographic", &Camera::orthographic)
    .Field("orthographicSize", &Camera::orthographicSize)
    .Field("depth", &Camera::depth)
    .Field("cullingMask", &Camera::cullingMask)
    .Field("clearFlags", &Camera::clearFlags)
    .Field("backgroundColor", &Camera::backgroundColor)
    .Field("fogEnabled", &Camera::fogEnabled)
    .Field("fogColor", &Camera::fogColor)
    .Field("fogStart", &Camera::fogStart)
    .Field("fogEnd", &Camera::fogEnd)
    .Field("targetTexture", &Camera::targetTexture);

CameraFog Camera::fog() const {
    // A fogging GlobalFog on the same object replaces all the camera's own values, even when
    // fogEnabled is false.
    if (const GlobalFog* effect = GetComponent<GlobalFog>(); effect && effect->fogs())
        return {true, effect->fogColor, effect->fogStart, effect->fogEnd};
    return {fogEnabled, fogColor, fogStart, fogEnd};
}

void Camera::OnEnable() { RenderSystem::Of(World::Current()).RegisterCamera(*this); }

int Camera::pixelWidth() const {
    if (targetTexture) return targetTexture->width();
    return RenderSystem::Of(World::Current()).screenWidth();
}

int Camera::pixelHeight() const {
    if (targetTexture) return targetTexture->height();
    return RenderSystem::Of(World::Current()).screenHeight();
}

float Camera::aspect() const {
    if (aspectOverride_ > 0.0f) return aspectOverride_;
    const int h = pixelHeight();
    // A target of zero height gives a square aspect instead of a division by zero.
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // Unit scale keeps a scaled object from stretching the view or its depths.
    return Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one()).inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
    const float nearPlane = std::max(nearClipPlane, 1e-4f);
    // Keeps the depth range from collapsing: near 0 and far 0 become 0.0001 and 0.0011.
    const float farPlane = std::max(farClipPlane, nearPlane + 1e-3f);
    if (orthographic) {
        // orthographicSize is half the height: size 5 at aspect 2 shows 20 by 10 units.
        const float h = orthographicSize, w = h * aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, nearPlane, farPlane);
    }
    return Matrix4x4::Perspective(Mathf::Clamp(fieldOfView, 1e-3f, 179.0f), aspect(), nearPlane, farPlane);
}

FrustumPlanes Camera::frustumPlanes() const {
    // Including the view matrix puts the planes in world space, as CanSee needs for its world
    // bounds.
    return GeometryUtility::CalculateFrustumPlanes(projectionMatrix() * worldToCameraMatrix());
}

bool Camera::CanSee(const Bounds& worldBounds) const {
    return GeometryUtility::TestPlanesAABB(frustumPlanes(), worldBounds);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    const Vector4 clip = projectionMatrix() * Vector4{view.x, view.y, view.z, 1.0f};
    // Only a w near zero is replaced. A negative w stays, so callers must check the returned z
    // before using x and y.
    const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return {(clip.x / w) * 0.5f + 0.5f, (clip.y / w) * 0.5f + 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Vector3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    const Ray ray = ViewportPointToRay(viewport);
    // z is the distance along the forward axis, not along the ray.
    const Vector3 forward = transform().forward();
    const float along = Vector3::Dot(ray.direction, forward);
    const float alongNear = Vector3::Dot(ray.origin - transform().position(), forward);
    // The ray starts on the near plane, so that depth is taken off first. With z 10, near depth
    // 0.3 and along 0.8, the distance is 9.7 / 0.8 = 12.125.
    const float distance = along > 1e-6f ? (viewport.z - alongNear) / along : viewport.z;
    return ray.GetPoint(distance);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const float w = static_cast<float>(std::max(1, pixelWidth())), h = static_cast<float>(std::max(1, pixelHeight()));
    return ViewportToWorldPoint({screen.x / w, screen.y / h, screen.z});
}

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
    const Matrix4x4 inverse = (projectionMatrix() * worldToCameraMatrix()).inverse();
    // Maps 0..1 to clip space -1..1, so 0.75 becomes 0.5; viewport.z is not used.
    const float x = viewport.x * 2.0f - 1.0f, y = viewport.y * 2.0f - 1.0f;
    const Vector3 nearPoint = inverse.MultiplyPoint({x, y, -1.0f});
    const Vector3 farPoint = inverse.MultiplyPoint({x, y, 1.0f});
    return Ray(nearPoint, farPoint - nearPoint);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    // At least one pixel, so an empty target cannot divide by zero.
    const float w = static_cast<float>(std::max(1, pixelWidth())), h = static_cast<float>(std::max(1, pixelHeight()));
    return ViewportPointToRay({screen.x / w, screen.y / h, 0.0f});
}

std::vector<CameraFilter*> Camera::filters() const {
    std::vector<CameraFilter*> found;
    for (const auto& c : gameObject().components())
        if (auto* f = ComponentAs<CameraFilter>(c.get()); f && f->alive() && f->enabled()) found.push_back(f);
    return found;
}

Camera* Camera::main() { return RenderSystem::Of(World::Current()).FirstCameraTagged("MainCamera"); }

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> cameras = RenderSystem::Of(World::Current()).cameras();
    // Lower depth comes first; the stable sort keeps cameras of equal depth in the render system's
    // order.
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return cameras;
}

} // namespace nh
