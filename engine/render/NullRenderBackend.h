#pragma once

#include <memory>
#include <vector>

#include "engine/render/OverlayDrawList.h"
#include "engine/render/RenderBackend.h"

namespace nh {

// Draws nothing and keeps the last frame, with the filters' materials copied as they were then and
// the overlay copied, so tests can read what would have been drawn.
class NullRenderBackend final : public RenderBackend {
public:
    void Render(const RenderFrame& frame) override;
    const char* Name() const override { return "null"; }

    const RenderFrame& lastFrame() const { return last_; }
    // The overlay handed over with the last frame; empty when none was.
    const OverlayDrawList& lastOverlay() const { return overlay_; }
    bool hadOverlay() const { return hadOverlay_; }
    uint64_t framesRendered() const { return frames_; }
    // When false, frames are only counted (benchmarks).
    bool keepFrames = true;

private:
    RenderFrame last_;
    OverlayDrawList overlay_;
    std::vector<OverlayDrawList> viewOverlays_;
    bool hadOverlay_ = false;
    uint64_t frames_ = 0;
};

} // namespace nh
