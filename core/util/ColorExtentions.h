#pragma once

#include <string>

#include "engine/base/Color.h"

struct ColorExtentions {
    // Eight upper-case hexadecimal digits, RRGGBBAA.
    static std::string Hex(nh::Color color) { return color.ToHex(true).substr(1); }
};
