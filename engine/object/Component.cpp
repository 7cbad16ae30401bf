/*
 * Gives components their shared plumbing: class numbers, execution orders, and calls forwarded to
 * the owning object and its world. Most members dereference the object pointer unchecked, so they
 * need an attached component. Routines run in the world's runner under this component's handle,
 * which StopAllRoutines later uses to find them.
 */
#include "engine/object/Component.h"

#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/object/ExecutionOrder.h"
#include "engine/object/World.h"

namespace nh {

namespace {
// A function-local static is built on first use, so static initializers in other sources can
// register orders safely.
std::unordered_map<std::type_index, int>& Orders() {
    static std::unordered_map<std::type_index, int> orders;
    return orders;
}
} // namespace

uint32_t detail::ComponentClassId(const std::type_info& type) {
    static std::unordered_map<std::type_index, uint32_t> ids;
    // The size is read before insertion, so the first type gets 1, the second 2; 0 stays free to
    // mean unattached.
    auto [it, added] = ids.try_emplace(type, static_cast<uint32_t>(ids.size() + 1));
    return it->second;
}

void SetExecutionOrder(std::type_index type, int order) { Orders()[type] = order; }

int ExecutionOrderOf(std::type_index type) {
    auto it = Orders().find(type);
    return it == Orders().end() ? 0 : it->second;
}

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
World& Component::world() const { return gameObject_->world(); }
const std::string& Component::name() const { return gameObject_->name(); }
const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view tag) const { return gameObject_->CompareTag(tag); }

void Component::SetEnabled(bool enabled) { world().SetComponentEnabled(*this, enabled); }

bool Component::isActiveAndEnabled() const { return alive() && enabled_ && gameObject_->activeInHierarchy(); }

int Component::executionOrder() const { return executionOrder_; }

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!alive() || !gameObject_->activeInHierarchy()) {
        Log::Error("Routine couldn't be started because the game object '" + gameObject_->name() + "' is inactive");
        return {};
    }
    RoutineRunner::StartOptions options;
    options.owner = handle();
    // Counted before Start because the first step runs inside it and may call StopAllRoutines,
    // which returns early on zero.
    ++routineCount_;
    return world().routines().Start(std::move(routine), options);
}

void Component::StopRoutine(RoutineHandle handle) {
    // A component not yet attached has no world of its own; any handle it holds is the current one's.
    World* owner = gameObject_ ? &world() : World::CurrentOrNull();
    if (owner) owner->routines().Kill(handle);
}

void Component::StopAllRoutines() {
    if (routineCount_ == 0) return;
    // Cleared before the kill, so a routine started during it still counts.
    routineCount_ = 0;
    world().routines().KillOwnedBy(handle());
}

} // namespace nh
