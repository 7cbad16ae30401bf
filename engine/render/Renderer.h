#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Bounds.h"
#include "engine/base/Color.h"
#include "engine/object/Component.h"
#include "engine/reflect/ResourceKind.h"
#include "engine/render/Mesh.h"

namespace nh {

class Camera;
class Material;
class Texture2D;

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

// Which of the engine's renderers a renderer is, so the render lists tell them apart without a cast.
enum class RendererKind : uint8_t { Other, Mesh, Sprite, Text };

// Something drawn with materials. The shared materials may be used by many renderers; material()
// gives this renderer its own copy the first time it is asked for, so edits touch only this one.
class Renderer : public Component {
public:
    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;
    int sortingOrder = 0;

    // The world-space box drawn in; its centre at the object when there is nothing to draw.
    virtual Bounds bounds() const = 0;
    // Seen by at least one enabled camera at the last visibility pass.
    bool isVisible() const { return visible_; }
    // Whether this one camera would see it now: the renderer active and enabled, its layer in the
    // camera's culling mask and its bounds inside the camera's frustum. Asked of the camera as it
    // stands, enabled or not, and worked out afresh rather than read from the last pass.
    bool IsVisibleFrom(const Camera& camera) const;

    const std::shared_ptr<Material>& sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // This renderer's own copy of the first material, made now if it has none (a new "Standard" one
    // when there is no material at all).
    Material& material();
    // Own copies of every material.
    const std::vector<std::shared_ptr<Material>>& materials();
    bool hasOwnMaterial() const { return !owned_.empty() && owned_[0]; }
    RendererKind kind() const { return kind_; }

protected:
    explicit Renderer(RendererKind kind = RendererKind::Other) : kind_(kind) {}
    void OnEnable() override;

private:
    friend class RenderSystem;
    friend struct RendererFields;
    RendererKind kind_;
    // Scene data names them ("materials"); a copy made by instantiating shares them until written.
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> owned_;
    bool visible_ = false;
    bool registered_ = false;
    uint64_t seenInFrame_ = 0; // the render system's frame number when a camera last culled it in
};

// Draws a mesh: one of the primitives unless a mesh is given.
class MeshRenderer : public Renderer {
public:
    PrimitiveType primitive = PrimitiveType::Box;

    MeshRenderer() : Renderer(RendererKind::Mesh) {}
    std::shared_ptr<const Mesh> mesh() const { return drawnMesh(); }
    // The mesh drawn (given or primitive; null for none), without taking a share of it.
    const std::shared_ptr<const Mesh>& drawnMesh() const;
    void SetMesh(std::shared_ptr<const Mesh> mesh) {
        mesh_ = std::move(mesh);
        cached_.poseVersion = 0;
    }
    Bounds bounds() const override;

private:
    std::shared_ptr<const Mesh> mesh_;
    // The world box, kept until the pose or the mesh changes: most renderers in a house never move,
    // and every frame's visibility pass asks for every box.
    struct CachedBounds {
        const Mesh* mesh = nullptr;
        uint64_t meshVersion = 0;
        uint64_t poseVersion = 0; // 0: none yet
        Bounds bounds;
    };
    mutable CachedBounds cached_;
};

// A rectangle of a texture, sized in world units by its pixels per unit.
struct Sprite {
    std::shared_ptr<Texture2D> texture;
    float x = 0, y = 0, width = 0, height = 0; // pixels of the texture; a zero size means all of it
    float pivotX = 0.5f, pivotY = 0.5f;        // 0..1 of the rectangle
    float pixelsPerUnit = 100.0f;
    std::string name;

    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, float pixelsPerUnit = 100.0f);
    float rectWidth() const;
    float rectHeight() const;
};
// Data names a sprite by its texture's name: the whole texture at 100 pixels a unit.
NH_RESOURCE_KIND(Sprite, "sprite");

class SpriteRenderer : public Renderer {
public:
    SpriteRenderer() : Renderer(RendererKind::Sprite) {}
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;
    Bounds bounds() const override;
    // The sprite of that name (see the "sprite" resources); an unknown name logs a warning and keeps
    // the sprite shown. Animator events call it by name to play sprite frames.
    void SetSprite(std::string_view spriteName);
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct OverlayDrawList;

// Text in the world, in the object's XY plane, the anchor at the object's origin. The render system
// asks its world text provider (the UI layer) for the glyph quads each frame; once laid out, the
// bounds are those of the quads, and until then they estimate half an em per character.
class TextMesh : public Renderer {
public:
    TextMesh() : Renderer(RendererKind::Text) {}
    std::string text;
    Color color = Color::white();
    int fontSize = 0;           // 0: the font's own size
    float characterSize = 1.0f; // world units per em at the font's size, times 0.1
    TextAnchor anchor = TextAnchor::UpperLeft;
    std::string font; // empty: the default font
    Bounds bounds() const override;
    // The quads of the last layout (null before the first or without a provider).
    const std::shared_ptr<const OverlayDrawList>& glyphs() const { return glyphs_; }

    static constexpr int DefaultFontSize = 13;
    // World units per pixel of the laid-out glyphs, whatever the font size.
    float UnitsPerPixel() const { return characterSize * 0.1f / static_cast<float>(DefaultFontSize); }

private:
    friend class RenderSystem;
    std::shared_ptr<const OverlayDrawList> glyphs_;
    Bounds glyphBounds_; // local
};

} // namespace nh
