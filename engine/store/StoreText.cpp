#include "engine/store/StoreText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <type_traits>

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

// Most floats a game saves have a few decimals (212.6, -3.25): the fewest decimals that read back as
// the same float, found by scaling, are the shortest text and far cheaper than the general method.
char* FewDecimals(char* out, float value) {
    constexpr int64_t Powers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    const double v = value;
    const double magnitude = std::fabs(v);
    if (!(magnitude >= 1e-3 && magnitude < 1e7)) return nullptr;
    for (int decimals = 1; decimals <= 7; ++decimals) {
        const auto power = double(Powers[decimals]);
        const auto scaled = int64_t(magnitude * power + 0.5);
        // The reader parses the text to the nearest double and narrows it, which is this division.
        if (float(double(scaled) / power) != float(magnitude)) continue;
        if (value < 0) *out++ = '-';
        out = std::to_chars(out, out + 24, scaled / Powers[decimals]).ptr;
        *out++ = '.';
        int64_t fraction = scaled % Powers[decimals];
        for (int digit = decimals - 1; digit >= 0; --digit) {
            out[digit] = char('0' + fraction % 10);
            fraction /= 10;
        }
        return out + decimals;
    }
    return nullptr;
}

template <class T>
void AppendShortest(TextBuffer& out, T value) {
    char* const start = out.Room(48);
    char* end;
    // Whole numbers (counts, zeros, grid positions) are common in saves and print faster as integers.
    if (value > T(-1e7) && value < T(1e7) && value == T(int64_t(value)) && !(value == 0 && std::signbit(value))) {
        end = std::to_chars(start, start + 24, int64_t(value)).ptr;
    } else if (std::is_same_v<T, float> && (end = FewDecimals(start, float(value)))) {
        return out.Commit(end);
    } else {
        end = std::to_chars(start, start + 46, value).ptr;
        if (std::any_of(start, end, [](char c) { return c == '.' || c == 'e'; })) return out.Commit(end);
    }
    // "3" would read back as an integer.
    *end++ = '.';
    *end++ = '0';
    out.Commit(end);
}

} // namespace

void AppendString(TextBuffer& out, std::string_view value) {
    out.Push('"');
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
        out.Append(value.substr(run, i - run));
        switch (c) {
        case '"': out.Append("\\\""); break;
        case '\\': out.Append("\\\\"); break;
        case '\b': out.Append("\\b"); break;
        case '\f': out.Append("\\f"); break;
        case '\n': out.Append("\\n"); break;
        case '\r': out.Append("\\r"); break;
        case '\t': out.Append("\\t"); break;
        default:
            if (c < 0x20) {
                constexpr char Hex[] = "0123456789abcdef";
                out.Append("\\u00");
                out.Push(Hex[c >> 4]);
                out.Push(Hex[c & 15]);
            } else {
                out.Append(Replacement);
            }
        }
        run = ++i;
    }
    out.Append(value.substr(run));
    out.Push('"');
}

void TextBuffer::Grow(size_t needed) {
    const size_t capacity = std::max({needed, capacity_ * 2, size_t(256)});
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
}

void AppendFloat(TextBuffer& out, float value) { AppendShortest(out, value); }
void AppendDouble(TextBuffer& out, double value) { AppendShortest(out, value); }

void AppendInt(TextBuffer& out, int64_t value) {
    char* start = out.Room(24);
    out.Commit(std::to_chars(start, start + 24, value).ptr);
}

} // namespace nh::store_text
