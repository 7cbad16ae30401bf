#pragma once

#include <memory>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Quaternion.h"
#include "engine/base/Vector4.h"
#include "engine/object/Component.h"
#include "engine/render/OverlayDrawList.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"

namespace nh {

class Canvas;
class Texture;
struct Sprite;

// Adds quads to the overlay draw list, starting a new batch whenever the image or the clip changes.
class UiMeshBuilder {
public:
    explicit UiMeshBuilder(OverlayDrawList& list) : list_(list) {}

    void SetClip(bool clip, const UiRect& rect);
    bool clipping() const { return clip_; }
    const UiRect& clipRect() const { return clipRect_; }
    // A quad in screen pixels; one wholly outside the clip rectangle is left out.
    void AddQuad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, Color color,
                 const std::shared_ptr<const OverlayImage>& image);

    // Turns the vertices added since `firstVertex` about `pivot` (screen pixels) by the rotation as
    // seen face on: its x-y part, so a half turn about y mirrors the picture.
    void Turn(size_t firstVertex, Vector2 pivot, const Quaternion& rotation);
    size_t vertexCount() const { return list_.vertices.size(); }

    // Alpha of the canvas groups above the graphic being drawn.
    float alpha = 1;

private:
    OverlayDrawList& list_;
    bool clip_ = false;
    UiRect clipRect_;
};

// Anything drawn on a canvas. The colour is the authored one; transitions tint it on top (a tint
// fades with its own tween, so the authored colour is never lost).
class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }
    Canvas* canvas() const;

    // Fades the tint to `target` over `duration` seconds (unscaled time by default); 0 sets it at once.
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale = true);
    Color tint() const { return tint_; }
    // The colour drawn: authored colour times tint (before canvas-group alpha).
    Color drawColor() const { return color * tint_; }
    void SetColor(Color c) { color = c; }
    void SetAlpha(float a) { color.a = a; }

    virtual void Populate(UiMeshBuilder& mesh) = 0;
    // Whether a screen point hits this graphic (its rectangle by default).
    virtual bool HitTest(Vector2 screenPoint) const;

protected:
    void Awake() override;

private:
    Color tint_ = Color::white();
    Tween tintTween_;
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical };

// A rectangle of colour, or of a sprite's pixels, optionally filled only in part.
class Image : public Graphic {
public:
    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0; // 0: from the left or bottom, 1: from the right or top
    float fillAmount = 1;
    bool preserveAspect = false;

    void SetFillAmount(float amount);
    void Populate(UiMeshBuilder& mesh) override;
};

// A texture drawn as it is, with its own uv rectangle; the material is named for the renderer.
// Textures with pixels on the CPU are drawn; a render texture is not (the overlay has no GPU
// images), so it draws nothing.
class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;
    Vector4 uvRect{0, 0, 1, 1};
    std::string material;

    void Populate(UiMeshBuilder& mesh) override;
};

// A text label drawn with FreeType glyphs. With best fit the size is the largest between the
// minimum and maximum at which the text fits the rectangle (fontSize itself is then unused).
class Text : public Graphic {
public:
    std::string text;
    std::string font = "DejaVuSans";
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1;
    bool supportRichText = true;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    void SetText(std::string value) { text = std::move(value); }
    const std::string& GetText() const { return text; }
    // The size the text is drawn at: the best-fit size, or fontSize.
    int resolvedFontSize();
    // Width and height of the text at the resolved size, without wrapping limits on the height.
    float preferredWidth();
    float preferredHeight();
    // Lines, glyph positions and whether it fits, in canvas units at the resolved size. Laid out again
    // only when the text or a setting it depends on changed since the last call.
    const TextLayoutResult& Layout();
    // The font, or null (with the error logged once) when it cannot be found.
    Font* LoadedFont();

    void Populate(UiMeshBuilder& mesh) override;

private:
    TextSettings Settings(int size);
    // A kept layout, and the text and settings it was made from: laid out again only when either changed.
    struct LayoutCache {
        std::string text;
        TextSettings settings;
        TextLayoutResult layout;
        bool valid = false;
        const TextLayoutResult& For(const std::string& text, const TextSettings& settings);
    };

    std::shared_ptr<Font> font_;
    std::string loadedName_;
    struct FitKey {
        std::string text;
        float width = -1, height = -1;
        int minSize = 0, maxSize = 0, style = 0, h = 0, v = 0;
        float spacing = 0;
        bool rich = false;
        bool operator==(const FitKey&) const = default;
    } fitKey_;
    int fitSize_ = 0;
    LayoutCache drawn_;  // at the screen's pixel size, as drawn last
    LayoutCache layout_; // at the canvas size, as Layout gives it
};

} // namespace nh
