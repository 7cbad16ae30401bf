/*
 * Once a frame this code turns the registered cameras, lights, renderers, particles and decals
 * into a RenderFrame and passes it to the back end. Render raises the frame number, steps
 * particles and videos, then builds the frame in a fixed order: lights, renderers with their
 * bounds, each camera's draws and lights, and last the shadows, which depend on the lights the
 * cameras chose. While collecting draws it stamps the renderers in view with the frame number, and
 * the later visibility phase compares those stamps to notify listeners. Lists and views are kept
 * and refilled from frame to frame. A small pool of temporary render textures ages by the same
 * frame number.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/Mathf.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFilter.h"
#include "engine/render/Decal.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/OverlayDrawList.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/VideoPlayer.h"
#include "engine/render/VisibilityListener.h"
#include "engine/time/Time.h"

namespace nh {

namespace {

// A temporary nobody asked for in this many frames is let go.
constexpr uint64_t TemporaryKeepFrames = 3;

// Accepts null, so the result of Ref::Get() can be passed in without a separate check.
bool ActiveAndEnabled(const Component* c) { return c && c->isActiveAndEnabled(); }

// Points a draw's shared pointer at `value`, leaving the count alone when it already does: the same
// renderer fills the same draw frame after frame, and two atomic counts per pointer per draw per
// camera add up over a house.
template <class T, class U>
void Share(std::shared_ptr<T>& field, const std::shared_ptr<U>& value) {
    if (field != value) field = value;
}
// Template deduction cannot turn a bare nullptr into a shared_ptr<U>, so clearing a field needs
// its own overload.
template <class T>
void Share(std::shared_ptr<T>& field, std::nullptr_t) {
    if (field) field.reset();
}

// A reused draw back to its defaults, except the shared pointers, which every use sets (see Share).
void Recycle(DrawCall& draw) {
    draw.kind = DrawKind::Mesh;
    draw.object.Reset();
    draw.model = Matrix4x4::identity();
    draw.uvRect = {0, 0, 1, 1};
    draw.color = Color::white();
    draw.text.clear();
    draw.points.clear();
    draw.pointColors.clear();
    draw.castShadows = true;
    draw.receiveShadows = true;
}

// A camera's planes laid out for testing thousands of boxes: the same sums as
// GeometryUtility::TestPlanesAABB in the same order (so the same answers), with no branch per plane
// (the mix of boxes on either side of each plane would mispredict) and over arrays of boxes, which
// the compiler turns into vector code.
struct CullingPlanes {
    // Plane normals and distances, one array per component; ax, ay and az hold the absolute values
    // of the normals, worked out once here and used for every box.
    float nx[6], ny[6], nz[6], d[6], ax[6], ay[6], az[6];

    explicit CullingPlanes(const FrustumPlanes& planes) {
        for (size_t i = 0; i < 6; ++i) {
            const Vector3& n = planes[i].normal;
            nx[i] = n.x, ny[i] = n.y, nz[i] = n.z, d[i] = planes[i].distance;
            ax[i] = std::abs(n.x), ay[i] = std::abs(n.y), az[i] = std::abs(n.z);
        }
    }

    // The six input arrays and `inside` must hold at least `count` entries and must not overlap,
    // as __restrict promises the compiler. Each box gets 1 or 0.
    void Test(size_t count, const float* __restrict cx, const float* __restrict cy, const float* __restrict cz,
              const float* __restrict ex, const float* __restrict ey, const float* __restrict ez,
              uint8_t* __restrict inside) const {
        for (size_t b = 0; b < count; ++b) {
            bool in = true;
            for (size_t i = 0; i < 6; ++i) {
                // How far the box extends along the plane's normal. With normal (1, 0, 0), d = 0
                // and a half-width of 1, a centre at x = -3 gives -3 + 1 = -2, wholly behind the
                // plane and so out; a centre at x = -0.5 gives 0.5 and stays in. A box is rejected
                // only if it lies entirely behind one plane, so one near a corner of the frustum
                // may pass without being in view.
                const float reach = ax[i] * ex[b] + ay[i] * ey[b] + az[i] * ez[b];
                const float distance = (nx[i] * cx[b] + ny[i] * cy[b] + nz[i] * cz[b]) + d[i];
                in &= !(distance + reach < 0.0f);
            }
            inside[b] = in;
        }
    }
};

} // namespace

// Starting with the null back end means Render has somewhere to send frames before SetBackend is
// called. The hooks capture `this`, so the system has to stay at the same address for as long as
// the world can run them.
RenderSystem::RenderSystem(World& world) : world_(world), backend_(std::make_unique<NullRenderBackend>()) {
    world.AddHook(FramePhase::Render, [this] {
        Render();
        renderedThisFrame_ = true;
    });
    world.AddHook(FramePhase::Visibility, [this] {
        // If this frame was rendered, the stamps left by CollectDraws already hold the answer.
        // Otherwise the renderers are culled here against the cameras. The flag is then cleared
        // for the next frame.
        if (renderedThisFrame_)
            UpdateVisibilityFromRender();
        else
            UpdateVisibility();
        renderedThisFrame_ = false;
    });
    for (const QualityLevel& level : qualityLevels_) qualityNames_.push_back(level.name);
    SetQualityLevel(qualityLevel_);
}

// Null puts the null back end back, so backend_ is never empty. The returned reference is good
// until the next call replaces the back end.
RenderBackend& RenderSystem::SetBackend(std::unique_ptr<RenderBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
    return *backend_;
}

// Null while another kind of back end is in use.
NullRenderBackend* RenderSystem::nullBackend() { return dynamic_cast<NullRenderBackend*>(backend_.get()); }

// Neither side goes below one pixel: a size of 0 x -5 becomes 1 x 1.
void RenderSystem::SetScreenSize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

void RenderSystem::SetRenderScale(float scale) { renderScale_ = Mathf::Clamp(scale, 0.25f, 2.0f); }

// Out-of-range levels go to the nearest valid one, which requires at least one level in the list.
// The shadow distance is taken from the new level, replacing whatever SetShadowDistance had set; a
// custom distance must be set again afterwards.
void RenderSystem::SetQualityLevel(int level) {
    qualityLevel_ = std::clamp(level, 0, static_cast<int>(qualityLevels_.size()) - 1);
    shadowDistance_ = quality().shadowDistance;
}

void RenderSystem::SetShadowDistance(float metres) { shadowDistance_ = std::max(0.0f, metres); }

// Asks the provider for the text's glyphs and measures them. No provider, no result and an empty
// result all end as null glyphs.
void RenderSystem::LayOutWorldText(TextMesh& text) {
    text.glyphs_ = worldTextProvider_ ? worldTextProvider_(text) : nullptr;
    if (!text.glyphs_ || text.glyphs_->vertices.empty()) {
        text.glyphs_ = nullptr;
        return;
    }
    // Smallest box around all vertices, flat in z. Corners at (0, 0) and (4, 1) give centre (2,
    // 0.5) and extents (2, 0.5).
    Vector2 lo = text.glyphs_->vertices.front().position, hi = lo;
    for (const OverlayVertex& v : text.glyphs_->vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y)};
    }
    text.glyphBounds_.center = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, 0.0f};
    text.glyphBounds_.extents = {(hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, 0.0f};
}

// Fills view.lights with indices into the frame's lights, so the frame's lights and the view's
// position and culling mask have to be set first. A smaller importance ranks higher: a light 12
// away with range 10 scores 2 and comes before one 8 away with range 3, which scores 5. A negative
// score means the camera is within range.
void RenderSystem::ChooseLights(CameraView& view) {
    auto importance = [&](const DrawLight& l) {
        // Directional lights light everything; the others by how close the camera is to their reach.
        return l.type == LightType::Directional ? -1e30f : (l.position - view.position).magnitude() - l.range;
    };
    lightOrder_.clear();
    for (size_t i = 0; i < frame_.lights.size(); ++i)
        if (frame_.lights[i].cullingMask & view.cullingMask)
            lightOrder_.emplace_back(importance(frame_.lights[i]), static_cast<int>(i));
    // By importance, ties in the frame's order (the pair's second half).
    std::sort(lightOrder_.begin(), lightOrder_.end());
    // A negative light count in the quality level is treated as zero.
    const size_t kept = std::min(lightOrder_.size(), static_cast<size_t>(std::max(0, quality().pixelLightCount)));
    view.lights.clear();
    for (size_t i = 0; i < kept; ++i) view.lights.push_back(lightOrder_[i].second);
}

// Drops references whose object is gone and keeps the rest in order. Disabled objects stay
// registered and are skipped where the lists are read.
template <class T>
void RenderSystem::Prune(std::vector<Ref<T>>& list) {
    std::erase_if(list, [](const Ref<T>& r) { return !r; });
}

// Registering again is harmless and keeps the camera's first place in the list, which breaks ties
// between cameras of equal depth.
void RenderSystem::RegisterCamera(Camera& camera) {
    if (std::find(cameras_.begin(), cameras_.end(), Ref<Camera>(camera)) == cameras_.end())
        cameras_.emplace_back(camera);
}
void RenderSystem::RegisterLight(Light& light) {
    if (std::find(lights_.begin(), lights_.end(), Ref<Light>(light)) == lights_.end()) lights_.emplace_back(light);
}
// Unlike cameras and lights, these four lists are not searched for duplicates: an object
// registered twice would be gathered twice, so callers must register once.
void RenderSystem::RegisterRenderer(Renderer& renderer) { renderers_.emplace_back(renderer); }
void RenderSystem::RegisterParticles(ParticleSystem& particles) { particles_.emplace_back(particles); }
void RenderSystem::RegisterVideo(VideoPlayer& video) { videos_.emplace_back(video); }
void RenderSystem::RegisterDecal(Decal& decal) { decals_.emplace_back(decal); }

// The pointers are raw and do not keep the cameras alive, so use them at once and do not store
// them.
std::vector<Camera*> RenderSystem::cameras() const {
    std::vector<Camera*> found;
    for (const Ref<Camera>& r : cameras_)
        if (Camera* c = r.Get(); ActiveAndEnabled(c)) found.push_back(c);
    return found;
}

// First in registration order; depth plays no part.
Camera* RenderSystem::FirstCameraTagged(std::string_view tag) const {
    for (const Ref<Camera>& r : cameras_)
        if (Camera* c = r.Get(); ActiveAndEnabled(c) && c->CompareTag(tag)) return c;
    return nullptr;
}

std::vector<Light*> RenderSystem::lights() const {
    std::vector<Light*> found;
    for (const Ref<Light>& r : lights_)
        if (Light* l = r.Get(); ActiveAndEnabled(l)) found.push_back(l);
    return found;
}

void RenderSystem::FrameBounds::Clear() {
    for (std::vector<float>* v : {&cx, &cy, &cz, &ex, &ey, &ez}) v->clear();
}

// The six arrays grow together, and index i here belongs to frameRenderers_[i]. GatherRenderers
// adds to both in the same step, and CollectDraws relies on the match.
void RenderSystem::FrameBounds::Add(const Bounds& bounds) {
    cx.push_back(bounds.center.x), cy.push_back(bounds.center.y), cz.push_back(bounds.center.z);
    ex.push_back(bounds.extents.x), ey.push_back(bounds.extents.y), ez.push_back(bounds.extents.z);
}

// Runs once a frame, before the cameras, so bounds and text layout are shared by all of them
// instead of being worked out for each.
void RenderSystem::GatherRenderers() {
    frameRenderers_.clear();
    frameBounds_.Clear();
    // Indices: laying out text calls out to the text provider.
    for (size_t i = 0; i < renderers_.size(); ++i) {
        Renderer* renderer = renderers_[i].Get();
        if (!ActiveAndEnabled(renderer)) continue;
        // Text is laid out first: its bounds are those of its glyphs.
        if (renderer->kind() == RendererKind::Text) LayOutWorldText(*static_cast<TextMesh*>(renderer));
        // An entry that is not drawable is still listed: it can count as seen by a camera, and a
        // mesh set to ShadowsOnly still casts its shadow.
        bool drawable = renderer->shadowCastingMode != ShadowCastingMode::ShadowsOnly;
        if (renderer->kind() == RendererKind::Mesh && !static_cast<MeshRenderer*>(renderer)->drawnMesh())
            drawable = false;
        if (renderer->kind() == RendererKind::Sprite) {
            const auto& sprite = static_cast<SpriteRenderer*>(renderer)->sprite;
            // CollectDraws divides by pixelsPerUnit, so zero has to be kept out here.
            if (!sprite || sprite->pixelsPerUnit <= 0) drawable = false;
        }
        // The layer becomes a mask bit once, here: layer 5 gives 32. Masking with 31 keeps the
        // shift within the width of an int.
        frameRenderers_.push_back({renderer, 1 << (renderer->gameObject().layer() & 31), drawable});
        frameBounds_.Add(renderer->bounds());
    }
}

// Appends this camera's draws in the order renderers, particles, decals. It needs the view's
// matrices to be set, and GatherRenderers must have run this frame.
void RenderSystem::CollectDraws(const Camera& camera, CameraView& view) {
    // Taken from projection times view, the planes are in world space, the same space as the
    // gathered bounds.
    const FrustumPlanes planes = GeometryUtility::CalculateFrustumPlanes(view.projection * view.view);
    FrameBounds& boxes = frameBounds_;
    boxes.inView.resize(frameRenderers_.size());
    CullingPlanes(planes).Test(frameRenderers_.size(), boxes.cx.data(), boxes.cy.data(), boxes.cz.data(),
                               boxes.ex.data(), boxes.ey.data(), boxes.ez.data(), boxes.inView.data());
    // The view's draws of the last frame are refilled in place (see DrawCall::Reset).
    size_t used = 0;
    // Hands out the next draw, recycled or new. Adding one may move the whole list, so the
    // reference is good only until the next call.
    auto nextDraw = [&]() -> DrawCall& {
        if (used == view.draws.size())
            view.draws.emplace_back();
        else
            Recycle(view.draws[used]);
        return view.draws[used++];
    };
    for (size_t i = 0; i < frameRenderers_.size(); ++i) {
        const FrameRenderer& entry = frameRenderers_[i];
        if (!(camera.cullingMask & entry.layerBit) || !boxes.inView[i]) continue;
        Renderer* renderer = entry.renderer;
        // Stamped before the drawable test, so a renderer that casts only shadows or has no mesh
        // still counts as visible when its box is in view. One camera seeing it is enough.
        renderer->seenInFrame_ = frameNumber_;
        if (!entry.drawable) continue;
        DrawCall& draw = nextDraw();
        draw.object = &renderer->gameObject();
        draw.model = renderer->transform().localToWorldMatrix();
        Share(draw.material, renderer->sharedMaterial());
        draw.castShadows = renderer->shadowCastingMode != ShadowCastingMode::Off;
        draw.receiveShadows = renderer->receiveShadows;
        draw.sortingOrder = renderer->sortingOrder;
        // Recycle leaves the shared pointers alone, so each path has to set or clear mesh,
        // material, texture and glyphs; one left out would still show what this slot drew last
        // frame.
        Share(draw.texture, nullptr);
        Share(draw.glyphs, nullptr);
        switch (renderer->kind()) {
        case RendererKind::Mesh:
            draw.kind = DrawKind::Mesh;
            Share(draw.mesh, static_cast<MeshRenderer*>(renderer)->drawnMesh());
            draw.color = draw.material ? draw.material->color() : Color::white();
            break;
        case RendererKind::Sprite: {
            auto* sprite = static_cast<SpriteRenderer*>(renderer);
            const Sprite& s = *sprite->sprite;
            draw.kind = DrawKind::Sprite;
            Share(draw.mesh, Mesh::Primitive(PrimitiveType::Quad));
            Share(draw.texture, s.texture);
            draw.color = sprite->color;
            // The quad is scaled to the sprite's size in units and shifted so that the pivot lands
            // on the object's origin. A 64 x 32 cell at 32 pixels a unit is 2 x 1; with pivotX 0
            // it moves (0.5 - 0) * 2 = 1 to the right, with 0.5 not at all. Flipping negates the
            // scale but not the shift, so the picture is mirrored within the same rectangle.
            const float w = s.rectWidth() / s.pixelsPerUnit, h = s.rectHeight() / s.pixelsPerUnit;
            const Matrix4x4 local =
                Matrix4x4::TRS({(0.5f - s.pivotX) * w, (0.5f - s.pivotY) * h, 0}, Quaternion::identity(),
                               {sprite->flipX ? -w : w, sprite->flipY ? -h : h, 1});
            draw.model = draw.model * local;
            // Without a texture of real size the division is skipped and uvRect keeps its default,
            // the whole picture. Otherwise pixels become fractions: a 64-wide cell at x = 64 in a
            // 256-wide texture gives 0.25 for both offset and width.
            if (s.texture && s.texture->width() > 0 && s.texture->height() > 0) {
                const float tw = static_cast<float>(s.texture->width()), th = static_cast<float>(s.texture->height());
                draw.uvRect = {s.x / tw, s.y / th, s.rectWidth() / tw, s.rectHeight() / th};
            }
            break;
        }
        case RendererKind::Text: {
            auto* text = static_cast<TextMesh*>(renderer);
            draw.kind = DrawKind::Text;
            draw.text = text->text;
            draw.color = text->color;
            Share(draw.mesh, nullptr);
            // Laid out earlier in the frame by GatherRenderers; null if the provider gave nothing
            // to draw.
            Share(draw.glyphs, text->glyphs_);
            break;
        }
        case RendererKind::Other: Share(draw.mesh, nullptr); break;
        }
    }
    for (const Ref<ParticleSystem>& r : particles_) {
        ParticleSystem* ps = r.Get();
        // Particle systems are filtered by layer but not tested against the frustum.
        if (!ActiveAndEnabled(ps) || ps->particles().empty() || camera.CullsLayer(ps->gameObject().layer())) continue;
        DrawCall& draw = nextDraw();
        draw.kind = DrawKind::Particles;
        draw.object = &ps->gameObject();
        Share(draw.mesh, nullptr);
        Share(draw.material, ps->material);
        Share(draw.texture, nullptr);
        Share(draw.glyphs, nullptr);
        for (const auto& p : ps->particles()) {
            // Particle positions are already in world space, so the model matrix stays at
            // identity.
            draw.points.push_back({p.position.x, p.position.y, p.position.z, p.size});
            Color c = p.color;
            // Alpha falls in a straight line over a particle's life: at age 1.5 of 2 a quarter of
            // it is left.
            c.a *= 1.0f - p.age / p.lifetime;
            draw.pointColors.push_back(c);
        }
    }
    for (const Ref<Decal>& r : decals_) {
        Decal* decal = r.Get();
        if (!ActiveAndEnabled(decal) || camera.CullsLayer(decal->gameObject().layer())) continue;
        const Transform& t = decal->transform();
        const std::shared_ptr<const Mesh>& quad = Mesh::Primitive(PrimitiveType::Quad);
        // The quad is pulled back against its forward axis by the nudge plus the decal's own
        // offset, then scaled to its size.
        const Matrix4x4 model =
            Matrix4x4::TRS(t.position() - t.forward() * (Decal::SurfaceNudge + decal->offsetDistance), t.rotation(),
                           {decal->size.x, decal->size.y, 1.0f});
        // Decals are not in the gathered bounds, so each is tested singly with the box of the
        // matrix it will be drawn with.
        if (!GeometryUtility::TestPlanesAABB(planes, GeometryUtility::TransformBounds(model, quad->bounds()))) continue;
        DrawCall& draw = nextDraw();
        draw.kind = DrawKind::Decal;
        draw.object = &decal->gameObject();
        Share(draw.mesh, quad);
        Share(draw.material, decal->material);
        if (decal->material)
            Share(draw.texture, decal->material->mainTexture());
        else
            Share(draw.texture, nullptr);
        Share(draw.glyphs, nullptr);
        draw.color = decal->color * (decal->material ? decal->material->color() : Color::white());
        draw.model = model;
    }
    // Cuts off draws left over from a frame that had more. `used` never exceeds the size, so the
    // DrawCall given here is not copied into the list.
    view.draws.resize(used, DrawCall{});
}

// Refills the one frame object and returns a reference to it, so the contents last until the next
// call. A back end that wants to keep a frame has to copy it.
const RenderFrame& RenderSystem::BuildFrame() {
    RenderFrame& f = frame_;
    f.frame = frameNumber_;
    f.time = Time::time();
    f.width = width_;
    f.height = height_;
    f.renderScale = renderScale_;
    f.ambient = ambientLight;
    f.shadowDistance = shadowDistance();
    f.lights.clear();
    for (const Ref<Light>& r : lights_) {
        Light* light = r.Get();
        if (!ActiveAndEnabled(light)) continue;
        const Transform& t = light->transform();
        // Inactive lights are skipped, so an index into f.lights is not an index into lights_.
        DrawLight& drawn = f.lights.emplace_back();
        drawn.type = light->type;
        drawn.position = t.position();
        drawn.direction = t.forward();
        drawn.color = light->color;
        drawn.intensity = light->intensity;
        drawn.range = light->range;
        drawn.spotAngle = light->spotAngle;
        drawn.shadows = quality().shadows && light->shadows != LightShadows::None;
        drawn.softShadows = light->shadows == LightShadows::Soft;
        // The light's own resolution counts if it is positive, otherwise the quality level's. The
        // result is then held between 16 and MaxShadowResolution: a request for 4096 becomes 2048.
        drawn.shadowResolution =
            std::clamp(light->shadowResolution > 0 ? light->shadowResolution : quality().shadowResolution, 16,
                       MaxShadowResolution);
        drawn.cookie = light->type == LightType::Spot ? light->cookie : nullptr;
        drawn.cullingMask = light->cullingMask;
    }
    GatherRenderers();
    orderedCameras_.clear();
    for (const Ref<Camera>& r : cameras_)
        if (Camera* camera = r.Get(); ActiveAndEnabled(camera)) orderedCameras_.push_back(camera);
    // Cameras drawing into textures go first, so the screen cameras can show what they drew; then by
    // depth, ties in the order they were first enabled (an insertion sort: there are few cameras, and
    // it allocates nothing).
    auto drawsBefore = [](const Camera* a, const Camera* b) {
        const bool at = a->targetTexture != nullptr, bt = b->targetTexture != nullptr;
        if (at != bt) return at;
        return a->depth < b->depth;
    };
    // Swapping only on a strict "draws before" leaves equal cameras in registration order.
    for (size_t i = 1; i < orderedCameras_.size(); ++i)
        for (size_t j = i; j > 0 && drawsBefore(orderedCameras_[j], orderedCameras_[j - 1]); --j)
            std::swap(orderedCameras_[j], orderedCameras_[j - 1]);
    // The views of the last frame are refilled in place, keeping their lists' buffers.
    f.cameras.resize(orderedCameras_.size());
    for (size_t c = 0; c < orderedCameras_.size(); ++c) {
        Camera* camera = orderedCameras_[c];
        CameraView& view = f.cameras[c];
        view.name = camera->name();
        view.depth = camera->depth;
        view.view = camera->worldToCameraMatrix();
        view.projection = camera->projectionMatrix();
        view.position = camera->transform().position();
        view.width = camera->pixelWidth();
        view.height = camera->pixelHeight();
        // Render scale applies to the screen only; a camera with a target texture keeps its size.
        // 1920 at 0.5 gives 960, fractions are dropped, and one pixel is the least.
        if (!camera->targetTexture) {
            view.width = std::max(1, static_cast<int>(static_cast<float>(view.width) * renderScale_));
            view.height = std::max(1, static_cast<int>(static_cast<float>(view.height) * renderScale_));
        }
        view.clearFlags = camera->clearFlags;
        view.background = camera->backgroundColor;
        view.fog = camera->fog();
        view.cullingMask = camera->cullingMask;
        view.target = camera->targetTexture;
        view.overlay = view.target && targetOverlayProvider_ ? targetOverlayProvider_(*view.target) : nullptr;
        // Both calls read the view as set above: draws need the matrices, lights the position and
        // culling mask.
        CollectDraws(*camera, view);
        ChooseLights(view);
        // The camera's filters in component order (as Camera::filters gives them, without its list).
        size_t passes = 0;
        for (const auto& component : camera->gameObject().components()) {
            auto* filter = ComponentAs<CameraFilter>(component.get());
            if (!filter || !filter->alive() || !filter->enabled()) continue;
            // Comes before passesThrough is asked, so the filter knows the picture's size when it
            // answers.
            filter->PrepareForPass(view.width, view.height);
            if (filter->passesThrough()) continue;
            if (passes == view.filters.size()) view.filters.emplace_back();
            FilterPass& pass = view.filters[passes++];
            pass.shader = filter->shaderName();
            pass.pass = filter->pass;
            // A shared_ptr that owns nothing and only points at the filter's material, which
            // avoids touching a reference count. It does not keep the material alive, so it must
            // not be used once the filter is gone.
            pass.material = std::shared_ptr<Material>(std::shared_ptr<Material>{}, &filter->filterMaterial());
        }
        view.filters.resize(passes);
    }
    // Has to follow the camera loop, because it reads the lights each view chose; the casters in
    // turn need the lights chosen here.
    ChooseShadowedLights();
    CollectShadowCasters();
    // A provider, when set, takes the place of the fixed overlay.
    f.overlay = overlayProvider_ ? overlayProvider_() : overlay_;
    return f;
}

void RenderSystem::ChooseShadowedLights() {
    RenderFrame& f = frame_;
    f.shadowedLights.clear();
    // Zero when the quality level has shadows off, and never above MaxShadowedLights whatever the
    // level asks for.
    const int budget = std::min(quality().shadows ? quality().shadowedLights : 0, MaxShadowedLights);
    // The screen's cameras in drawing order, each one's lights most important first: the lights that
    // matter to the picture the player sees. Cameras drawing into textures get no shadows.
    for (const CameraView& view : f.cameras) {
        if (view.target) continue;
        for (int index : view.lights) {
            if (static_cast<int>(f.shadowedLights.size()) >= budget) return;
            const DrawLight& light = f.lights[static_cast<size_t>(index)];
            if (!light.shadows || light.type == LightType::Directional || light.range <= 0) continue;
            // Measured to the edge of the light's range, not its centre: a light 30 away with
            // range 10 counts as 20.
            if ((light.position - view.position).magnitude() - light.range > f.shadowDistance) continue;
            // A light that matters to several cameras is listed once and uses up one place in the
            // budget.
            if (std::find(f.shadowedLights.begin(), f.shadowedLights.end(), index) == f.shadowedLights.end())
                f.shadowedLights.push_back(index);
        }
    }
}

// Works from all gathered renderers and not from the cameras' draws, so an object outside the
// picture can still throw a shadow into it. Only meshes cast.
void RenderSystem::CollectShadowCasters() {
    RenderFrame& f = frame_;
    size_t used = 0;
    if (!f.shadowedLights.empty())
        for (const FrameRenderer& entry : frameRenderers_) {
            Renderer* renderer = entry.renderer;
            if (renderer->kind() != RendererKind::Mesh || renderer->shadowCastingMode == ShadowCastingMode::Off)
                continue;
            const std::shared_ptr<const Mesh>& mesh = static_cast<MeshRenderer*>(renderer)->drawnMesh();
            if (!mesh) continue;
            const Bounds bounds = renderer->bounds();
            uint32_t reached = 0;
            for (size_t i = 0; i < f.shadowedLights.size(); ++i) {
                const DrawLight& light = f.lights[static_cast<size_t>(f.shadowedLights[i])];
                if (!(light.cullingMask & entry.layerBit)) continue;
                // The box's nearest point to the light, inside the light's reach.
                const Vector3 lo = bounds.center - bounds.extents, hi = bounds.center + bounds.extents;
                // Clamping the light's position to the box gives the box's closest point. With the
                // box from 2 to 4 in x and the light at 0 it is 2; a light inside the box gets its
                // own position, at distance 0. Extents must not be negative, as clamp needs lo <=
                // hi.
                const Vector3 nearest{std::clamp(light.position.x, lo.x, hi.x),
                                      std::clamp(light.position.y, lo.y, hi.y),
                                      std::clamp(light.position.z, lo.z, hi.z)};
                // Squares are compared to save a root, and a box just touching the range counts.
                // Bit i is the place in shadowedLights, not the index in f.lights.
                if ((nearest - light.position).sqrMagnitude() <= light.range * light.range) reached |= 1u << i;
            }
            if (!reached) continue;
            if (used == f.shadowCasters.size()) f.shadowCasters.emplace_back();
            ShadowCaster& caster = f.shadowCasters[used++];
            caster.mesh = mesh;
            caster.model = renderer->transform().localToWorldMatrix();
            caster.bounds = bounds;
            caster.lights = reached;
        }
    // Drops casters left from a frame that had more, and all of them when no light has shadows.
    f.shadowCasters.resize(used);
}

void RenderSystem::Render() {
    // Raised first, because the temporaries' ages and the visibility stamps of this frame are
    // measured against the new number.
    ++frameNumber_;
    StepTemporaries();
    Prune(renderers_);
    Prune(particles_);
    Prune(videos_);
    Prune(decals_);
    Prune(cameras_);
    Prune(lights_);
    const float dt = Time::deltaTime();
    // Looped by index, with the size read again each time, so a step that registers another object
    // does not invalidate the loop. Particles and videos move before BuildFrame, so the frame
    // shows their new state.
    for (size_t i = 0; i < particles_.size(); ++i)
        if (ParticleSystem* ps = particles_[i].Get(); ActiveAndEnabled(ps)) ps->Simulate(dt);
    for (size_t i = 0; i < videos_.size(); ++i)
        if (VideoPlayer* v = videos_[i].Get(); ActiveAndEnabled(v)) v->Advance(dt);
    backend_->Render(BuildFrame());
}

// Collects the planes and mask of each active camera once, then tests every renderer against them
// until one camera sees it. The frame stamps are neither read nor changed.
void RenderSystem::UpdateVisibility() {
    std::vector<std::pair<FrustumPlanes, int>>& views = visibilityViews_;
    views.clear();
    for (const Ref<Camera>& r : cameras_)
        if (Camera* camera = r.Get(); ActiveAndEnabled(camera))
            views.emplace_back(camera->frustumPlanes(), camera->cullingMask);
    // Culled here and now, camera by camera, for callers between frames.
    ApplyVisibility([](const RenderSystem& self, const Renderer& renderer) {
        if (!renderer.isActiveAndEnabled()) return false;
        const int bit = 1 << (renderer.gameObject().layer() & 31);
        const Bounds bounds = renderer.bounds();
        for (const auto& [planes, mask] : self.visibilityViews_)
            if ((mask & bit) && GeometryUtility::TestPlanesAABB(planes, bounds)) return true;
        return false;
    });
}

// Valid only after Render has run for this frame. The number grows with each Render, so a stamp
// from an earlier frame cannot match.
void RenderSystem::UpdateVisibilityFromRender() {
    ApplyVisibility(
        [](const RenderSystem& self, const Renderer& renderer) { return renderer.seenInFrame_ == self.frameNumber_; });
}

// Takes a plain function pointer, so the tests passed in cannot capture anything and get the
// system as an argument. The first loop settles visible_ for every renderer, the second tells the
// listeners of those that changed.
void RenderSystem::ApplyVisibility(bool (*seenNow)(const RenderSystem&, const Renderer&)) {
    std::vector<Ref<Renderer>> changed; // allocates only in a frame where some renderer changed
    for (const Ref<Renderer>& r : renderers_) {
        Renderer* renderer = r.Get();
        if (!renderer) continue;
        const bool seen = seenNow(*this, *renderer);
        if (seen != renderer->visible_) {
            renderer->visible_ = seen;
            changed.push_back(r);
        }
    }
    // Callbacks come after every state is settled, so a callback reading another renderer's
    // isVisible sees this frame's answer.
    for (const Ref<Renderer>& r : changed) {
        // Resolved again, as an earlier callback may have destroyed this renderer.
        Renderer* renderer = r.Get();
        if (!renderer) continue;
        const bool seen = renderer->visible_;
        // The listeners are gathered as references before any is called, since a callback may add
        // or remove components and upset a loop over the live list. Each is looked up again just
        // before its turn.
        std::vector<Ref<Component>> targets;
        for (const auto& c : renderer->gameObject().components())
            if (dynamic_cast<VisibilityListener*>(c.get())) targets.emplace_back(c.get());
        for (const Ref<Component>& target : targets) {
            Component* c = target.Get();
            if (!c) continue;
            auto* listener = dynamic_cast<VisibilityListener*>(c);
            // A disabled component is passed over unless it asks to hear about visibility even
            // then.
            if (!c->enabled() && !listener->HearsVisibilityWhileDisabled()) continue;
            if (seen)
                listener->OnBecameVisible();
            else
                listener->OnBecameInvisible();
        }
    }
}

// Returns false with a message naming the back end if it has no pixels, as happens with one that
// keeps ReadPixels' default; otherwise the PNG writer's result is passed on.
bool RenderSystem::SaveScreenshot(const std::string& path, std::string& error) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!backend_->ReadPixels(w, h, rgba)) {
        error = std::string("Screenshot '") + path + "': the " + backend_->Name() + " renderer has no pixels to save";
        return false;
    }
    return Texture2D::WritePng(path, w, h, rgba, error);
}

// Gives back the first free pooled texture with exactly this size and depth, or makes a new one.
// Sides below 1 are raised to 1 before the search, so that equal requests match.
std::shared_ptr<RenderTexture> RenderSystem::AcquireTemporary(int width, int height, int depthBits) {
    width = std::max(1, width);
    height = std::max(1, height);
    for (Temporary& t : temporaries_)
        if (!t.inUse && t.texture->width() == width && t.texture->height() == height &&
            t.texture->depthBits() == depthBits) {
            t.inUse = true;
            t.acquiredFrame = t.lastUsedFrame = frameNumber_;
            t.warned = false;
            return t.texture;
        }
    Temporary t;
    t.texture = std::make_shared<RenderTexture>(width, height, depthBits);
    t.texture->temporary_ = true;
    t.inUse = true;
    t.acquiredFrame = t.lastUsedFrame = frameNumber_;
    // The pool stores a copy of the entry, but both copies point to the same texture, which is how
    // ReleaseTemporary finds it later.
    temporaries_.push_back(t);
    return t.texture;
}

// Null is ignored. A second release only warns, though it does restart the idle count, and a
// texture that is not in the pool is reported and left alone.
void RenderSystem::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    if (!texture) return;
    for (Temporary& t : temporaries_)
        if (t.texture == texture) {
            if (!t.inUse) Log::Warning("RenderTexture::ReleaseTemporary: '", texture->name, "' was already released");
            t.inUse = false;
            // The idle time counted in StepTemporaries starts from this frame.
            t.lastUsedFrame = frameNumber_;
            return;
        }
    Log::Error("RenderTexture::ReleaseTemporary: '", texture->name,
               "' is not a temporary render texture (it stays as it is)");
}

// A texture acquired at frame 10 is reported at 12, when 10 + 1 < 12. The extra frame is needed
// because one taken before Render raises the number carries the previous frame's stamp. `warned`
// limits this to one message per acquisition.
void RenderSystem::StepTemporaries() {
    for (Temporary& t : temporaries_)
        if (t.inUse && t.acquiredFrame + 1 < frameNumber_ && !t.warned) {
            // Kept, not taken back: whoever holds it may still draw into it.
            Log::Warning("A temporary render texture of ", t.texture->width(), " x ", t.texture->height(),
                         " was not released in the frame that took it");
            t.warned = true;
        }
    std::erase_if(temporaries_, [this](const Temporary& t) {
        // With three frames kept, a texture last used at frame 10 survives through 13 and goes at
        // 14. Only the pool's reference is dropped, so anyone still holding the texture keeps it.
        return !t.inUse && t.lastUsedFrame + TemporaryKeepFrames < frameNumber_;
    });
}

int RenderSystem::temporariesInUse() const {
    return static_cast<int>(std::count_if(temporaries_.begin(), temporaries_.end(), [](auto& t) { return t.inUse; }));
}

// Counts the whole pool, textures in use included.
int RenderSystem::temporariesPooled() const { return static_cast<int>(temporaries_.size()); }

} // namespace nh
