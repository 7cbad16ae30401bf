/*
 * Writes input recordings as lines of JSON and maps event kinds to and from the names stored in
 * them. Open starts the file and resets the counters, WriteFrame adds a line when a frame has
 * something new, and Close appends the total. The frame counter and the last written frame time
 * carry over between WriteFrame calls, so the file can leave out whatever has not changed.
 */
#include "engine/input/InputRecorder.h"

#include <array>

#include <nlohmann/json.hpp>

#include "engine/base/Format.h"
#include "engine/base/Log.h"

namespace nh {

namespace {

// Indexed by the numeric value of the kind, so the order must match the enum. The assert below
// catches a changed count but not two swapped names.
constexpr std::array<const char*, 15> KindNames{
    "KeyDown",       "KeyUp",      "MouseMove",         "MouseMotion",          "MouseButtonDown",
    "MouseButtonUp", "MouseWheel", "JoystickConnected", "JoystickDisconnected", "JoystickElement",
    "TouchDown",     "TouchMove",  "TouchUp",           "TouchCancel",          "CustomElement"};
static_assert(KindNames.size() == static_cast<size_t>(InputEvent::Kind::CustomElement) + 1);

} // namespace

const char* InputEventKindName(InputEvent::Kind kind) { return KindNames[static_cast<size_t>(kind)]; }

// The match is exact, including case, and an unknown name gives no value.
std::optional<InputEvent::Kind> FindInputEventKind(std::string_view name) {
    for (size_t i = 0; i < KindNames.size(); ++i)
        if (name == KindNames[i]) return static_cast<InputEvent::Kind>(i);
    return std::nullopt;
}

InputRecorder::~InputRecorder() { Close(); }

bool InputRecorder::Open(const std::string& path, uint64_t seed, std::string& error, const std::string& scene) {
    Close();
    file_.open(path, std::ios::binary | std::ios::trunc);
    if (!file_) {
        error = Str(path, ": cannot be written");
        return false;
    }
    path_ = path;
    frames_ = 0;
    // No real frame time is negative, so the first frame always counts as changed and writes its
    // "dt".
    lastDelta_ = -1;
    nlohmann::json header{{"format", "nighthouse-input"}, {"version", 1}, {"seed", seed}};
    if (!scene.empty()) header["scene"] = scene;
    file_ << header.dump() << '\n';
    return true;
}

// Fields that are zero or empty are left out, so a reader must take a missing field as zero or
// empty.
std::string InputRecorder::EncodeFrame(uint64_t frame, const InputFrame& events, const float* deltaSeconds) {
    nlohmann::json list = nlohmann::json::array();
    for (const InputEvent& e : events) {
        nlohmann::json item{{"type", InputEventKindName(e.kind)}};
        if (e.device != 0) item["device"] = e.device;
        if (!e.element.empty()) item["element"] = e.element;
        if (!e.text.empty()) item["text"] = e.text;
        if (e.value != 0) item["value"] = e.value;
        if (e.x != 0) item["x"] = e.x;
        if (e.y != 0) item["y"] = e.y;
        list.push_back(std::move(item));
    }
    nlohmann::json line{{"frame", frame}};
    if (deltaSeconds) line["dt"] = *deltaSeconds;
    if (!list.empty()) line["events"] = std::move(list);
    return line.dump();
}

void InputRecorder::WriteFrame(const InputFrame& events, float deltaSeconds) {
    // Skipped frames count too. With steps of 0.02, 0.02 and 0.02 and a key press only in the
    // third, the file gets frame 1 with "dt" and frame 3 with events but no "dt".
    ++frames_;
    bool newDelta = deltaSeconds != lastDelta_;
    if (!file_ || (events.empty() && !newDelta)) return;
    lastDelta_ = deltaSeconds;
    file_ << EncodeFrame(frames_, events, newDelta ? &deltaSeconds : nullptr) << '\n';
    // Flushed each frame so a crash keeps the input that led to it.
    file_.flush();
    // The stream stays failed, so later frames return early above and this is logged once.
    if (!file_) Log::Error("Input recording ", path_, ": write failed");
}

void InputRecorder::Close() {
    if (!file_.is_open()) return;
    file_ << nlohmann::json{{"frames", frames_}}.dump() << '\n';
    file_.close();
}

} // namespace nh
