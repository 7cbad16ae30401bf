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
//
// T may also be an interface that components implement (a class not derived from Object): the
// reference then holds the component that implements it and reads it back as the interface.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : handle_(HandleOf(object)) {}
    Ref(T& object) : Ref(&object) {}
    template <class U>
    requires std::convertible_to<U*, T*> Ref(const Ref<U>& other) : handle_(other.handle()) {}

    // The target, or nullptr when it was never set or has been destroyed.
    T* Get() const {
        if constexpr (std::is_base_of_v<Object, T>)
            return static_cast<T*>(ObjectTable::Resolve(handle_));
        else
            return dynamic_cast<T*>(ObjectTable::Resolve(handle_));
    }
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
    static ObjectHandle HandleOf(const T* object) {
        const Object* target = nullptr;
        if constexpr (std::is_base_of_v<Object, T>)
            target = object;
        else
            target = dynamic_cast<const Object*>(object);
        return target ? target->handle() : ObjectHandle{};
    }

    ObjectHandle handle_;
};

} // namespace nh

template <class T>
struct std::hash<nh::Ref<T>> {
    size_t operator()(const nh::Ref<T>& ref) const noexcept {
        return std::hash<uint64_t>()((uint64_t(ref.handle().generation) << 32) | ref.handle().index);
    }
};
