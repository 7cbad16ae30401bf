#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/InputBackend.h"

namespace nh {

// Plays a recording back: each poll gives the next frame's events.
class ReplayInputBackend final : public InputBackend {
public:
    // Returns false with `error` naming the file, the line and the key.
    bool Load(const std::string& path, std::string& error);
    bool LoadText(const std::string& text, const std::string& name, std::string& error);

    void Poll(InputFrame& frame) override;
    const char* Name() const override { return "replay"; }

    uint64_t seed() const { return seed_; }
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
};

} // namespace nh
