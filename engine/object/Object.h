#pragma once

#include <cstdint>
#include <string>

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

// The table behind Ref<T>: slot index and generation give O(1) liveness checks with no ownership.
class ObjectTable {
public:
    static ObjectHandle Register(Object* object);
    static void Invalidate(ObjectHandle handle);
    static void Release(ObjectHandle handle);
    static Object* Resolve(ObjectHandle handle);
    static size_t LiveCount();
};

} // namespace nh
