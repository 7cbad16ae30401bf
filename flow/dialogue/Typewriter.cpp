#include "flow/dialogue/Typewriter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextUtil.h"

NH_REGISTER(Typewriter, "Typewriter").Field("rate", &Typewriter::rate);

void Typewriter::Type(std::string text, nh::Text* label) {
    StopAllRoutines();
    // An abandoned run never reaches its end, so it cannot clear Busy itself.
    Busy = false;
    StartRoutine(TypeRoutine(std::move(text), nh::Ref<nh::Text>(label), true, {}));
}

void Typewriter::TypeCallback(std::string text, nh::Text* label, std::function<void()> callback) {
    StopAllRoutines();
    Busy = false;
    StartRoutine(TypeRoutine(std::move(text), nh::Ref<nh::Text>(label), false, std::move(callback)));
}

nh::Routine Typewriter::TypeRoutine(std::string text, nh::Ref<nh::Text> label, bool setBusy,
                                    std::function<void()> callback) {
    if (setBusy) Busy = true;
    // The shown text is a prefix of the whole one: each step copies it into the label's own buffer, so
    // typing allocates nothing after the first few characters, and only a step that shows more
    // characters changes the label (and so makes it lay its text out again).
    const std::u32string characters = nh::DecodeUtf8(text);
    const std::string whole = nh::EncodeUtf8(characters);
    std::vector<size_t> ends(characters.size());
    for (size_t i = 0, at = 0; i < characters.size(); ++i) {
        const char32_t c = characters[i];
        at += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        ends[i] = std::min(at, whole.size());
    }
    const size_t count = characters.size();
    const float step = std::max(rate, 0.0f);
    const float start = nh::Time::unscaledTime();
    size_t shown = 0;
    // Character i shows at i * rate; the run ends count * rate after the start.
    for (;;) {
        const float elapsed = nh::Time::unscaledTime() - start;
        const size_t due = step > 0 ? std::min(count, size_t(std::floor(elapsed / step + 1e-4f)) + 1) : count;
        if (due > shown && count > 0) {
            shown = due;
            if (nh::Text* target = label.Get()) target->text.assign(whole, 0, ends[shown - 1]);
        }
        if (shown >= count && elapsed + 1e-4f >= float(count) * step) break;
        co_await nh::NextFrame();
    }
    if (nh::Text* target = label.Get()) target->SetText(text);
    if (setBusy) Busy = false;
    if (callback) callback();
}
