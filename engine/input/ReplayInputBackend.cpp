/*
 * Reads an input recording, one JSON object per line, and hands its events out again frame by
 * frame. Loading parses the text into sorted lists of frames and frame times and rewinds to the
 * start; from then on `position_` counts the polls made and `next_` points at the first recorded
 * frame not yet given out. Poll moves both forward, while NextDelta only looks ahead, so a caller
 * asks for the frame time before it polls that frame. Rumble, cursor and screen size calls go
 * through to the device back end when one is set.
 */
#include "engine/input/ReplayInputBackend.h"

#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/base/Format.h"
#include "engine/data/DataReader.h"
#include "engine/input/InputRecorder.h"

namespace nh {

namespace {

// Thrown by the parsing helpers and caught within LoadText, which adds the file name and line
// number. It does not derive from std::exception, so it must not be let out of LoadText.
struct LineError {
    std::string key;
    std::string problem;
};

// An absent key counts as 0, the default of InputEvent's numeric fields, so a recording may leave
// such fields out. A key that is present with another type, null included, is an error.
float Number(const nlohmann::json& item, const char* key) {
    auto it = item.find(key);
    if (it == item.end()) return 0;
    if (!it->is_number()) throw LineError{key, "must be a number"};
    return it->get<float>();
}

std::string Text(const nlohmann::json& item, const char* key) {
    auto it = item.find(key);
    if (it == item.end()) return {};
    if (!it->is_string()) throw LineError{key, "must be a string"};
    return it->get<std::string>();
}

} // namespace

bool ReplayInputBackend::Load(const std::string& path, std::string& error) {
    std::string text;
    if (!ReadDataFile(path, text, error)) return false;
    return LoadText(text, path, error);
}

// Works in local variables and moves them into the members only after the last check, so a failed
// load leaves the previous recording and its position as they were. The first line that isn't
// blank must be the header; frame lines and the line with the frame count follow.
bool ReplayInputBackend::LoadText(const std::string& text, const std::string& name, std::string& error) {
    std::vector<std::pair<uint64_t, InputFrame>> frames;
    std::vector<std::pair<uint64_t, float>> deltas;
    uint64_t seed = 0, count = 0;
    std::string scene;
    bool header = false, footer = false;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        try {
            nlohmann::json entry;
            std::string problem;
            if (!ParseDataJson(line, Str(name, ": line ", lineNumber), entry, problem)) {
                error = std::move(problem);
                return false;
            }
            if (!entry.is_object()) throw LineError{"(line)", "must be an object"};
            if (!header) {
                if (entry.value("format", "") != "nighthouse-input")
                    throw LineError{"format", "not an input recording"};
                if (!entry.contains("version") || entry["version"] != 1) throw LineError{"version", "must be 1"};
                if (entry.contains("seed")) {
                    // True only for whole numbers without a minus sign: 7 passes, -7 and 7.0 do
                    // not.
                    if (!entry["seed"].is_number_unsigned()) throw LineError{"seed", "must be a whole number"};
                    seed = entry["seed"].get<uint64_t>();
                }
                scene = Text(entry, "scene");
                header = true;
                continue;
            }
            // The key "frames" marks the count line and "frame" a frame line, so this test has to
            // come before the one for "frame".
            if (entry.contains("frames")) {
                if (!entry["frames"].is_number_unsigned()) throw LineError{"frames", "must be a whole number"};
                count = entry["frames"].get<uint64_t>();
                footer = true;
                continue;
            }
            if (!entry.contains("frame") || !entry["frame"].is_number_unsigned() || entry["frame"].get<uint64_t>() == 0)
                throw LineError{"frame", "must be a frame number from 1"};
            uint64_t frame = entry["frame"].get<uint64_t>();
            // Poll compares only the entry at `next_` with the current position, so a repeated or
            // lower number would never match and would block all frames after it.
            if (!frames.empty() && frame <= frames.back().first) throw LineError{"frame", "frames must increase"};
            if (entry.contains("dt")) {
                if (!entry["dt"].is_number() || !(entry["dt"].get<float>() >= 0))
                    throw LineError{"dt", "must be a number of seconds"};
                // A frame time stays in force until a later line gives another, so only changes
                // need a "dt".
                deltas.emplace_back(frame, entry["dt"].get<float>());
            }
            // A line may carry just a frame time; it then becomes a frame with no events.
            if (!entry.contains("events")) entry["events"] = nlohmann::json::array();
            if (!entry["events"].is_array()) throw LineError{"events", "must be a list"};
            InputFrame events;
            for (size_t i = 0; i < entry["events"].size(); ++i) {
                const nlohmann::json& item = entry["events"][i];
                try {
                    if (!item.is_object()) throw LineError{"", "must be an object"};
                    auto kind = FindInputEventKind(Text(item, "type"));
                    if (!kind) throw LineError{"type", Str("unknown event type \"", Text(item, "type"), "\"")};
                    InputEvent event;
                    event.kind = *kind;
                    event.device = static_cast<int>(Number(item, "device"));
                    event.element = Text(item, "element");
                    event.text = Text(item, "text");
                    event.value = Number(item, "value");
                    event.x = Number(item, "x");
                    event.y = Number(item, "y");
                    events.push_back(std::move(event));
                } catch (const LineError& e) {
                    // Puts the event's index before the key, giving "events[2].x", or just
                    // "events[2]" when the item is no object and the key is empty. The outer
                    // handler then adds the file and line.
                    throw LineError{Str("events[", i, "]", e.key.empty() ? "" : ".", e.key), e.problem};
                }
            }
            frames.emplace_back(frame, std::move(events));
        } catch (const nlohmann::json::exception&) {
            // The entry's members are type-checked before they are read, so this is a value the
            // checks did not foresee.
            error = Str(name, ": line ", lineNumber, ": an entry of the wrong shape");
            return false;
        } catch (const LineError& e) {
            error = Str(name, ": line ", lineNumber, ": ", e.key, ": ", e.problem);
            return false;
        }
    }
    if (!header) {
        error = Str(name, ": format: not an input recording (empty)");
        return false;
    }
    if (!footer) count = frames.empty() ? 0 : frames.back().first; // cut short: play what is there
    // The count may exceed the last frame, since quiet frames at the end need no line: a count of
    // 100 with a last frame of 90 plays ten empty polls. A count of 5 with a last frame of 7 is
    // refused, because `finished()` would turn true before frame 7 was played.
    if (!frames.empty() && frames.back().first > count) {
        error = Str(name, ": frames: ", count, " is less than the last recorded frame ", frames.back().first);
        return false;
    }
    frames_ = std::move(frames);
    deltas_ = std::move(deltas);
    frameCount_ = count;
    seed_ = seed;
    scene_ = std::move(scene);
    next_ = 0;
    position_ = 0;
    return true;
}

