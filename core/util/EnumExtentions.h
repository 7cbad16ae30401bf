#pragma once

#include <string_view>
#include <type_traits>
#include <typeindex>

#include "engine/reflect/TypeRegistry.h"

struct EnumExtentions {
    // Exact, case-sensitive value names (as registered with NH_REGISTER_ENUM) only; anything else
    // stores the default and returns false.
    template <class E>
    requires std::is_enum_v<E>
    static bool TryParse(E, std::string_view text, E& result) {
        if (const auto* names = nh::TypeRegistry::EnumNames(typeid(E))) {
            for (const auto& [name, value] : *names) {
                if (name == text) {
                    result = static_cast<E>(value);
                    return true;
                }
            }
        }
        result = E{};
        return false;
    }
};
