/*
 * Joins values of mixed types into one string. Str folds over its arguments from left to right and
 * each is appended to the same buffer, with the conversion picked at compile time from its type.
 * Numbers go through to_chars, and a type with no branch of its own falls back to its stream
 * operator.
 */
#pragma once

#include <charconv>
#include <concepts>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace nh {

namespace detail {

template <class T>
void AppendNumber(std::string& out, T value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
}

template <class T>
void AppendOne(std::string& out, const T& value) {
    using U = std::decay_t<T>;
    // Tests T rather than U, because decay has already turned an array into a pointer.
    if constexpr (std::is_array_v<T>) {
        out += std::string_view(value);
    } else if constexpr (std::is_same_v<U, bool>) {
        // Has to be tested before the integral branch, which would accept bool too.
        out += value ? "true" : "false";
    } else if constexpr (std::is_same_v<U, char>) {
        out += value;
    } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
        out += value ? std::string_view(value) : std::string_view("(null)");
    } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
        out += std::string_view(value);
    } else if constexpr (std::is_floating_point_v<U> || std::is_integral_v<U>) {
        // Shortest text that reads back to the same value: 0.5f -> "0.5", 0.1f -> "0.1", 2.0 -> "2".
        AppendNumber(out, value);
    } else if constexpr (std::is_enum_v<U>) {
        // An enumerator with value 2 appends "2", not its name.
        AppendNumber(out, static_cast<std::underlying_type_t<U>>(value));
    } else {
        std::ostringstream stream;
        stream << value;
        out += stream.str();
    }
}

} // namespace detail

// Concatenates anything printable into one string: Str("took ", 0.5f, " s") == "took 0.5 s".
template <class... Args>
std::string Str(const Args&... args) {
    std::string out;
    (detail::AppendOne(out, args), ...);
    return out;
}

} // namespace nh
