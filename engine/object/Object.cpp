#include "engine/object/Object.h"

#include <vector>

namespace nh {

namespace {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
    bool live = false;
};

struct Table {
    std::vector<Slot> slots = std::vector<Slot>(1); // slot 0 is the null handle
    std::vector<uint32_t> freeSlots;
    size_t liveCount = 0;
};

Table& GetTable() {
    static Table table;
    return table;
}

} // namespace

ObjectHandle ObjectTable::Register(Object* object) {
    Table& t = GetTable();
    uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    Slot& slot = t.slots[index];
    slot.object = object;
    slot.live = true;
    ++t.liveCount;
    return {index, slot.generation};
}

void ObjectTable::Invalidate(ObjectHandle handle) {
    Table& t = GetTable();
    if (handle.index == 0 || handle.index >= t.slots.size()) return;
    Slot& slot = t.slots[handle.index];
    if (slot.generation != handle.generation || !slot.live) return;
    slot.live = false;
    --t.liveCount;
}

void ObjectTable::Release(ObjectHandle handle) {
    Table& t = GetTable();
    if (handle.index == 0 || handle.index >= t.slots.size()) return;
    Slot& slot = t.slots[handle.index];
    if (slot.generation != handle.generation) return;
    if (slot.live) --t.liveCount;
    slot.live = false;
    slot.object = nullptr;
    ++slot.generation; // stale handles can never match a later tenant of the slot
    t.freeSlots.push_back(handle.index);
}

Object* ObjectTable::Resolve(ObjectHandle handle) {
    Table& t = GetTable();
    if (handle.index == 0 || handle.index >= t.slots.size()) return nullptr;
    const Slot& slot = t.slots[handle.index];
    return (slot.live && slot.generation == handle.generation) ? slot.object : nullptr;
}

size_t ObjectTable::LiveCount() { return GetTable().liveCount; }

Object::Object() : handle_(ObjectTable::Register(this)) {}

Object::~Object() { ObjectTable::Release(handle_); }

void Object::MarkDestroyed() {
    if (!alive_) return;
    alive_ = false;
    ObjectTable::Invalidate(handle_);
}

} // namespace nh
