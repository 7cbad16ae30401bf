#pragma once

#include <string>

namespace nh {

// A number with at most `maxDecimals` decimals and none of the zeros a "#.##" pattern leaves out:
// rounded half away from zero, trailing fraction zeros dropped, no leading zero before the point and
// nothing at all for a value that rounds to zero. FormatOptionalDecimals(0.5, 1) == ".5",
// FormatOptionalDecimals(2.0, 2) == "2", FormatOptionalDecimals(1.256, 2) == "1.26",
// FormatOptionalDecimals(0.0, 1) == "".
std::string FormatOptionalDecimals(double value, int maxDecimals);

} // namespace nh
