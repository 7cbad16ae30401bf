#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/object/Ref.h"
#include "engine/object/World.h"
#include "engine/render/GeometryUtility.h"
#include "engine/render/RenderBackend.h"

namespace nh {

class Camera;
class Light;
class Renderer;
class ParticleSystem;
class VideoPlayer;
class Decal;
class NullRenderBackend;
class RenderTexture;
class TextMesh;
struct OverlayDrawList;

// What one quality level turns on. Nothing here rebuilds render targets, so every change applies at
// once.
struct QualityLevel {
    std::string name;
    bool shadows = true;
    float shadowDistance = 40.0f; // metres
    int pixelLightCount = 8;      // lights per camera, the most important first
};

// Draws the world's cameras once a frame (FramePhase::Render) and then works out which renderers the
// cameras see (FramePhase::Visibility), with or without a window. Starts on the null back end; the
// app installs the OpenGL one when it opens a window.
class RenderSystem final : public WorldService {
public:
    static RenderSystem& Of(World& world) { return world.Service<RenderSystem>(); }

    RenderBackend& SetBackend(std::unique_ptr<RenderBackend> backend);
    RenderBackend& backend() { return *backend_; }
    NullRenderBackend* nullBackend();

    // The screen (or window) in pixels; cameras without a target take their aspect from it.
    void SetScreenSize(int width, int height);
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }

    // Drawn on top of every camera. The UI hands over its list each frame, either once (the list must
    // outlive its use; null removes it) or through a provider asked just before drawing.
    void SetOverlay(const OverlayDrawList* overlay) { overlay_ = overlay; }
    void SetOverlayProvider(std::function<const OverlayDrawList*()> provider) {
        overlayProvider_ = std::move(provider);
    }
    // The list drawn over the picture of a camera that draws into `target` (null: none).
    void SetTargetOverlayProvider(std::function<const OverlayDrawList*(const RenderTexture& target)> provider) {
        targetOverlayProvider_ = std::move(provider);
    }

    // Lays out a world text mesh: its glyph quads in its local plane (null: nothing to draw). Asked
    // once a frame for every active text mesh, before the cameras are culled. The UI sets it.
    using WorldTextProvider = std::function<std::shared_ptr<const OverlayDrawList>(const TextMesh&)>;
    void SetWorldTextProvider(WorldTextProvider provider) { worldTextProvider_ = std::move(provider); }

    // Scale of the screen cameras' pictures (0.25..2), upscaled to the window.
    float renderScale() const { return renderScale_; }
    void SetRenderScale(float scale);
    // Quality levels by name; the level is clamped into the list. Setting a level applies its shadow
    // and light settings (and resets the shadow distance to the level's).
    const std::vector<std::string>& qualityNames() const { return qualityNames_; }
    const std::vector<QualityLevel>& qualityLevels() const { return qualityLevels_; }
    int qualityLevel() const { return qualityLevel_; }
    void SetQualityLevel(int level);
    const QualityLevel& quality() const { return qualityLevels_[static_cast<size_t>(qualityLevel_)]; }
    // Metres from the camera within which lights cast shadows; 0 when the level has none.
    float shadowDistance() const { return quality().shadows ? shadowDistance_ : 0.0f; }
    void SetShadowDistance(float metres);
    Color ambientLight{0.2f, 0.2f, 0.2f, 1.0f};

    // The frame's work, callable by hand (the hooks call these).
    void Render();
    void UpdateVisibility();
    const RenderFrame& BuildFrame();

    // Writes the last drawn screen as a PNG; false with `error` when the back end has no pixels.
    bool SaveScreenshot(const std::string& path, std::string& error);

    std::shared_ptr<RenderTexture> AcquireTemporary(int width, int height, int depthBits);
    void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
    int temporariesInUse() const;
    int temporariesPooled() const;

    // Living, active and enabled, in the order they were first enabled.
    std::vector<Camera*> cameras() const;
    std::vector<Light*> lights() const;
    // The first of cameras() with this tag, or null; asked every frame, so it gathers no list.
    Camera* FirstCameraTagged(std::string_view tag) const;

    void RegisterCamera(Camera& camera);
    void RegisterLight(Light& light);
    void RegisterRenderer(Renderer& renderer);
    void RegisterParticles(ParticleSystem& particles);
    void RegisterVideo(VideoPlayer& video);
    void RegisterDecal(Decal& decal);

private:
    friend class World;
    explicit RenderSystem(World& world);

    struct Temporary {
        std::shared_ptr<RenderTexture> texture;
        bool inUse = false;
        uint64_t lastUsedFrame = 0;
        uint64_t acquiredFrame = 0;
        bool warned = false;
    };

    // A renderer as this frame draws it: gathered once a frame, then tested against every camera.
    // Every active renderer is gathered (for visibility); the drawable ones also get a draw.
    struct FrameRenderer {
        Renderer* renderer;
        int layerBit;
        bool drawable;
    };
    // Their boxes, one array per coordinate, so a camera tests several boxes at once.
    struct FrameBounds {
        std::vector<float> cx, cy, cz, ex, ey, ez;
        std::vector<uint8_t> inView; // of the camera being collected
        void Clear();
        void Add(const Bounds& bounds);
    };

    void GatherRenderers();
    // The frame's visibility from what its cameras culled in (the frame loop's path: nothing moves
    // between the two phases), then the callbacks.
    void UpdateVisibilityFromRender();
    void ApplyVisibility(bool (*seen)(const RenderSystem&, const Renderer&));
    void CollectDraws(const Camera& camera, CameraView& view);
    void LayOutWorldText(TextMesh& text);
    void ChooseLights(CameraView& view);
    void StepTemporaries();
    template <class T>
    static void Prune(std::vector<Ref<T>>& list);

    World& world_;
    std::unique_ptr<RenderBackend> backend_;
    int width_ = 1280, height_ = 720;
    float renderScale_ = 1.0f;
    std::vector<QualityLevel> qualityLevels_{{"Very Low", false, 0.0f, 2},  {"Low", false, 0.0f, 4},
                                             {"Medium", true, 20.0f, 6},    {"High", true, 40.0f, 8},
                                             {"Very High", true, 70.0f, 8}, {"Ultra", true, 150.0f, 8}};
    std::vector<std::string> qualityNames_;
    int qualityLevel_ = 3;
    float shadowDistance_ = 40.0f;
    WorldTextProvider worldTextProvider_;
    const OverlayDrawList* overlay_ = nullptr;
    std::function<const OverlayDrawList*()> overlayProvider_;
    std::function<const OverlayDrawList*(const RenderTexture&)> targetOverlayProvider_;

    std::vector<Ref<Camera>> cameras_;
    std::vector<Ref<Light>> lights_;
    std::vector<Ref<Renderer>> renderers_;
    std::vector<Ref<ParticleSystem>> particles_;
    std::vector<Ref<VideoPlayer>> videos_;
    std::vector<Ref<Decal>> decals_;
    std::vector<Temporary> temporaries_;
    // Refilled every frame; the frame keeps its cameras' lists too, so a steady frame allocates nothing.
    RenderFrame frame_;
    std::vector<FrameRenderer> frameRenderers_;
    FrameBounds frameBounds_;
    std::vector<Camera*> orderedCameras_;
    std::vector<std::pair<float, int>> lightOrder_;
    std::vector<std::pair<FrustumPlanes, int>> visibilityViews_;
    uint64_t frameNumber_ = 0;
    bool renderedThisFrame_ = false; // set by the render hook, cleared by the visibility hook
};

} // namespace nh
