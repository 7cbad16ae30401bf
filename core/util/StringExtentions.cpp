/*
 * Cuts, searches, parses and fills strings without keeping any state. Input that cannot give an
 * answer is reported in two ways: a search that runs out returns -1, while a bad argument or
 * unparsable text throws.
 */
#include "core/util/StringExtentions.h"

#include <charconv>
#include <stdexcept>

std::string StringExtentions::Truncate(std::string_view text, int maxLength) {
    // A negative limit means no limit; testing it first also keeps the cast to size_t from
    // wrapping.
    if (maxLength < 0 || text.size() <= static_cast<size_t>(maxLength)) return std::string(text);
    return std::string(text.substr(0, static_cast<size_t>(maxLength)));
}

int StringExtentions::IndexOfNth(std::string_view text, std::string_view value, int nth) {
    if (nth <= 0)
        throw std::invalid_argument("Can not find the zeroth index of substring in string. Must start with 1");
    size_t from = 0;
    size_t found = std::string_view::npos;
    for (int i = 0; i < nth; ++i) {
        if (from > text.size()) return -1;
        found = text.find(value, from);
        if (found == std::string_view::npos) return -1;
        // One past the match start, not past its end: the second "aa" in "aaa" is found at 1.
        from = found + 1;
    }
    return static_cast<int>(found);
}

int StringExtentions::PullOutInt(std::string_view text) {
    const size_t start = text.find_first_of("0123456789");
    if (start == std::string_view::npos)
        throw std::invalid_argument("Input string was not in a correct format: '" + std::string(text) + "'");
    // Only the digits are taken, so a sign is ignored: "x-12y3" gives 12.
    size_t end = text.find_first_not_of("0123456789", start);
    if (end == std::string_view::npos) end = text.size();
    int value = 0;
    const auto result = std::from_chars(text.data() + start, text.data() + end, value);
    if (result.ec == std::errc::result_out_of_range)
        throw std::out_of_range("Value was either too large or too small for an int: '" + std::string(text) + "'");
    return value;
}

std::string StringExtentions::FillPlaceholders(std::string format, const std::vector<std::string>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string placeholder = "{" + std::to_string(i) + "}";
        // The search resumes behind the inserted text, so a value holding its own placeholder
        // cannot loop forever. A later pass does search it: "{0}" with the values "{1}" and "b"
        // ends as "b".
        for (size_t at = format.find(placeholder); at != std::string::npos;
             at = format.find(placeholder, at + values[i].size()))
            format.replace(at, placeholder.size(), values[i]);
    }
    return format;
}
