#pragma once

#include <string>

namespace nh {

// One spoken line for the dialogue tasks. Only the text GUID reaches the dialogue box; the text is the
// author's readable form, shown in task summaries; the voice clip is named, not loaded.
struct Statement {
    std::string text;
    std::string textGuid;
    std::string voiceClip; // empty: no clip
    std::string meta;

    friend bool operator==(const Statement&, const Statement&) = default;
};

} // namespace nh
