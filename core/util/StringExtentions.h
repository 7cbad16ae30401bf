#pragma once

#include <string>
#include <string_view>
#include <vector>

struct StringExtentions {
    // The first maxLength characters, or the text itself when it is no longer than that.
    static std::string Truncate(std::string_view text, int maxLength);
    // Index of the nth occurrence (from 1) of value; each search starts one character after the
    // previous match, so occurrences may overlap. -1 when there are fewer. Throws
    // std::invalid_argument for nth below 1.
    static int IndexOfNth(std::string_view text, std::string_view value, int nth);
    // The first run of decimal digits, parsed. Throws std::invalid_argument when there is no digit and
    // std::out_of_range when the run does not fit an int.
    static int PullOutInt(std::string_view text);
    // `format` with every "{i}" replaced by values[i], in order of i (a value is not searched again for its
    // own placeholder); a placeholder without a value stays as written.
    static std::string FillPlaceholders(std::string format, const std::vector<std::string>& values);
};
