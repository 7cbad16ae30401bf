#pragma once

#include <memory>

namespace Helpers {

struct Listener {
    // Fills an empty slot with a new default-made object.
    template <class T>
    static void Create(std::unique_ptr<T>& slot) {
        if (!slot) slot = std::make_unique<T>();
    }
    // Disposes the object in the slot, when there is one, and empties the slot.
    template <class T>
    static void Dispose(std::unique_ptr<T>& slot) {
        if (!slot) return;
        if constexpr (requires { slot->Dispose(); }) slot->Dispose();
        slot.reset();
    }
};

} // namespace Helpers
