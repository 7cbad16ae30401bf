#include "engine/store/StoreText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace nh::store_text {

namespace {

constexpr char Replacement[] = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence starting at `at`, or 0 when it is not one (overlong forms,
// surrogates and code points past U+10FFFF included, as a strict JSON reader refuses them).
size_t Utf8SequenceLength(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return at + i < text.size() ? uint8_t(text[at + i]) : uint8_t(0); };
    const auto tail = [&](size_t i) { return (byte(i) & 0xC0) == 0x80; };
    const uint8_t lead = byte(0);
    if (lead >= 0xC2 && lead <= 0xDF) return tail(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const uint8_t second = byte(1);
        if (lead == 0xE0 && second < 0xA0) return 0;
        if (lead == 0xED && second > 0x9F) return 0;
        return tail(1) && tail(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const uint8_t second = byte(1);
        if (lead == 0xF0 && second < 0x90) return 0;
        if (lead == 0xF4 && second > 0x8F) return 0;
        return tail(1) && tail(2) && tail(3) ? 4 : 0;
    }
    return 0;
}

template <class T>
void AppendShortest(std::string& out, T value) {
    char text[64];
    const auto written = std::to_chars(text, text + sizeof(text), value);
    out.append(text, written.ptr);
    // "3" would read back as an integer.
    if (std::none_of(text, written.ptr, [](char c) { return c == '.' || c == 'e'; })) out += ".0";
}

} // namespace

void AppendString(std::string& out, std::string_view value) {
    out += '"';
    size_t run = 0; // start of the bytes that need no escaping
    for (size_t i = 0; i < value.size();) {
        const auto c = uint8_t(value[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            if (const size_t length = Utf8SequenceLength(value, i)) {
                i += length;
                continue;
            }
        }
        out.append(value.data() + run, i - run);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                constexpr char Hex[] = "0123456789abcdef";
                out += "\\u00";
                out += Hex[c >> 4];
                out += Hex[c & 15];
            } else {
                out += Replacement;
            }
        }
        run = ++i;
    }
    out.append(value.data() + run, value.size() - run);
    out += '"';
}

void AppendFloat(std::string& out, float value) { AppendShortest(out, value); }
void AppendDouble(std::string& out, double value) { AppendShortest(out, value); }

void AppendInt(std::string& out, int64_t value) {
    char text[24];
    const auto written = std::to_chars(text, text + sizeof(text), value);
    out.append(text, written.ptr);
}

} // namespace nh::store_text
