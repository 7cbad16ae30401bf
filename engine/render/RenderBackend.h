#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Bounds.h"
#include "engine/base/Color.h"
#include "engine/base/Matrix4x4.h"
#include "engine/base/Vector4.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"

namespace nh {

class Material;
class Mesh;
class Texture;
struct OverlayDrawList;

// Shadow maps a frame may hold: lights given maps, and the largest map side a light may ask for.
constexpr int MaxShadowedLights = 6;
constexpr int MaxShadowResolution = 2048;

struct DrawLight {
    LightType type = LightType::Point;
    Vector3 position;
    Vector3 direction;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    bool shadows = false;     // it asks for shadows and the quality level has them
    bool softShadows = false; // filtered edges
    int shadowResolution = 0; // pixels a side of each of its maps
    std::shared_ptr<Texture> cookie;
    int cullingMask = -1;
};

// A mesh that may throw a shadow this frame: every active one that casts, seen by a camera or not,
// whose box reaches a light of RenderFrame::shadowedLights. Bit n of `lights`: that list's nth light.
struct ShadowCaster {
    std::shared_ptr<const Mesh> mesh;
    Matrix4x4 model = Matrix4x4::identity();
    Bounds bounds;
    uint32_t lights = 0;
};

enum class DrawKind { Mesh, Sprite, Text, Particles, Decal };

// One thing to draw for one camera. Points are for particles: xyz and size in w, with a colour each.
struct DrawCall {
    DrawKind kind = DrawKind::Mesh;
    // The object drawn, referred to rather than named: a name copied into every draw of every camera
    // each frame was a good part of the frame.
    Ref<GameObject> object;
    // Its name; empty once it is gone.
    const std::string& objectName() const {
        static const std::string none;
        const GameObject* go = object.Get();
        return go ? go->name() : none;
    }
    std::shared_ptr<const Mesh> mesh;
    Matrix4x4 model = Matrix4x4::identity();
    std::shared_ptr<Material> material;
    std::shared_ptr<Texture> texture;
    Vector4 uvRect{0, 0, 1, 1};
    Color color = Color::white();
    std::string text;
    std::vector<Vector4> points;
    std::vector<Color> pointColors;
    // Text: the glyph quads in the object's local plane (x right, y up, world units; z = 0), with the
    // atlas page of each batch. Null when no text provider laid the text out.
    std::shared_ptr<const OverlayDrawList> glyphs;
    bool castShadows = true;
    bool receiveShadows = true;
    int sortingOrder = 0; // blended draws go by it, lowest first (equal ones keep their order)

    // Back to a fresh draw, keeping the buffers of the strings and lists: the render system refills
    // the same draws every frame without allocating.
    void Reset() {
        kind = DrawKind::Mesh;
        object.Reset();
        mesh.reset();
        model = Matrix4x4::identity();
        material.reset();
        texture.reset();
        uvRect = {0, 0, 1, 1};
        color = Color::white();
        text.clear();
        points.clear();
        pointColors.clear();
        glyphs.reset();
        castShadows = true;
        receiveShadows = true;
        sortingOrder = 0;
    }
};

struct FilterPass {
    std::string shader;
    int pass = 0;
    std::shared_ptr<Material> material; // the filter's own; back ends that keep frames copy it
};

struct CameraView {
    std::string name;
    float depth = 0;
    Matrix4x4 view = Matrix4x4::identity();
    Matrix4x4 projection = Matrix4x4::identity();
    Vector3 position;
    int width = 0, height = 0; // pixels of the target (scaled by the render scale for the screen)
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color background;
    CameraFog fog;
    int cullingMask = -1;
    std::shared_ptr<RenderTexture> target;
    std::vector<DrawCall> draws;
    // The frame's lights that light this camera's picture (indices into RenderFrame::lights), most
    // important first and no more than the quality level allows.
    std::vector<int> lights;
    std::vector<FilterPass> filters;
    // For a camera drawing into a texture: user interface drawn over its picture, after the filters.
    const OverlayDrawList* overlay = nullptr;
};

struct RenderFrame {
    uint64_t frame = 0;
    float time = 0;
    int width = 0, height = 0; // the screen
    float renderScale = 1.0f;
    Color ambient{0.2f, 0.2f, 0.2f, 1.0f};
    std::vector<DrawLight> lights;
    float shadowDistance = 0; // 0 when the quality level casts no shadows
    // The lights given shadow maps this frame (indices into `lights`), the most important to the
    // screen's cameras first, no more than the quality level's budget.
    std::vector<int> shadowedLights;
    std::vector<ShadowCaster> shadowCasters;
    std::vector<CameraView> cameras;          // in drawing order
    const OverlayDrawList* overlay = nullptr; // drawn last, over everything
};

// Where frames go: the null back end records them; the OpenGL one draws them into a window.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void Render(const RenderFrame& frame) = 0;
    // The last drawn screen as RGBA8 rows bottom to top; false when this back end has no pixels.
    virtual bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) { return false; }
    virtual const char* Name() const = 0;
};

} // namespace nh
