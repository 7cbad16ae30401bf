/*
 * Writes a number with at most maxDecimals decimals, without trailing zeros or a lone zero before
 * the point. The magnitude is rounded to a whole count of the smallest decimal step, and integer
 * division then splits it.
 */
#include "engine/base/NumberFormat.h"

#include <cmath>
#include <cstdint>

namespace nh {

std::string FormatOptionalDecimals(double value, int maxDecimals) {
    if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    if (maxDecimals < 0) maxDecimals = 0;
    if (maxDecimals > 15) maxDecimals = 15;
    double scale = 1;
    for (int i = 0; i < maxDecimals; ++i) scale *= 10;
    const double scaled = std::round(std::fabs(value) * scale);
    // Anything that rounds to zero gives an empty string, with no stray minus sign.
    if (scaled == 0) return {};
    if (scaled >= 9.0e18) return std::to_string(value); // beyond what a label shows
    const uint64_t units = static_cast<uint64_t>(scaled);
    const uint64_t divisor = static_cast<uint64_t>(scale);
    const uint64_t whole = units / divisor;
    uint64_t fraction = units % divisor;
    std::string out = value < 0 ? "-" : "";
    if (whole > 0) out += std::to_string(whole);
    int digits = maxDecimals;
    while (digits > 0 && fraction % 10 == 0) {
        fraction /= 10;
        --digits;
    }
    if (digits > 0) {
        std::string text = std::to_string(fraction);
        out += '.';
        // Restores zeros lost in the integer: 0.05 with two decimals has fraction 5, giving ".05".
        out.append(size_t(digits) - text.size(), '0');
        out += text;
    }
    return out;
}

} // namespace nh
