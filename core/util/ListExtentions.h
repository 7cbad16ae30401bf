#pragma once

#include <vector>

#include "engine/base/Random.h"

struct ListExtentions {
    // An element at a shared-generator index; the element type's default (none) for a missing or empty
    // list.
    template <class T>
    static T Random(const std::vector<T>* list) {
        if (!list || list->empty()) return T{};
        return (*list)[static_cast<size_t>(nh::Random::Range(0, static_cast<int>(list->size())))];
    }
    template <class T>
    static T Random(const std::vector<T>& list) {
        return Random(&list);
    }
};
