#pragma once

#include <functional>
#include <string>

#include "engine/object/Component.h"

namespace nh {
class Routine;
class Text;
} // namespace nh

// Writes a text into a label one character at a time, `rate` seconds of real time per character, so it
// types on while the game is paused. A character is one code point: a multi-byte letter never shows
// half-written. Several characters may come due within one frame; they all show in that frame, so a
// line takes its length times the rate whatever the frame rate.
class Typewriter : public nh::Component {
public:
    bool Busy = false;
    float rate = 0.01f;

    // Abandons any text still being typed; the first character shows within the call.
    void Type(std::string text, nh::Text* label);
    // The same without touching Busy, then calls `callback` once the whole text shows.
    void TypeCallback(std::string text, nh::Text* label, std::function<void()> callback);

private:
    nh::Routine TypeRoutine(std::string text, nh::Ref<nh::Text> label, bool setBusy, std::function<void()> callback);
};
