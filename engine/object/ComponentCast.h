#pragma once

#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace nh {

class Component;

namespace detail {

// Every concrete component class gets a small dense number the first time one is attached. A lookup
// by type then asks a per-type table "is class N a T, and where is its T part?" instead of running a
// dynamic_cast (which compares type names, byte by byte, for every component it passes over).
uint32_t ComponentClassId(const std::type_info& type);

// The answer for one concrete class: not asked yet, not a T, or a T at this byte offset. The offset
// is the same for every object of one most-derived class, even through virtual bases.
struct CastEntry {
    enum class State : uint8_t { Unknown, No, Yes };
    State state = State::Unknown;
    std::ptrdiff_t offset = 0;
};

template <class T>
struct CastTable {
    static inline std::vector<CastEntry> entries;
};

} // namespace detail

template <class T>
T* ComponentAs(Component* component);

} // namespace nh
