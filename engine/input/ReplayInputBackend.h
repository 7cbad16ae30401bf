#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/InputBackend.h"

namespace nh {

// Plays a recording back: each poll gives the next frame's events. With a device back end under it
// (a window's), the device is still polled, so its window events (quit, resize) are handled, but its
// input is dropped: only the recording plays. Rumble and the cursor go to the device.
class ReplayInputBackend final : public InputBackend {
public:
    void SetDevice(std::unique_ptr<InputBackend> device) { device_ = std::move(device); }

    // Returns false with `error` naming the file, the line and the key.
    bool Load(const std::string& path, std::string& error);
    bool LoadText(const std::string& text, const std::string& name, std::string& error);

    void Poll(InputFrame& frame) override;
    void SetRumble(int joystickId, const std::array<float, 4>& levels) override;
    void SetCursor(CursorLockMode mode, bool visible) override;
    Vector2 ScreenSize() const override;
    const char* Name() const override { return "replay"; }

    uint64_t seed() const { return seed_; }
    // The scene the recorded run started in; empty when the recording does not say.
    const std::string& scene() const { return scene_; }
    uint64_t frameCount() const { return frameCount_; }
    uint64_t position() const { return position_; }
    bool finished() const { return position_ >= frameCount_; }
    // The recorded frame time of the frame the next poll gives, or `fallback` when none was recorded.
    float NextDelta(float fallback) const;

private:
    std::vector<std::pair<uint64_t, InputFrame>> frames_;
    std::vector<std::pair<uint64_t, float>> deltas_; // from this frame on
    size_t next_ = 0;
    uint64_t position_ = 0;
    uint64_t frameCount_ = 0;
    uint64_t seed_ = 0;
    std::string scene_;
    std::unique_ptr<InputBackend> device_;
};

} // namespace nh
