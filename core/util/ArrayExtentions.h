#pragma once

#include <optional>

struct ArrayExtentions {
    // Index of the first missing (null or destroyed) element.
    template <class Sequence>
    static std::optional<int> FirstEmptyIndex(const Sequence& sequence) {
        int index = 0;
        for (const auto& element : sequence) {
            if (!element) return index;
            ++index;
        }
        return std::nullopt;
    }

    // Wraps an index that stepped one past either end: count or more gives 0, below 0 gives count - 1.
    static constexpr int ClampIndex(int index, int count) {
        if (index >= count) return 0;
        if (index < 0) return count - 1;
        return index;
    }
    static constexpr int ClampIndex(int index, int add, int count) {
        int result = index + add;
        if (result >= count) result = 0;
        if (result < 0) result = count - 1;
        return result;
    }
};
