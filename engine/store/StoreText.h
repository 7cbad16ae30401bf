#pragma once

#include <string>
#include <string_view>

namespace nh::store_text {

// Private to the store's sources: JSON text written straight into a buffer, which is what keeps a
// save of thousands of keys within a frame or two.

// `value` quoted and escaped. Bytes that are not valid UTF-8 become U+FFFD: the text is saved with
// replacement characters rather than the whole save failing.
void AppendString(std::string& out, std::string_view value);
// The shortest text that reads back as the same number, with a decimal point or exponent so it
// reads back as a number with a fraction. Finite values only.
void AppendFloat(std::string& out, float value);
void AppendDouble(std::string& out, double value);
void AppendInt(std::string& out, int64_t value);

} // namespace nh::store_text
