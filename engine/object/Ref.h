#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <type_traits>

#include "engine/object/Object.h"

namespace nh {

// Weak reference to a scene object or component. Anything kept across frames (fields, statics,
// routine captures, handlers) holds one of these: once the target is destroyed, every Ref to it reads
// as empty, so "a destroyed object compares as missing" holds everywhere.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : handle_(object ? static_cast<const Object*>(object)->handle() : ObjectHandle{}) {}
    Ref(T& object) : Ref(&object) {}
    template <class U>
    requires std::convertible_to<U*, T*> Ref(const Ref<U>& other) : handle_(other.handle()) {}

    // The target, or nullptr when it was never set or has been destroyed.
    T* Get() const { return static_cast<T*>(ObjectTable::Resolve(handle_)); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    ObjectHandle handle() const { return handle_; }
    void Reset() { handle_ = {}; }

    // Same target (two empty references are equal, as are two references to one destroyed object).
    template <class U>
    bool operator==(const Ref<U>& other) const {
        const bool a = Get() != nullptr, b = other.Get() != nullptr;
        if (!a || !b) return a == b;
        return handle_ == other.handle();
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* object) const { return Get() == object; }

    // Down-cast checked at run time: empty when the target is not a U.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }

private:
    ObjectHandle handle_;
};

} // namespace nh

template <class T>
struct std::hash<nh::Ref<T>> {
    size_t operator()(const nh::Ref<T>& ref) const noexcept {
        return std::hash<uint64_t>()((uint64_t(ref.handle().generation) << 32) | ref.handle().index);
    }
};