// Frames are numbered from 1, so the position is raised before the comparison. With frames 1 and 4
// recorded, polls 2 and 3 add nothing and `next_` waits at the second entry until poll 4. Polls
// past the end add nothing either.
void ReplayInputBackend::Poll(InputFrame& frame) {
    if (device_) {
        InputFrame dropped;
        device_->Poll(dropped);
    }
    ++position_;
    if (next_ < frames_.size() && frames_[next_].first == position_) {
        for (const InputEvent& event : frames_[next_].second) frame.push_back(event);
        ++next_;
    }
}

void ReplayInputBackend::SetRumble(int joystickId, const std::array<float, 4>& levels) {
    if (device_) device_->SetRumble(joystickId, levels);
}

void ReplayInputBackend::SetCursor(CursorLockMode mode, bool visible) {
    if (device_) device_->SetCursor(mode, visible);
}

Vector2 ReplayInputBackend::ScreenSize() const { return device_ ? device_->ScreenSize() : InputBackend::ScreenSize(); }

// Takes the last recorded time at or before the coming frame, `position_ + 1`. With 0.016 from
// frame 1 and 0.033 from frame 5, position 3 gives 0.016 and position 4 gives 0.033. The early
// exit relies on the increasing order that LoadText enforces.
float ReplayInputBackend::NextDelta(float fallback) const {
    float delta = fallback;
    for (const auto& [frame, seconds] : deltas_) {
        if (frame > position_ + 1) break;
        delta = seconds;
    }
    return delta;
}

} // namespace nh
