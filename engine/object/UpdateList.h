#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace nh {

class Component;

// Components with one per-frame hook, in (execution order, creation order). Safe against changes
// while it is being walked: removals leave holes, additions wait until the walk ends.
class UpdateList {
public:
    explicit UpdateList(uint8_t bit) : bit_(bit) {}

    void Add(Component* component);
    void Remove(Component* component);

    // Calls `call` on each entry; an entry whose hook turned out not to be overridden leaves the list.
    template <class F>
    void ForEach(F&& call);

    size_t size() const { return items_.size(); }

private:
    void Insert(Component* component);
    void Settle();
    bool Unused(Component* component) const;
    static bool Before(const Component* a, const Component* b);

    uint8_t bit_;
    std::vector<Component*> items_;
    std::vector<Component*> additions_;
    int walking_ = 0;
    bool holes_ = false;
};

template <class F>
void UpdateList::ForEach(F&& call) {
    ++walking_;
    for (size_t i = 0; i < items_.size(); ++i) {
        Component* component = items_[i];
        if (!component) continue;
        call(component);
        if (items_[i] == component && Unused(component)) {
            items_[i] = nullptr;
            holes_ = true;
        }
    }
    --walking_;
    if (walking_ == 0) Settle();
}

} // namespace nh
