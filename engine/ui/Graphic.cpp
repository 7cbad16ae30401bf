/*
 * Turns UI images and texts into coloured quads for the overlay draw list. Each Populate takes its
 * element's screen rectangle, works out corners, texture coordinates and colour, and hands them to
 * UiMeshBuilder::AddQuad, which joins consecutive quads of the same image and clip into one batch.
 * Text first resolves its font and size and lays the string out, then fetches the glyphs from the
 * shared atlas. Fitted sizes and layouts are kept beside the inputs they were made from and made
 * again when those differ.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace nh {

// Holds for the quads added from now on; those already in the list keep the clip stored in their
// batch.
void UiMeshBuilder::SetClip(bool clip, const UiRect& rect) {
    clip_ = clip;
    clipRect_ = rect;
}

void UiMeshBuilder::AddQuad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color color,
                            const std::shared_ptr<const OverlayImage>& image) {
    // Invisible, empty and inverted quads are dropped before they can open a batch. One that only
    // partly overlaps the clip is added whole, with the clip rectangle recorded in its batch.
    if (color.a <= 0 || max.x <= min.x || max.y <= min.y) return;
    if (clip_ && !clipRect_.Overlaps({min.x, min.y, max.x - min.x, max.y - min.y})) return;
    // Only the last batch may be extended. Joining an earlier one with the same image would draw
    // this quad beneath things added in between.
    OverlayBatch* batch = list_.batches.empty() ? nullptr : &list_.batches.back();
    const bool sameClip = batch && batch->clip == clip_ &&
                          (!clip_ || (batch->clipX == clipRect_.x && batch->clipY == clipRect_.y &&
                                      batch->clipWidth == clipRect_.width && batch->clipHeight == clipRect_.height));
    if (!batch || batch->image != image || !sameClip) {
        OverlayBatch b;
        b.image = image;
        b.clip = clip_;
        if (clip_) {
            b.clipX = clipRect_.x;
            b.clipY = clipRect_.y;
            b.clipWidth = clipRect_.width;
            b.clipHeight = clipRect_.height;
        }
        b.firstIndex = static_cast<uint32_t>(list_.indices.size());
        list_.batches.push_back(std::move(b));
        batch = &list_.batches.back();
    }
    // Indices count from the start of the whole vertex list, not of the batch. With 8 vertices
    // present the two triangles are 8, 9, 10 and 8, 10, 11.
    const auto base = static_cast<uint32_t>(list_.vertices.size());
    list_.vertices.push_back({{min.x, min.y}, {uvMin.x, uvMin.y}, color});
    list_.vertices.push_back({{max.x, min.y}, {uvMax.x, uvMin.y}, color});
    list_.vertices.push_back({{max.x, max.y}, {uvMax.x, uvMax.y}, color});
    list_.vertices.push_back({{min.x, max.y}, {uvMin.x, uvMax.y}, color});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) list_.indices.push_back(base + i);
    batch->indexCount += 6;
}

// Turns the vertices from firstVertex to the end, so a caller notes the vertex count before adding
// what it wants turned. A quarter turn about z gives x = (0, 1) and y = (-1, 0), which takes a
// point 10 right of the pivot to 10 above it. Depth is dropped, so a tilt out of the plane just
// narrows the shape: 60 degrees about y halves its width.
void UiMeshBuilder::Turn(size_t firstVertex, Vector2 pivot, const Quaternion& rotation) {
    const Vector3 x = rotation * Vector3{1, 0, 0};
    const Vector3 y = rotation * Vector3{0, 1, 0};
    for (size_t i = firstVertex; i < list_.vertices.size(); ++i) {
        Vector2& p = list_.vertices[i].position;
        const float dx = p.x - pivot.x, dy = p.y - pivot.y;
        p = {pivot.x + x.x * dx + y.x * dy, pivot.y + x.y * dx + y.y * dy};
    }
}

// Graphic ---------------------------------------------------------------------------------------

void Graphic::Awake() {
    UiSystem::Of(World::Current());
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

Canvas* Graphic::canvas() const { return gameObject().GetComponentInParent<Canvas>(true); }

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale) {
    // The running fade must end first, also when the new colour is set at once, or it would go on
    // overwriting tint_.
    tintTween_.Kill();
    if (duration <= 0) {
        tint_ = target;
        return;
    }
    // The start value is read from tint_, so a fade that interrupts another goes on from the
    // colour reached so far. The label's or image's own color field is left alone.
    tintTween_ = Tween::To([this] { return tint_; }, [this](Color c) { tint_ = c; }, target, duration)
                     .SetUpdate(ignoreTimeScale)
                     .SetTarget(this);
}

bool Graphic::HitTest(Vector2 screenPoint) const {
    const RectTransform* rt = rectTransform();
    return rt && rt->ContainsScreenPoint(screenPoint);
}

// Image -----------------------------------------------------------------------------------------

void Image::SetFillAmount(float amount) { fillAmount = std::clamp(amount, 0.0f, 1.0f); }

// Works in steps that each narrow the last: the sprite's part of the texture, then the box fitted
// to its aspect, then the filled share of that box. Without a usable sprite, pixels stays null and
// the rectangle is drawn in plain colour.
void Image::Populate(UiMeshBuilder& mesh) {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    UiRect r = rt->screenRect();
    Color c = drawColor();
    c.a *= mesh.alpha;
    std::shared_ptr<const OverlayImage> pixels;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    float spriteW = 0, spriteH = 0;
    if (sprite && sprite->texture && sprite->texture->width() > 0 && sprite->texture->height() > 0) {
        pixels = UiSystem::Of(World::Current()).OverlayFor(*sprite->texture);
        const float tw = static_cast<float>(sprite->texture->width()),
                    th = static_cast<float>(sprite->texture->height());
        // A width or height of 0 stands for the texture's full size. A sprite at x 64, 32 wide, in
        // a texture 256 wide gets u from 0.25 to 0.375.
        spriteW = sprite->width > 0 ? sprite->width : tw;
        spriteH = sprite->height > 0 ? sprite->height : th;
        u0 = sprite->x / tw;
        v0 = sprite->y / th;
        u1 = (sprite->x + spriteW) / tw;
        v1 = (sprite->y + spriteH) / th;
    }
    if (preserveAspect && pixels && spriteH > 0 && r.height > 0) {
        const float aspect = spriteW / spriteH;
        // The box is too wide for the sprite, so its width shrinks and the rest is split on both
        // sides: a square sprite in 200 x 100 becomes 100 x 100, moved right by 50. The other
        // branch does the same with the height.
        if (r.width / r.height > aspect) {
            const float w = r.height * aspect;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        } else {
            const float h = r.width / aspect;
            r.y += (r.height - h) * 0.5f;
            r.height = h;
        }
    }
    if (type == ImageType::Filled) {
        // Clamped here as well as in SetFillAmount, since fillAmount is a field that can be
        // written directly.
        const float amount = std::clamp(fillAmount, 0.0f, 1.0f);
        if (amount <= 0) return;
        if (fillMethod == FillMethod::Horizontal) {
            // Box and texture range shrink by the same share, so the picture is cropped and not
            // squeezed. At 0.25 a box 200 wide draws 50; with fillOrigin 1 it moves right by 150
            // and u0 becomes 0.75, keeping the right-hand quarter.
            const float w = r.width * amount, du = (u1 - u0) * amount;
            if (fillOrigin == 1) {
                r.x += r.width - w;
                u0 = u1 - du;
            } else {
                u1 = u0 + du;
            }
            r.width = w;
        } else {
            // The same along y, which grows upwards: fillOrigin 1 keeps the top part, other values
            // the bottom one.
            const float h = r.height * amount, dv = (v1 - v0) * amount;
            if (fillOrigin == 1) {
                r.y += r.height - h;
                v0 = v1 - dv;
            } else {
                v1 = v0 + dv;
            }
            r.height = h;
        }
    }
    mesh.AddQuad(r.min(), r.max(), {u0, v0}, {u1, v1}, c, pixels);
}

void RawImage::Populate(UiMeshBuilder& mesh) {
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    const UiRect r = rt->screenRect();
    Color c = drawColor();
    c.a *= mesh.alpha;
    // Without pixels a raw image draws nothing: a missing picture is not a white box.
    const auto* pixels = dynamic_cast<const Texture2D*>(texture.get());
    if (!pixels || pixels->width() <= 0 || pixels->height() <= 0) return;
    // In uvRect, x and y are the start and z and w the extent, so (0.5, 0, 0.5, 1) shows the right
    // half of the texture.
    mesh.AddQuad(r.min(), r.max(), {uvRect.x, uvRect.y}, {uvRect.x + uvRect.z, uvRect.y + uvRect.w}, c,
                 UiSystem::Of(World::Current()).OverlayFor(*pixels));
}

// Text ------------------------------------------------------------------------------------------

Font* Text::LoadedFont() {
    // Loads again when the name has changed, and also while there is no font, so a family that
    // turns up later is picked up. Callers must expect null until then.
    if (!font_ || loadedName_ != font) {
        font_ = Font::Get(font);
        loadedName_ = font;
    }
    return font_.get();
}

TextSettings Text::Settings(int size) {
    TextSettings s;
    s.font = LoadedFont();
    s.size = size;
    s.style = fontStyle;
    s.color = color;
    s.alignment = alignment;
    s.horizontalOverflow = horizontalOverflow;
    s.verticalOverflow = verticalOverflow;
    s.lineSpacing = lineSpacing;
    s.richText = supportRichText;
    // This is the size in the canvas's own units, which fitting and measuring use. Populate
    // replaces it with the size on screen.
    if (const RectTransform* rt = rectTransform()) {
        const Vector2 sz = rt->size();
        s.width = sz.x;
        s.height = sz.y;
    }
    return s;
}

// Gives the size in canvas units, before any screen scale. Without best fit, or while the font is
// missing, that is plain fontSize.
int Text::resolvedFontSize() {
    if (!resizeTextForBestFit) return fontSize;
    TextSettings s = Settings(fontSize);
    if (!s.font) return fontSize;
    // Compared field by field first, so an unchanged label copies no string.
    const bool same = fitKey_.text == text && fitKey_.width == s.width && fitKey_.height == s.height &&
                      fitKey_.minSize == resizeTextMinSize && fitKey_.maxSize == resizeTextMaxSize &&
                      fitKey_.style == static_cast<int>(fontStyle) &&
                      fitKey_.h == static_cast<int>(horizontalOverflow) &&
                      fitKey_.v == static_cast<int>(verticalOverflow) && fitKey_.spacing == lineSpacing &&
                      fitKey_.rich == supportRichText;
    if (!same) {
        fitSize_ = BestFitSize(text, s, resizeTextMinSize, resizeTextMaxSize);
        fitKey_ = FitKey{text,
                         s.width,
                         s.height,
                         resizeTextMinSize,
                         resizeTextMaxSize,
                         static_cast<int>(fontStyle),
                         static_cast<int>(horizontalOverflow),
                         static_cast<int>(verticalOverflow),
                         lineSpacing,
                         supportRichText};
    }
    return fitSize_;
}

// The returned reference is to the cache's own layout, which the next call with other inputs
// overwrites, so it must not be kept across calls.
const TextLayoutResult& Text::LayoutCache::For(const std::string& current, const TextSettings& s) {
    const TextSettings& d = settings;
    // The valid flag comes first because an unused cache holds an empty string and default
    // settings, which a real request could equal.
    const bool same = valid && text == current && d.font == s.font && d.size == s.size && d.style == s.style &&
                      d.color.Equals(s.color) && d.alignment == s.alignment &&
                      d.horizontalOverflow == s.horizontalOverflow && d.verticalOverflow == s.verticalOverflow &&
                      d.lineSpacing == s.lineSpacing && d.richText == s.richText && d.tagSizeScale == s.tagSizeScale &&
                      d.width == s.width && d.height == s.height;
    if (!same) {
        LayoutTextInto(current, s, layout);
        text = current; // assigned, so a label typed out one character at a time reuses the buffer
        settings = s;
        valid = true;
    }
    return layout;
}

// Uses layout_, while Populate uses drawn_. On a scaled canvas the two ask for different sizes,
// and one shared cache would be laid out again at each switch between them.
const TextLayoutResult& Text::Layout() { return layout_.For(text, Settings(resolvedFontSize())); }

float Text::preferredWidth() {
    TextSettings s = Settings(resolvedFontSize());
    // Wrapping is turned off so that the result is the width the text wants, not one limited by
    // its present box.
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    return LayoutText(text, s).width;
}

float Text::preferredHeight() {
    TextSettings s = Settings(resolvedFontSize());
    // Horizontal wrapping stays as set, so the height depends on the present width; a layout that
    // sizes both must settle the width first.
    s.verticalOverflow = VerticalWrapMode::Overflow;
    return LayoutText(text, s).height;
}

void Text::Populate(UiMeshBuilder& mesh) {
    Font* f = LoadedFont();
    const RectTransform* rt = rectTransform();
    if (!f || !rt || text.empty()) return;
    const UiRect r = rt->screenRect();
    // The absolute value keeps the glyph size positive on a mirrored canvas.
    const float scale = std::fabs(rt->screenScale().x);
    const int size = resolvedFontSize();
    TextSettings s = Settings(size);
    // Glyphs are drawn at the screen's pixel size so they stay sharp on a scaled canvas.
    if (std::fabs(scale - 1.0f) > 1e-4f) {
        // Size 14 at scale 1.25 is 17.5 and becomes 18; a tiny scale still gives 1. Sizes that
        // come from tags are not covered by s.size, so the scale is handed on for them.
        s.size = std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * scale)));
        s.tagSizeScale = scale;
    }
    // Glyph size and box must be in the same units, here screen pixels, or lines would wrap in
    // other places than the scale calls for.
    s.width = r.width;
    s.height = r.height;
    const TextLayoutResult& layout = drawn_.For(text, s);
    GlyphAtlas& atlas = UiSystem::Of(World::Current()).atlas();
    // The tint is applied per glyph and is not part of the settings, so a colour fade reuses the
    // layout, while a change of color makes a new one.
    const Color t = tint();
    for (const PlacedGlyph& g : layout.glyphs) {
        const AtlasGlyph& a = atlas.Get(*f, g.codepoint, g.size, g.style);
        // Nothing to draw, for a space or a glyph too big for a page. The others keep their place,
        // since g.x comes from the layout.
        if (!a.page) continue;
        Color c = g.color;
        // Glyphs without a tag colour already carry the label's alpha; multiplying those again
        // would turn 0.5 into 0.25.
        if (!g.color.Equals(color)) c.a *= color.a; // a tag colour still fades with the label
        c = c * t;
        c.a *= mesh.alpha;
        const float x0 = r.x + g.x + static_cast<float>(a.bearingX);
        // The baseline is measured down from the top of the box, while screen y grows upwards.
        // With the top at 500, baseline 20, bearingY 11 and height 12, the quad reaches from 479
        // to 491.
        const float yTop = r.yMax() - g.baseline + static_cast<float>(a.bearingY);
        mesh.AddQuad({x0, yTop - static_cast<float>(a.height)}, {x0 + static_cast<float>(a.width), yTop}, a.uvMin,
                     a.uvMax, c, a.page);
    }
}

NH_REGISTER_ENUM(ImageType, {"Simple", ImageType::Simple}, {"Filled", ImageType::Filled});
NH_REGISTER_ENUM(FillMethod, {"Horizontal", FillMethod::Horizontal}, {"Vertical", FillMethod::Vertical});
NH_REGISTER_ENUM(FontStyle, {"Normal", FontStyle::Normal}, {"Bold", FontStyle::Bold}, {"Italic", FontStyle::Italic},
                 {"BoldItalic", FontStyle::BoldItalic});
NH_REGISTER_ENUM(HorizontalWrapMode, {"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow});
NH_REGISTER_ENUM(VerticalWrapMode, {"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow});

NH_REGISTER(Graphic, "Graphic")
    .Field("color", &Graphic::color)
    .Field("raycastTarget", &Graphic::raycastTarget)
    .Op("SetAlpha", &Graphic::SetAlpha);

// The fillAmount field and the SetFillAmount operation are both offered, but only the operation
// clamps what is stored.
NH_REGISTER(Image, "Image")
    .Base<Graphic>()
    .Field("sprite", &Image::sprite)
    .Field("type", &Image::type)
    .Field("fillMethod", &Image::fillMethod)
    .Field("fillOrigin", &Image::fillOrigin)
    .Field("fillAmount", &Image::fillAmount)
    .Field("preserveAspect", &Image::preserveAspect)
    .Op("SetFillAmount", &Image::SetFillAmount);

NH_REGISTER(RawImage, "RawImage")
    .Base<Graphic>()
    .Field("texture", &RawImage::texture)
    .Field("uvRect", &RawImage::uvRect)
    .Field("material", &RawImage::material);

// These are plain members, so writing one runs no code here; the layout caches notice a new text
// or setting by comparing values when the label is next laid out or drawn.
NH_REGISTER(Text, "Text")
    .Base<Graphic>()
    .Field("text", &Text::text)
    .Field("font", &Text::font)
    .Field("fontSize", &Text::fontSize)
    .Field("fontStyle", &Text::fontStyle)
    .Field("alignment", &Text::alignment)
    .Field("horizontalOverflow", &Text::horizontalOverflow)
    .Field("verticalOverflow", &Text::verticalOverflow)
    .Field("lineSpacing", &Text::lineSpacing)
    .Field("supportRichText", &Text::supportRichText)
    .Field("resizeTextForBestFit", &Text::resizeTextForBestFit)
    .Field("resizeTextMinSize", &Text::resizeTextMinSize)
    .Field("resizeTextMaxSize", &Text::resizeTextMaxSize)
    .Op("SetText", &Text::SetText);

} // namespace nh
