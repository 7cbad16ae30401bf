#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Vector2.h"
#include "engine/object/Ref.h"
#include "engine/object/World.h"
#include "engine/render/OverlayDrawList.h"
#include "engine/render/Renderer.h"
#include "engine/ui/GlyphAtlas.h"

namespace nh {

class Canvas;
class GameObject;
class Graphic;
class RenderSystem;
class Texture2D;
class RenderTexture;
class TextMesh;

// The user interface of one world: the canvases, the screen they lay out on, the glyph atlas, and
// the overlay draw list rebuilt each frame in the Render phase (before the renderer's own hook) and
// handed to the render system, which draws it on top of the cameras.
class UiSystem final : public WorldService {
public:
    static UiSystem& Of(World& world) { return world.Service<UiSystem>(); }
    ~UiSystem() override;

    // The screen in pixels: the render system's (setting it here sets it there).
    void SetScreenSize(Vector2 size);
    Vector2 screenSize() const;

    // Root canvases that are enabled, in drawing order (bottom first).
    std::vector<Canvas*> CanvasesInOrder() const;
    // Every active, enabled graphic of a canvas in drawing order (parents before children).
    std::vector<Graphic*> GraphicsOf(Canvas& canvas) const;
    // Every graphic under a canvas, active or not, in drawing order: kept from one change of the
    // hierarchy to the next, so a pointer ray cast walks no tree and allocates nothing. Callers skip
    // those that are not active and enabled.
    const std::vector<Graphic*>& AllGraphicsOf(Canvas& canvas);

    // Lays out every canvas (rect transforms write their Transforms).
    void UpdateLayout();
    // Lays out and rebuilds the draw list now (the Render hook does this each frame).
    void Rebuild();
    const OverlayDrawList& drawList() const { return drawList_; }
    // This frame's list for canvases drawn into a camera's target texture (null when none is),
    // for the renderer to draw over that camera's picture.
    const OverlayDrawList* drawListFor(const RenderTexture& target) const;

    GlyphAtlas& atlas() { return atlas_; }
    // A world text mesh's glyph quads in its local plane, laid out again only when its text or
    // settings change (the render system asks each frame). Null when there is nothing to draw.
    std::shared_ptr<const OverlayDrawList> WorldTextFor(const TextMesh& mesh);
    // The overlay's copy of a texture's pixels, copied again only when the texture's version changes.
    std::shared_ptr<const OverlayImage> OverlayFor(const Texture2D& texture);

    // Canvases report themselves while enabled.
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);
    uint64_t NextSequence() { return ++sequence_; }

private:
    friend class World;
    explicit UiSystem(World& world);

    RenderSystem* render_ = nullptr;
    std::vector<Ref<Canvas>> canvases_;
    OverlayDrawList drawList_;
    std::unordered_map<const RenderTexture*, OverlayDrawList> targetLists_;
    GlyphAtlas atlas_;
    struct TextureCopy {
        const Texture2D* texture = nullptr;
        uint64_t version = 0;
        uint64_t lastFrame = 0;
        std::shared_ptr<OverlayImage> image;
    };
    std::unordered_map<uint64_t, TextureCopy> textures_;
    struct WorldText {
        Ref<TextMesh> mesh;
        std::string text, font;
        int fontSize = 0;
        float characterSize = 0;
        TextAnchor anchor = TextAnchor::UpperLeft;
        Color color;
        uint64_t lastFrame = 0;
        std::shared_ptr<const OverlayDrawList> glyphs;
    };
    std::unordered_map<const TextMesh*, WorldText> worldTexts_;
    struct CanvasGraphics {
        uint64_t hierarchyCount = 0;
        std::vector<Graphic*> graphics;
    };
    std::unordered_map<const Canvas*, CanvasGraphics> canvasGraphics_;
    std::vector<Canvas*> drawOrder_; // reused by every rebuild
    uint64_t frame_ = 0;
    uint64_t sequence_ = 0;
};

} // namespace nh
