#include "engine/object/UpdateList.h"

#include "engine/object/Component.h"

namespace nh {

bool UpdateList::Before(const Component* a, const Component* b) {
    if (a->executionOrder_ != b->executionOrder_) return a->executionOrder_ < b->executionOrder_;
    return a->sequence_ < b->sequence_;
}

bool UpdateList::Unused(Component* component) const { return (component->callbackUnused_ & bit_) != 0; }

void UpdateList::Add(Component* component) {
    if (Unused(component)) return;
    if (walking_ > 0) {
        additions_.push_back(component);
        return;
    }
    Insert(component);
}

void UpdateList::Insert(Component* component) {
    auto at = std::upper_bound(items_.begin(), items_.end(), component, &UpdateList::Before);
    items_.insert(at, component);
}

void UpdateList::Remove(Component* component) {
    std::erase(additions_, component);
    auto it = std::find(items_.begin(), items_.end(), component);
    if (it == items_.end()) return;
    if (walking_ > 0) {
        *it = nullptr;
        holes_ = true;
    } else {
        items_.erase(it);
    }
}

void UpdateList::Settle() {
    if (holes_) {
        std::erase(items_, nullptr);
        holes_ = false;
    }
    if (!additions_.empty()) {
        std::vector<Component*> pending;
        pending.swap(additions_);
        for (Component* c : pending) Insert(c);
    }
}

} // namespace nh
