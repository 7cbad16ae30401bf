/*
 * Counts frames and, if asked to, keeps a copy of the last one whose overlay pointers lead to this
 * object's own storage.
 */
#include "engine/render/NullRenderBackend.h"

#include "engine/render/Material.h"

namespace nh {

void NullRenderBackend::Render(const RenderFrame& frame) {
    ++frames_;
    if (!keepFrames) return;
    last_ = frame;
    viewOverlays_.clear();
    // Reserving room for every camera is essential: the views keep pointers into this vector, and
    // growing it would leave them dangling.
    viewOverlays_.reserve(last_.cameras.size());
    for (CameraView& view : last_.cameras) {
        for (FilterPass& pass : view.filters)
            if (pass.material) pass.material = std::make_shared<Material>(*pass.material);
        if (view.overlay) {
            viewOverlays_.push_back(*view.overlay);
            view.overlay = &viewOverlays_.back();
        }
    }
    hadOverlay_ = frame.overlay != nullptr;
    if (frame.overlay)
        overlay_ = *frame.overlay;
    else
        overlay_.Clear();
    // The copied frame still points at the caller's overlay, so it is redirected to the copy kept
    // here.
    last_.overlay = hadOverlay_ ? &overlay_ : nullptr;
}

} // namespace nh
