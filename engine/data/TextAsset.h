#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/reflect/ResourceKind.h"

namespace nh {

// A plain text file shipped with the game (a list of names, a block of prose), read whole as UTF-8.
// Data names it by the file's name under texts/ without the extension: "Supporters" is
// texts/Supporters.txt. A file with a byte-order mark or Windows line ends reads as if it had neither.
class TextAsset {
public:
    std::string name;
    std::string text;

    static std::shared_ptr<TextAsset> Load(std::string_view name, std::string* error = nullptr);
};

NH_RESOURCE_KIND(TextAsset, "text");

} // namespace nh
