#pragma once

// For app/ and tests: the game draws through RenderSystem.

#include <functional>
#include <memory>
#include <string>

#include "engine/render/RenderBackend.h"

namespace nh {

// OpenGL 3.3 core: forward lighting in linear light with tone mapping, up to eight point, spot and
// directional lights a camera (shadow maps for the frame's shadowed lights, a cookie for one spot
// light), textured materials with normal maps, linear fog, the cameras' filter chains, then the overlay. Needs a
// current context; `present` shows the frame (swaps the window) and `drawableSize` reports the window's pixels.
class GlRenderBackend final : public RenderBackend {
public:
    // Null with `error` when the context lacks what is needed (shaders that fail to build).
    static std::unique_ptr<GlRenderBackend> Create(std::function<void()> present,
                                                   std::function<void(int&, int&)> drawableSize, std::string& error);
    ~GlRenderBackend() override;

    void Render(const RenderFrame& frame) override;
    bool ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) override;
    const char* Name() const override { return "opengl"; }
    // Drawn after the overlay, before the frame is shown (the developer overlay).
    std::function<void()> afterOverlay;

    // Where the last frame's drawing time went, in milliseconds: shadow maps, the cameras' scenes,
    // their filters and copies, and the overlay with the final blit. Measured only while
    // `measurePasses` is set (each stretch then waits for its drawing to finish).
    struct PassTimes {
        enum Kind { Shadows, Scene, Filters, Overlay, Kinds };
        double ms[Kinds] = {};
    };
    bool measurePasses = false;
    PassTimes lastPassTimes;

    struct State;

private:
    GlRenderBackend() = default;
    std::unique_ptr<State> state_;
};

} // namespace nh
