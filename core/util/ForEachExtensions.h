#pragma once

struct ForEachExtensions {
    // Calls the handler with each element and its position from 0.
    template <class Sequence, class Handler>
    static void ForEachWithIndex(const Sequence& sequence, Handler&& handler) {
        int index = 0;
        for (const auto& element : sequence) handler(element, index++);
    }
};
