#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Color.h"
#include "engine/ui/Font.h"

namespace nh {

// UTF-8 helpers. Invalid bytes decode as U+FFFD, one per byte, so a bad string still draws.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

// Upper case for Latin (with Latin-1 and Extended-A), Greek and Cyrillic letters; other characters
// are kept. One character maps to one character, so markup and lengths survive.
char32_t ToUpperChar(char32_t c);
char32_t ToLowerChar(char32_t c);
std::string ToUpperText(std::string_view text);
std::string ToLowerText(std::string_view text);

// A stretch of text with one look, from rich-text markup.
struct TextRun {
    std::u32string text;
    FontStyle style = FontStyle::Normal;
    bool hasColor = false;
    Color color;
    int size = 0; // 0: the label's size
};

// Reads the tags <b>, <i>, <color=#RRGGBB[AA] or a colour name>, <size=N> and their closing tags.
// A tag that is unknown, malformed or closes nothing open is kept as literal text.
std::vector<TextRun> ParseRichText(std::string_view text);
// The text without the tags ParseRichText understands.
std::string StripRichText(std::string_view text);

} // namespace nh
