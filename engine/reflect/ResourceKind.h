#pragma once

#include <string_view>
#include <type_traits>

// Marks a shared resource type as a field kind of the registry: a field holding
// std::shared_ptr<T> (or std::shared_ptr<const T>, or a list of them) is written in data as the
// resource's name and resolved through ResourceCache<T> (engine/data/ResourceCache.h), whose loader
// the type's module sets. Written in the type's header, in namespace nh:
//   NH_RESOURCE_KIND(AudioClip, "clip");
#define NH_RESOURCE_KIND(Type, KindName)                                                                               \
    template <>                                                                                                        \
    struct ResourceKindOf<Type> {                                                                                      \
        static constexpr std::string_view Name = KindName;                                                             \
    }

namespace nh {

// Not defined for types that are no resource.
template <class T>
struct ResourceKindOf;

template <class T>
concept NamedResource = requires {
    ResourceKindOf<std::remove_const_t<T>>::Name;
};

} // namespace nh
