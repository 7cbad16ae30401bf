/*
 * Hands out and retires the slots behind object handles. Constructing an Object registers it,
 * MarkDestroyed stops its handle from resolving while the memory still exists, and the destructor
 * frees the slot for reuse. The table is process-wide and takes no lock.
 */
#include "engine/object/Object.h"

#include <vector>

namespace nh {

namespace {
detail::ObjectSlots& GetTable() {
    detail::ObjectSlots& t = detail::objectSlots;
    if (t.slots.empty()) t.slots.emplace_back(); // slot 0 is the null handle
    return t;
}
} // namespace

// The most recently freed slot is reused first. If slot 7 was released at generation 1, its next
// tenant gets {7, 2}, and an old {7, 1} no longer resolves.
ObjectHandle ObjectTable::Register(Object* object) {
    detail::ObjectSlots& t = GetTable();
    uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    detail::ObjectSlot& slot = t.slots[index];
    slot.object = object;
    slot.live = true;
    ++t.liveCount;
    return {index, slot.generation};
}

void ObjectTable::Invalidate(ObjectHandle handle) {
    detail::ObjectSlots& t = GetTable();
    if (handle.index == 0 || handle.index >= t.slots.size()) return;
    detail::ObjectSlot& slot = t.slots[handle.index];
    if (slot.generation != handle.generation || !slot.live) return;
    slot.live = false;
    --t.liveCount;
}

void ObjectTable::Release(ObjectHandle handle) {
    detail::ObjectSlots& t = GetTable();
    if (handle.index == 0 || handle.index >= t.slots.size()) return;
    detail::ObjectSlot& slot = t.slots[handle.index];
    if (slot.generation != handle.generation) return;
    // An object that went through MarkDestroyed was already taken off the count, so only one
    // deleted while still live is subtracted here.
    if (slot.live) --t.liveCount;
    slot.live = false;
    slot.object = nullptr;
    ++slot.generation; // stale handles can never match a later tenant of the slot
    t.freeSlots.push_back(handle.index);
}

Object::Object() : handle_(ObjectTable::Register(this)) {}

Object::~Object() { ObjectTable::Release(handle_); }

void Object::MarkDestroyed() {
    if (!alive_) return;
    alive_ = false;
    ObjectTable::Invalidate(handle_);
}

} // namespace nh
