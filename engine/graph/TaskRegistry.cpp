/*
 * Keeps the list of task types that graphs can name, and makes tasks from it. Declarations reach
 * Add, possibly during static initialisation, while lookups by name or type scan the list from the
 * front. Both run EnsureBuiltins first, and reading an entry fills in enumeration names that were
 * not known when it was declared.
 */
#include "engine/graph/TaskRegistry.h"

#include "engine/base/Log.h"

namespace nh {

namespace {
// A local static is built on first use, so static initialisers in other files can add to the list
// in whatever order they run.
std::vector<std::unique_ptr<TaskInfo>>& Entries() {
    static std::vector<std::unique_ptr<TaskInfo>> entries;
    return entries;
}

void EnsureBuiltins() {
    static bool done = false;
    if (done) return;
    // Set before registering, because declaring a built-in goes through Add, which calls this
    // function again.
    done = true;
    RegisterBuiltinTasks();
}

// Tasks declare themselves at static initialisation, possibly before the enumerations their
// parameters use are registered in another file: the enumeration's name is looked up again once
// the program runs, the first time the task's entry is read.
TaskInfo* WithEnumNames(TaskInfo* info) {
    if (!info || info->enumNamesResolved) return info;
    info->enumNamesResolved = true;
    std::unique_ptr<Task> probe;
    for (TaskParamInfo& param : info->params) {
        const bool enumKind = param.type.kind == VarKind::Enum ||
                              (param.type.kind == VarKind::List && param.type.element == VarKind::Enum);
        if (!enumKind || !param.type.typeName.empty()) continue;
        // One throwaway task serves all the parameters, and is made only when a name is missing.
        if (!probe) probe = info->make();
        const VarType declared = param.get(*probe).type();
        if (declared.kind == param.type.kind) param.type.typeName = declared.typeName;
    }
    return info;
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
            // The entry is overwritten in place, so its address and position stay; its parameters
            // start empty for the new declaration to fill.
            Log::Warning("Task type '", name, "' declared twice; the later declaration wins");
            *entry = TaskInfo{std::move(name), kind, type, std::move(make), {}, false};
            return *entry;
        }
    // Entries are held by pointer, so growth of the vector does not move a TaskInfo that a
    // Declaration still points to.
    Entries().push_back(std::make_unique<TaskInfo>(TaskInfo{std::move(name), kind, type, std::move(make), {}, false}));
    return *Entries().back();
}

const TaskInfo* TaskRegistry::Find(std::string_view name) {
    EnsureBuiltins();
    for (const auto& entry : Entries())
        if (entry->name == name) return WithEnumNames(entry.get());
    return nullptr;
}

const TaskInfo* TaskRegistry::FindByType(std::type_index type) {
    EnsureBuiltins();
    for (const auto& entry : Entries())
        if (entry->type == type) return WithEnumNames(entry.get());
    return nullptr;
}

const std::vector<std::unique_ptr<TaskInfo>>& TaskRegistry::All() {
    EnsureBuiltins();
    for (const auto& entry : Entries()) WithEnumNames(entry.get());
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
