#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nh {

// A slot in the object table plus the generation it was handed out with. Index 0 is never used, so a
// zero handle is the empty reference.
struct ObjectHandle {
    uint32_t index = 0;
    uint32_t generation = 0;

    friend bool operator==(ObjectHandle, ObjectHandle) = default;
    explicit operator bool() const { return index != 0; }
};

// Base of everything a weak reference can point at (scene objects and components). Objects are
// registered in the process-wide table on construction; the handle goes stale the moment the object
// is destroyed, while its memory stays valid until the end of that frame.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectHandle handle() const { return handle_; }
    // False from the moment the object is destroyed (deferred destroys: from the end of the frame).
    bool alive() const { return alive_; }
    // Unique for the life of the process; handy in logs and as a map key.
    uint64_t instanceId() const { return (uint64_t(handle_.generation) << 32) | handle_.index; }

protected:
    // Called by the world when the object is destroyed: every Ref to it reads as empty from here on.
    void MarkDestroyed();
    friend class World;

private:
    ObjectHandle handle_;
    bool alive_ = true;
};

namespace detail {
struct ObjectSlot {
    Object* object = nullptr;
    uint32_t generation = 1;
    bool live = false;
};
struct ObjectSlots {
    std::vector<ObjectSlot> slots; // slot 0 is the null handle, reserved on first use
    std::vector<uint32_t> freeSlots;
    size_t liveCount = 0;
};
// Constant-initialised, so it is usable at any point of start-up; inline so that the liveness check
// behind every Ref and hub handler compiles to a bounds check and two loads.
constinit inline ObjectSlots objectSlots;
} // namespace detail

// The table behind Ref<T>: slot index and generation give O(1) liveness checks with no ownership.
class ObjectTable {
public:
    static ObjectHandle Register(Object* object);
    static void Invalidate(ObjectHandle handle);
    static void Release(ObjectHandle handle);
    static Object* Resolve(ObjectHandle handle) {
        const auto& slots = detail::objectSlots.slots;
        if (handle.index == 0 || handle.index >= slots.size()) return nullptr;
        const detail::ObjectSlot& slot = slots[handle.index];
        return (slot.live && slot.generation == handle.generation) ? slot.object : nullptr;
    }
    static size_t LiveCount() { return detail::objectSlots.liveCount; }
};

} // namespace nh
