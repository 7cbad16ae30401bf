#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Matrix4x4.h"
#include "engine/base/Ray.h"
#include "engine/base/Vector2.h"
#include "engine/object/Component.h"
#include "engine/render/GeometryUtility.h"

namespace nh {

class RenderTexture;
class CameraFilter;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

// Linear distance fog of one camera.
struct CameraFog {
    bool enabled = false;
    Color color{0.5f, 0.5f, 0.5f, 1.0f};
    float start = 0.0f;
    float end = 300.0f;
};

// A view into the world. Cameras draw by ascending depth; layers outside the culling mask are not
// drawn (or counted as seen). A camera with a target texture draws into it instead of the screen.
class Camera : public Component {
public:
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f; // half the view height in world units
    float depth = 0.0f;
    int cullingMask = -1; // bit n: layer n
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
    bool fogEnabled = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogStart = 0.0f;
    float fogEnd = 300.0f;
    std::shared_ptr<RenderTexture> targetTexture;

    // Width over height; follows the target (or the screen) unless set.
    float aspect() const;
    void SetAspect(float value) { aspectOverride_ = value; }
    void ResetAspect() { aspectOverride_ = 0.0f; }
    int pixelWidth() const;
    int pixelHeight() const;
    // The fog the picture is drawn with: an enabled GlobalFog effect on this object's, else the camera's own.
    CameraFog fog() const;

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;
    FrustumPlanes frustumPlanes() const;
    bool CanSee(const Bounds& worldBounds) const;
    bool CullsLayer(int layer) const { return (cullingMask & (1 << (layer & 31))) == 0; }

    // Screen points are pixels from the bottom left, viewport points 0..1; z is the distance in
    // front of the camera along its forward axis (negative behind it).
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Ray ViewportPointToRay(Vector3 viewport) const;
    Ray ScreenPointToRay(Vector3 screen) const;
    Ray ScreenPointToRay(Vector2 screen) const { return ScreenPointToRay(Vector3{screen.x, screen.y, 0}); }

    // Filters on this object in component order, enabled ones only.
    std::vector<CameraFilter*> filters() const;

    // The first enabled camera tagged "MainCamera" (in the order cameras were first enabled); null
    // when there is none.
    static Camera* main();
    // Enabled cameras, by depth (equal depths in scene order).
    static std::vector<Camera*> allCameras();

protected:
    void OnEnable() override;

private:
    float aspectOverride_ = 0.0f;
};

} // namespace nh
