/*
 * Builds the draw lists for the active root canvases and hands them to the render system through
 * provider callbacks. A hook early in the Render phase sorts the canvases, walks each hierarchy to
 * lay it out, and lets the graphics add their meshes to the screen's list or to that of a target
 * texture. World text is built when the renderer asks for it and reused while its settings stay
 * the same. Rebuild advances the frame counter by which cached texture copies and world texts age.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/object/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace nh {

namespace {

// Visits an active subtree parent first, laying it out and carrying group alpha and mask clipping
// down to each graphic.
template <class F>
void Walk(GameObject& go, float alpha, bool clip, UiRect clipRect, F& visitGraphic) {
    if (!go.activeInHierarchy()) return;
    // Alpha multiplies down the tree, so 0.5 inside 0.5 gives 0.25, unless a group ignores its
    // parents. The state is passed by value, so a change reaches this object and its children but
    // not its siblings.
    if (auto* group = go.GetComponent<CanvasGroup>(); group && group->enabled())
        alpha = group->ignoreParentGroups ? group->alpha : alpha * group->alpha;
    RectTransform* rt = go.GetComponent<RectTransform>();
    // Laid out before the graphics and children are visited, so they read rectangles that are
    // already up to date.
    if (rt) rt->ApplyLayout();
    for (const auto& c : go.components())
        if (auto* g = ComponentAs<Graphic>(c.get()); g && c->alive() && g->enabled())
            visitGraphic(*g, alpha, clip, clipRect);
    // Applied after this object's own graphics, so a mask clips its children but not itself.
    // Nested masks leave only the area they share.
    if (auto* mask = go.GetComponent<RectMask>(); mask && mask->enabled() && rt) {
        const UiRect r = rt->screenRect();
        clipRect = clip ? UiRect::Intersect(clipRect, r) : r;
        clip = true;
    }
    for (size_t i = 0; i < go.ChildCount(); ++i) Walk(go.ChildAt(i), alpha, clip, clipRect, visitGraphic);
}

} // namespace

UiSystem::UiSystem(World& world) : render_(&world.Service<RenderSystem>()) {
    world.Service<EventSystem>();
    render_->SetOverlayProvider([this] { return &drawList_; });
    // Canvases shown through a camera that draws into a texture (an in-world screen) draw with it.
    render_->SetTargetOverlayProvider([this](const RenderTexture& target) { return drawListFor(target); });
    render_->SetWorldTextProvider([this](const TextMesh& mesh) { return WorldTextFor(mesh); });
    // Early in the Render phase, so the renderer's hooks find this frame's list.
    world.AddHook(
        FramePhase::Render, [this] { Rebuild(); }, -1000);
}

// Made after the render system, so destroyed before it: the provider is taken back here.
UiSystem::~UiSystem() {
    render_->SetOverlayProvider(nullptr);
    render_->SetTargetOverlayProvider(nullptr);
    render_->SetWorldTextProvider(nullptr);
}

void UiSystem::SetScreenSize(Vector2 size) {
    // Fractions are cut off and each side is at least 1, so 1919.6 by 0 becomes 1919 by 1.
    render_->SetScreenSize(std::max(1, static_cast<int>(size.x)), std::max(1, static_cast<int>(size.y)));
}

Vector2 UiSystem::screenSize() const {
    return {static_cast<float>(std::max(1, render_->screenWidth())),
            static_cast<float>(std::max(1, render_->screenHeight()))};
}

void UiSystem::AddCanvas(Canvas& canvas) {
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
    // Adding a canvas twice leaves a single entry, so it is not drawn twice.
    for (const auto& c : canvases_)
        if (c.Get() == &canvas) return;
    canvases_.emplace_back(&canvas);
    // Graphics lists of canvases that went away are dropped here, where canvases come and go.
    std::erase_if(canvasGraphics_, [&](const auto& entry) {
        return std::none_of(canvases_.begin(), canvases_.end(),
                            [&](const Ref<Canvas>& c) { return c.Get() == entry.first; });
    });
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
    std::erase_if(canvases_, [&](const Ref<Canvas>& c) { return c.Get() == &canvas || !c; });
    // The lists are keyed by address, so this one must go with its canvas, or a later canvas at
    // the same address could find it.
    canvasGraphics_.erase(&canvas);
}

namespace {

void CollectCanvases(const std::vector<Ref<Canvas>>& canvases, std::vector<Canvas*>& out) {
    out.clear();
    for (const auto& ref : canvases)
        if (Canvas* c = ref.Get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
    // An insertion sort, stable and without the buffer std::stable_sort allocates; there are few canvases.
    auto before = [](const Canvas* a, const Canvas* b) {
        // A lower sortingOrder comes first and is drawn earlier; among equals, the canvas with the
        // lower enable sequence does.
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->enableSequence() < b->enableSequence();
    };
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && before(out[j], out[j - 1]); --j) std::swap(out[j], out[j - 1]);
}

} // namespace

std::vector<Canvas*> UiSystem::CanvasesInOrder() const {
    std::vector<Canvas*> out;
    CollectCanvases(canvases_, out);
    return out;
}

// Keeps a list per canvas until the hierarchy count moves. That count is shared by all objects, so
// a change anywhere refreshes each list at its next use. Disabled graphics are included, which
// GraphicsOf leaves out. The reference is to the cached list, so a later call may refill it.
const std::vector<Graphic*>& UiSystem::AllGraphicsOf(Canvas& canvas) {
    CanvasGraphics& entry = canvasGraphics_[&canvas];
    if (const uint64_t count = GameObject::hierarchyChangeCount(); entry.hierarchyCount != count) {
        entry.graphics.clear();
        canvas.gameObject().VisitHierarchy(true, [&](const GameObject& go) {
            for (const auto& c : go.components())
                if (auto* g = ComponentAs<Graphic>(c.get()); g && c->alive()) entry.graphics.push_back(g);
            return true;
        });
        entry.hierarchyCount = count;
    }
    return entry.graphics;
}

// Uses the same walk as drawing, so the graphics come in draw order. The walk also applies layout,
// even though this method is const.
std::vector<Graphic*> UiSystem::GraphicsOf(Canvas& canvas) const {
    std::vector<Graphic*> out;
    auto collect = [&](Graphic& g, float, bool, const UiRect&) { out.push_back(&g); };
    Walk(canvas.gameObject(), 1.0f, false, {}, collect);
    return out;
}

void UiSystem::UpdateLayout() {
    auto ignore = [](Graphic&, float, bool, const UiRect&) {};
    // drawOrder_ is a working list shared with Rebuild; its plain pointers are meant only for the
    // loop that follows.
    CollectCanvases(canvases_, drawOrder_);
    for (Canvas* c : drawOrder_) Walk(c->gameObject(), 1.0f, false, {}, ignore);
}

std::shared_ptr<const OverlayImage> UiSystem::OverlayFor(const Texture2D& texture) {
    TextureCopy& copy = textures_[texture.id()];
    copy.lastFrame = frame_;
    // The address is compared as well as the version, which catches a different texture object
    // under the same id.
    if (!copy.image || copy.texture != &texture || copy.version != texture.version()) {
        // A new image is made instead of overwriting the old one, so whoever still holds the old
        // pointer keeps unchanged pixels.
        auto image = std::make_shared<OverlayImage>();
        image->width = texture.width();
        image->height = texture.height();
        image->rgba = texture.rgba();
        // Counts on from the previous copy and not from the texture's own version, so a
        // replacement always gets a new number: after 4 comes 5.
        image->version = copy.image ? copy.image->version + 1 : 1;
        copy.image = std::move(image);
        copy.texture = &texture;
        copy.version = texture.version();
    }
    return copy.image;
}

void UiSystem::Rebuild() {
    ++frame_;
    // Copies no graphic drew for a while are dropped, so unused textures do not stay in memory.
    std::erase_if(textures_, [&](const auto& entry) { return frame_ - entry.second.lastFrame > 120; });
    // lastFrame is set when a text is asked for. One used in frame 10 is 1 behind in frame 11 and
    // kept; if not used again it is 2 behind in frame 12 and dropped.
    std::erase_if(worldTexts_,
                  [&](const auto& entry) { return !entry.second.mesh || frame_ - entry.second.lastFrame > 1; });
    drawList_.Clear();
    for (auto& [target, list] : targetLists_) list.Clear();
    CollectCanvases(canvases_, drawOrder_);
    for (Canvas* c : drawOrder_) {
        const RenderTexture* target = c->targetTexture();
        // Canvases with the same target share a list and add to it in sorted order. The builder
        // lives for one canvas only, so its list is chosen anew each time.
        UiMeshBuilder mesh(target ? targetLists_[target] : drawList_);
        auto draw = [&](Graphic& g, float alpha, bool clip, const UiRect& clipRect) {
            mesh.alpha = alpha;
            mesh.SetClip(clip, clipRect);
            // Marks where this graphic's vertices start, so the turn below leaves those of earlier
            // graphics alone.
            const size_t first = mesh.vertexCount();
            g.Populate(mesh);
            const Quaternion turn = g.transform().localRotation();
            if (turn != Quaternion::identity() && mesh.vertexCount() > first)
                if (const RectTransform* rect = g.rectTransform()) {
                    const UiRect r = rect->screenRect();
                    // Turns about the pivot in screen space: a rectangle at x 100, 200 wide, with
                    // pivot 0.5 turns about x = 200.
                    mesh.Turn(first, {r.x + r.width * rect->pivot.x, r.y + r.height * rect->pivot.y}, turn);
                }
        };
        Walk(c->gameObject(), 1.0f, false, {}, draw);
    }
    // Lists of targets nothing drew into this frame go, so a released texture is not kept as a key.
    std::erase_if(targetLists_, [](const auto& entry) { return entry.second.vertices.empty(); });
}

std::shared_ptr<const OverlayDrawList> UiSystem::WorldTextFor(const TextMesh& mesh) {
    WorldText& entry = worldTexts_[&mesh];
    entry.lastFrame = frame_;
    // The reference is compared too, so a new mesh at the address of a destroyed one does not get
    // its glyphs.
    const bool same = entry.mesh.Get() == &mesh && entry.text == mesh.text && entry.font == mesh.font &&
                      entry.fontSize == mesh.fontSize && entry.characterSize == mesh.characterSize &&
                      entry.anchor == mesh.anchor && entry.color.Equals(mesh.color);
    // The stored result may be null, so a text that gave nothing to draw is not laid out again
    // while it stays the same.
    if (same) return entry.glyphs;
    entry.mesh = Ref<TextMesh>(const_cast<TextMesh&>(mesh));
    entry.text = mesh.text;
    entry.font = mesh.font;
    entry.fontSize = mesh.fontSize;
    entry.characterSize = mesh.characterSize;
    entry.anchor = mesh.anchor;
    entry.color = mesh.color;
    entry.glyphs = nullptr;
    std::shared_ptr<Font> font = Font::Get(mesh.font);
    if (!font || mesh.text.empty() || mesh.characterSize <= 0) return nullptr;

    const int size = mesh.fontSize > 0 ? mesh.fontSize : TextMesh::DefaultFontSize;
    // Glyphs are rasterised at a larger size than they are authored at: up close in the world a
    // small size would be drawn as a blur.
    constexpr int MinRasterSize = 64;
    const int raster = std::max(size, MinRasterSize);
    // Shrinks the larger raster back to the authored size: size 16 is rasterised at 64, so each
    // raster pixel counts for a quarter.
    const float unit = mesh.UnitsPerPixel() * static_cast<float>(size) / static_cast<float>(raster);
    TextSettings s;
    s.font = font.get();
    s.size = raster;
    s.color = mesh.color;
    s.alignment = mesh.anchor;
    // Size tags must grow with the raster: in the same example the scale is 4, so a tag size of 32
    // is laid out at 128 and shrinks back to 32.
    s.tagSizeScale = static_cast<float>(raster) / static_cast<float>(size);
    // An empty box with overflow: lines are placed around the origin by the anchor.
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    const TextLayoutResult layout = LayoutText(mesh.text, s);
    auto list = std::make_shared<OverlayDrawList>();
    UiMeshBuilder builder(*list);
    for (const PlacedGlyph& g : layout.glyphs) {
        const AtlasGlyph& a = atlas_.Get(*font, g.codepoint, g.size, g.style);
        // Skipping a glyph without an atlas page does not shift the others, as layout has already
        // fixed their positions.
        if (!a.page) continue;
        const float x0 = g.x + static_cast<float>(a.bearingX);
        // Layout counts y downwards and this mesh upwards, so the baseline is negated: baseline
        // 50, bearingY 40 and height 45 give a top of -10 and a bottom of -55.
        const float yTop = -g.baseline + static_cast<float>(a.bearingY);
        builder.AddQuad({x0 * unit, (yTop - static_cast<float>(a.height)) * unit},
                        {(x0 + static_cast<float>(a.width)) * unit, yTop * unit}, a.uvMin, a.uvMax, g.color, a.page);
    }
    if (list->vertices.empty()) return nullptr;
    entry.glyphs = std::move(list);
    return entry.glyphs;
}

// Looks up without inserting, so asking about a texture no canvas drew into gives null and adds no
// entry. The pointer is good until the next Rebuild, which may clear or erase the list.
const OverlayDrawList* UiSystem::drawListFor(const RenderTexture& target) const {
    auto it = targetLists_.find(&target);
    return it == targetLists_.end() ? nullptr : &it->second;
}

} // namespace nh
