/*
 * Implements what the renderer components share, and the world-space boxes of mesh, sprite and
 * text renderers. A renderer joins the render system on its first enable, and its bounds() is what
 * a camera's view is tested against. Materials start out shared and are copied slot by slot when a
 * caller asks for its own, with owned_ marking the slots already copied. The three bounds()
 * methods build a local box from their content and pass it through the transform's matrix; the
 * mesh version keeps its result until its inputs change.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/data/ResourceCache.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/GeometryUtility.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

namespace nh {

NH_REGISTER_ENUM(ShadowCastingMode, {"Off", ShadowCastingMode::Off}, {"On", ShadowCastingMode::On},
                 {"TwoSided", ShadowCastingMode::TwoSided}, {"ShadowsOnly", ShadowCastingMode::ShadowsOnly});
NH_REGISTER_ENUM(TextAnchor, {"UpperLeft", TextAnchor::UpperLeft}, {"UpperCenter", TextAnchor::UpperCenter},
                 {"UpperRight", TextAnchor::UpperRight}, {"MiddleLeft", TextAnchor::MiddleLeft},
                 {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
                 {"LowerLeft", TextAnchor::LowerLeft}, {"LowerCenter", TextAnchor::LowerCenter},
                 {"LowerRight", TextAnchor::LowerRight});

// The registry names the private material list; the accessors keep its ownership flags in step.
struct RendererFields {
    // RendererFields is a friend of Renderer, so the pointer to the private member can be formed
    // here and handed to the registration below.
    static constexpr auto materials = &Renderer::materials_;
};

NH_REGISTER(Renderer, "Renderer")
    .Field("materials", RendererFields::materials)
    .Field("shadowCastingMode", &Renderer::shadowCastingMode)
    .Field("receiveShadows", &Renderer::receiveShadows)
    .Field("sortingOrder", &Renderer::sortingOrder);

// Only the primitive comes from data; a mesh given through SetMesh is not a registered field.
NH_REGISTER(MeshRenderer, "MeshRenderer").Base<Renderer>().Field("primitive", &MeshRenderer::primitive);

NH_REGISTER(SpriteRenderer, "SpriteRenderer")
    .Base<Renderer>()
    .Field("sprite", &SpriteRenderer::sprite)
    .Field("color", &SpriteRenderer::color)
    .Field("flipX", &SpriteRenderer::flipX)
    .Field("flipY", &SpriteRenderer::flipY)
    .Op("SetSprite", &SpriteRenderer::SetSprite);

NH_REGISTER(TextMesh, "TextMesh")
    .Base<Renderer>()
    .Field("text", &TextMesh::text)
    .Field("color", &TextMesh::color)
    .Field("fontSize", &TextMesh::fontSize)
    .Field("characterSize", &TextMesh::characterSize)
    .Field("anchor", &TextMesh::anchor)
    .Field("font", &TextMesh::font);

namespace {

// sharedMaterial() returns a reference, so the "no material" answer must be an object that
// outlives the call.
const std::shared_ptr<Material> NoMaterial;

} // namespace

bool Renderer::IsVisibleFrom(const Camera& camera) const {
    // The tests short-circuit, so a disabled renderer or a culled layer never pays for working out
    // the bounds.
    return isActiveAndEnabled() && !camera.CullsLayer(gameObject().layer()) && camera.CanSee(bounds());
}

void Renderer::OnEnable() {
    // The flag is not cleared on disable here, so enabling again does not register the same
    // renderer twice.
    if (!registered_) {
        registered_ = true;
        RenderSystem::Of(World::Current()).RegisterRenderer(*this);
    }
}

const std::shared_ptr<Material>& Renderer::sharedMaterial() const {
    return materials_.empty() ? NoMaterial : materials_[0];
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    // Data fills materials_ directly through its registered field, which leaves owned_ at its old
    // length. The accessors that use the flags first bring the two lists to the same size, with
    // new slots counted as shared.
    owned_.resize(materials_.size(), false);
    if (materials_.empty()) {
        materials_.push_back(std::move(material));
        owned_.push_back(false);
    } else {
        materials_[0] = std::move(material);
        // The incoming material belongs to the caller as well, so the slot counts as shared and
        // the next material() call copies it.
        owned_[0] = false;
    }
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    owned_.assign(materials_.size(), false);
}

Material& Renderer::material() {
    owned_.resize(materials_.size(), false);
    // Makes slot 0 exist, holding null and marked as shared, so that the indexing below is valid
    // and the copy step fills it.
    if (materials_.empty()) SetSharedMaterial(nullptr);
    if (!owned_[0]) {
        // The copy replaces only this renderer's pointer; others holding the shared material keep
        // it unchanged. Once the flag is set, later calls return the same copy, so earlier edits
        // are not lost.
        materials_[0] = materials_[0] ? std::make_shared<Material>(*materials_[0]) : std::make_shared<Material>();
        owned_[0] = true;
    }
    return *materials_[0];
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    owned_.resize(materials_.size(), false);
    for (size_t i = 0; i < materials_.size(); ++i)
        if (!owned_[i]) {
            materials_[i] = materials_[i] ? std::make_shared<Material>(*materials_[i]) : std::make_shared<Material>();
            owned_[i] = true;
        }
    return materials_;
}

const std::shared_ptr<const Mesh>& MeshRenderer::drawnMesh() const {
    static const std::shared_ptr<const Mesh> none;
    if (mesh_) return mesh_;
    return primitive == PrimitiveType::None ? none : Mesh::Primitive(primitive);
}

Bounds MeshRenderer::bounds() const {
    const Mesh* m = drawnMesh().get();
    if (!m) return Bounds(transform().position(), Vector3::zero());
    const uint64_t pose = transform().poseVersion();
    // The pointer catches a changed `primitive`, which is a public field with no setter, and the
    // version catches a mesh edited in place. SetMesh also zeroes the stored pose version, so a
    // new mesh that lands on the old one's address is not mistaken for it.
    if (cached_.poseVersion != pose || cached_.mesh != m || cached_.meshVersion != m->version()) {
        cached_.bounds = GeometryUtility::TransformBounds(transform().localToWorldMatrix(), m->bounds());
        cached_.mesh = m;
        cached_.meshVersion = m->version();
        cached_.poseVersion = pose;
    }
    return cached_.bounds;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, float pixelsPerUnit) {
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = std::move(texture);
    sprite->pixelsPerUnit = pixelsPerUnit;
    if (sprite->texture) sprite->name = sprite->texture->name;
    return sprite;
}

// A size above zero is used as it stands, and otherwise the texture's own size stands in: width 0
// on a 64-pixel-wide texture gives 64. With no texture the stored value is returned.
float Sprite::rectWidth() const { return width > 0 || !texture ? width : static_cast<float>(texture->width()); }
float Sprite::rectHeight() const { return height > 0 || !texture ? height : static_cast<float>(texture->height()); }

void SpriteRenderer::SetSprite(std::string_view spriteName) {
    std::string error;
    if (auto found = ResourceCache<Sprite>::Shared().TryGet(spriteName, error))
        sprite = std::move(found);
    else
        Log::Warning("SpriteRenderer: ", gameObject().name(), ": no sprite \"", spriteName, "\" (", error, ")");
}

Bounds SpriteRenderer::bounds() const {
    // Also guards the divisions below against a zero pixelsPerUnit.
    if (!sprite || sprite->pixelsPerUnit <= 0) return Bounds(transform().position(), Vector3::zero());
    const float w = sprite->rectWidth() / sprite->pixelsPerUnit, h = sprite->rectHeight() / sprite->pixelsPerUnit;
    Bounds local;
    // The pivot sits at the object's origin, so the box's centre shifts the opposite way. A sprite
    // 200 pixels wide at 100 pixels a unit is 2 units wide; pivotX 0 puts its centre at x = 1,
    // covering 0 to 2, and pivotX 0.5 centres it on 0.
    local.center = {(0.5f - sprite->pivotX) * w, (0.5f - sprite->pivotY) * h, 0.0f};
    local.extents = {w * 0.5f, h * 0.5f, 0.0f};
    return GeometryUtility::TransformBounds(transform().localToWorldMatrix(), local);
}

Bounds TextMesh::bounds() const {
    if (glyphs_) return GeometryUtility::TransformBounds(transform().localToWorldMatrix(), glyphBounds_);
    // Text that is not empty has one line before any newline is met, so "a\nb" counts 2.
    size_t longest = 0, lines = text.empty() ? 0 : 1, current = 0;
    for (char c : text) {
        if (c == '\n') {
            ++lines;
            current = 0;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            // Bytes of the form 10xxxxxx continue a UTF-8 character and were skipped by the test
            // above, so a two-byte letter counts once.
            longest = std::max(longest, ++current);
        }
    }
    const float em = UnitsPerPixel() * static_cast<float>(fontSize > 0 ? fontSize : DefaultFontSize);
    const float w = static_cast<float>(longest) * em * 0.5f, h = static_cast<float>(lines) * em;
    // Relies on TextAnchor's order, three columns to a row from the upper left. LowerCenter is 7,
    // which gives column 1 and row 2.
    const int column = static_cast<int>(anchor) % 3, row = static_cast<int>(anchor) / 3;
    Bounds local;
    // The box hangs off the anchor: UpperLeft puts the centre at (w/2, -h/2), right of and below
    // the origin, while LowerRight puts it at (-w/2, h/2).
    local.center = {(0.5f - 0.5f * static_cast<float>(column)) * w, (-0.5f + 0.5f * static_cast<float>(row)) * h, 0};
    local.extents = {w * 0.5f, h * 0.5f, 0.0f};
    return GeometryUtility::TransformBounds(transform().localToWorldMatrix(), local);
}

} // namespace nh
