#include "engine/graph/TaskRegistry.h"

#include "engine/base/Log.h"

namespace nh {

namespace {
std::vector<std::unique_ptr<TaskInfo>>& Entries() {
    static std::vector<std::unique_ptr<TaskInfo>> entries;
    return entries;
}

void EnsureBuiltins() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterBuiltinTasks();
}
} // namespace

const TaskParamInfo* TaskInfo::FindParam(std::string_view param) const {
    for (const auto& p : params)
        if (p.name == param) return &p;
    return nullptr;
}

TaskInfo& TaskRegistry::Add(std::string name, TaskKind kind, std::type_index type,
                            std::function<std::unique_ptr<Task>()> make) {
    EnsureBuiltins();
    for (auto& entry : Entries())
        if (entry->name == name) {
            Log::Warning("Task type '", name, "' declared twice; the later declaration wins");
            *entry = TaskInfo{std::move(name), kind, type, std::move(make), {}};
            return *entry;
        }
    Entries().push_back(std::make_unique<TaskInfo>(TaskInfo{std::move(name), kind, type, std::move(make), {}}));
    return *Entries().back();
}

const TaskInfo* TaskRegistry::Find(std::string_view name) {
    EnsureBuiltins();
    for (const auto& entry : Entries())
        if (entry->name == name) return entry.get();
    return nullptr;
}

const TaskInfo* TaskRegistry::FindByType(std::type_index type) {
    EnsureBuiltins();
    for (const auto& entry : Entries())
        if (entry->type == type) return entry.get();
    return nullptr;
}

const std::vector<std::unique_ptr<TaskInfo>>& TaskRegistry::All() {
    EnsureBuiltins();
    return Entries();
}

std::unique_ptr<Task> TaskRegistry::Create(std::string_view name) {
    const TaskInfo* info = Find(name);
    if (!info) return nullptr;
    auto task = info->make();
    task->SetNames(info->name, {});
    return task;
}

} // namespace nh
