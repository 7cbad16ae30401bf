/*
 * Resolves each authored call to a live object or one of its components and hands it to
 * TypeRegistry::Invoke; a call that can't be resolved is logged and skipped, so the later ones
 * still run.
 */
#include "engine/reflect/SceneEvent.h"

#include "engine/base/Log.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh {

void SceneEventBase::InvokeCalls(const OpArg* dynamicValue) const {
    if (calls_.empty()) return;
    // A copy: an operation may edit this event (or destroy its owner) while we walk it.
    const std::vector<SceneEventCall> calls = calls_;
    for (const SceneEventCall& call : calls) {
        GameObject* go = call.target.Get();
        if (!go) {
            Log::Warning("Event call \"", call.op, "\" skipped: its target \"", call.targetId, "\" is gone");
            continue;
        }
        Object* target = go;
        if (!call.component.empty()) {
            target = TypeRegistry::FindComponent(*go, call.component);
            if (!target) {
                Log::Warning("Event call \"", call.component, ".", call.op, "\" skipped: \"", go->name(),
                             "\" has no such component");
                continue;
            }
        }
        // With a null `dynamicValue`, as SceneEvent passes, even a call marked dynamic uses its
        // authored `arg`.
        TypeRegistry::Invoke(*target, call.op, call.dynamic && dynamicValue ? *dynamicValue : call.arg);
    }
}

} // namespace nh
