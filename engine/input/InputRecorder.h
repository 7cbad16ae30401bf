#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "engine/input/InputTypes.h"

namespace nh {

const char* InputEventKindName(InputEvent::Kind kind);
std::optional<InputEvent::Kind> FindInputEventKind(std::string_view name);

// Writes a recording: a header line ({"format":"nighthouse-input","version":1,"seed":N} and, when
// given, "scene"), then one line per frame that had input or a new frame time
// ({"frame":N,"dt":S,"events":[...]}, frames counted from 1; "dt" only when it changed), then a
// line with the frame count. The frame times let a replay step the world as the recorded run did.
class InputRecorder {
public:
    ~InputRecorder();
    bool Open(const std::string& path, uint64_t seed, std::string& error, const std::string& scene = {});
    void WriteFrame(const InputFrame& events, float deltaSeconds);
    void Close();
    uint64_t frames() const { return frames_; }

    static std::string EncodeFrame(uint64_t frame, const InputFrame& events, const float* deltaSeconds = nullptr);

private:
    std::ofstream file_;
    std::string path_;
    uint64_t frames_ = 0;
    float lastDelta_ = -1;
};

} // namespace nh
