/*
 * Keeps a sorted vector of components that may change while it is walked. Two bits on a component
 * say whether it belongs to the list and whether the vector still holds its entry. Removal clears
 * only the first; Compact and Settle, working when no walk runs, bring the vector back in line.
 */
#include "engine/object/UpdateList.h"

namespace nh {

bool UpdateList::Before(const Component* a, const Component* b) {
    if (a->executionOrder_ != b->executionOrder_) return a->executionOrder_ < b->executionOrder_;
    return a->sequence_ < b->sequence_;
}

bool UpdateList::Unused(const Component* component) const { return (component->callbackUnused_ & bit_) != 0; }

bool UpdateList::IsMember(const Component* component) const { return (component->listBits_ & member_) != 0; }

void UpdateList::Add(Component* component) {
    if (Unused(component) || IsMember(component)) return;
    component->listBits_ |= member_;
    if (component->listBits_ & present_) return; // its old entry is still in place, in order
    if (walking_ > 0) {
        additions_.push_back(component);
        return;
    }
    Insert(component);
}

void UpdateList::Insert(Component* component) {
    component->listBits_ |= present_;
    // Shifts the tail, which would upset a running walk's index, so Add queues instead while
    // walking_ is above 0.
    items_.insert(std::upper_bound(items_.begin(), items_.end(), component, &UpdateList::Before), component);
}

void UpdateList::Remove(Component* component) {
    if (!IsMember(component)) return;
    component->listBits_ &= uint8_t(~member_);
    holes_ = true;
}

void UpdateList::Compact() {
    if (walking_ > 0 || !holes_) return;
    holes_ = false;
    std::erase_if(items_, [this](Component* c) {
        if (IsMember(c)) return false;
        c->listBits_ &= uint8_t(~present_);
        return true;
    });
}

void UpdateList::Settle() {
    Compact();
    if (!additions_.empty()) {
        std::vector<Component*> pending;
        pending.swap(additions_);
        // Added, removed and added again during one walk, a component is queued twice; the present
        // bit lets one insert through.
        for (Component* c : pending)
            if (IsMember(c) && !(c->listBits_ & present_)) Insert(c);
    }
}

} // namespace nh
