#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace nh {

class Component;

// Components with one per-frame hook, in (execution order, creation order). Safe against changes
// while it is being walked. Removal only clears the component's membership bit (O(1)); the entry is
// dropped at the next walk or compaction, so destroying thousands of components stays linear.
class UpdateList {
public:
    // `callbackBit` marks the hook in Component::callbackUnused_; `slot` (0..3) picks this list's
    // membership bits in Component::listBits_.
    UpdateList(uint8_t callbackBit, int slot)
        : bit_(callbackBit), member_(uint8_t(1u << (2 * slot))), present_(uint8_t(2u << (2 * slot))) {}

    void Add(Component* component);
    void Remove(Component* component);
    // Drops removed entries; must run before removed components are freed.
    void Compact();

    // Calls `call` on each member; one whose hook turned out not to be overridden leaves the list.
    template <class F>
    void ForEach(F&& call);

    size_t size() const { return items_.size(); }

private:
    void Insert(Component* component);
    void Settle();
    bool Unused(const Component* component) const;
    bool IsMember(const Component* component) const;
    static bool Before(const Component* a, const Component* b);

    uint8_t bit_;
    uint8_t member_;
    uint8_t present_;
    std::vector<Component*> items_;
    std::vector<Component*> additions_;
    int walking_ = 0;
    bool holes_ = false;
};

} // namespace nh

#include "engine/object/Component.h"

namespace nh {

template <class F>
void UpdateList::ForEach(F&& call) {
    ++walking_;
    for (size_t i = 0; i < items_.size(); ++i) {
        Component* component = items_[i];
        if (!IsMember(component)) continue;
        call(component);
        if (IsMember(component) && Unused(component)) Remove(component);
    }
    --walking_;
    if (walking_ == 0) Settle();
}

} // namespace nh
