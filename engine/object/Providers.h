#pragma once

#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/object/Ref.h"
#include "engine/object/World.h"

namespace nh {

// One-per-world parts found by an interface they implement. Code that may run without the part declares the
// interface it needs; the part provides itself while it is enabled and withdraws when it goes; the caller
// asks for the interface and skips what is absent. A provider that is destroyed without withdrawing reads as
// absent, as any destroyed object does.
class Providers : public WorldService {
public:
    static Providers& Of(World& world) { return world.Service<Providers>(); }

    // `part` serves as Interface until withdrawn; the newest provider of an interface is the one found.
    template <class Interface, class Part>
    void Provide(Part& part) {
        static_assert(std::is_base_of_v<Interface, Part> && std::is_base_of_v<Object, Part>);
        Withdraw<Interface>(part);
        entries_.push_back({typeid(Interface), Ref<Object>(&part), static_cast<Interface*>(&part)});
    }
    template <class Interface, class Part>
    void Withdraw(Part& part) {
        const Object* owner = &part;
        std::erase_if(entries_, [&](const Entry& e) { return e.type == typeid(Interface) && e.owner.Get() == owner; });
    }
    // The newest live provider of Interface, or null.
    template <class Interface>
    Interface* Find() const {
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
            if (it->type == typeid(Interface) && it->owner) return static_cast<Interface*>(it->as);
        return nullptr;
    }

private:
    friend class World;
    explicit Providers(World&) {}

    struct Entry {
        std::type_index type;
        Ref<Object> owner;
        void* as; // the owner seen as the interface
    };
    std::vector<Entry> entries_;
};

} // namespace nh
