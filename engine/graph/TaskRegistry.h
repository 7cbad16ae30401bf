#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/graph/Task.h"

namespace nh {

enum class TaskKind { Action, Condition };

struct TaskParamInfo {
    std::string name;
    VarType type;
    std::function<ParamBase&(Task&)> get;
};

struct TaskInfo {
    std::string name;
    TaskKind kind = TaskKind::Action;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Task>()> make;
    std::vector<TaskParamInfo> params;
    bool enumNamesResolved = false; // the registry's own bookkeeping

    const TaskParamInfo* FindParam(std::string_view param) const;
};

// Task types by name, with their parameters, for graph files. Declared next to the task class, one
// line per parameter:
//
//   TaskRegistry::Action<WaitTask>("Wait")
//       .Param("seconds", &WaitTask::seconds);
//
// Game tasks declare themselves from a static initialiser in their own .cpp with NH_REGISTER_TASKS; the
// modules are linked whole, so every program has them.
class TaskRegistry {
public:
    template <class T>
    class Declaration {
    public:
        explicit Declaration(TaskInfo& info) : info_(&info) {}
        template <class P>
        Declaration& Param(std::string name, nh::Param<P> T::*member, VarType type = {}) {
            if (type.kind == VarKind::None) type = nh::Param<P>().type();
            info_->params.push_back({std::move(name), std::move(type),
                                     [member](Task& task) -> ParamBase& { return static_cast<T&>(task).*member; }});
            return *this;
        }

    private:
        TaskInfo* info_;
    };

    template <class T>
    static Declaration<T> Action(std::string name) {
        static_assert(std::is_base_of_v<ActionTask, T>);
        return Declaration<T>(Add(std::move(name), TaskKind::Action, typeid(T), [] { return std::make_unique<T>(); }));
    }
    template <class T>
    static Declaration<T> Condition(std::string name) {
        static_assert(std::is_base_of_v<ConditionTask, T>);
        return Declaration<T>(
            Add(std::move(name), TaskKind::Condition, typeid(T), [] { return std::make_unique<T>(); }));
    }

    static const TaskInfo* Find(std::string_view name);
    static const TaskInfo* FindByType(std::type_index type);
    static const std::vector<std::unique_ptr<TaskInfo>>& All();
    // Makes a task with its names set; null when the name is unknown.
    static std::unique_ptr<Task> Create(std::string_view name);

private:
    static TaskInfo& Add(std::string name, TaskKind kind, std::type_index type,
                         std::function<std::unique_ptr<Task>()> make);
};

// Declares the built-in tasks (called on the registry's first use).
void RegisterBuiltinTasks();

} // namespace nh

// Declares the graph tasks of one source file at static initialisation, next to the task classes:
//
//   NH_REGISTER_TASKS(Waiting) {
//       nh::TaskRegistry::Action<WaitTask>("Wait").Param("seconds", &WaitTask::seconds);
//   }
#define NH_REGISTER_TASKS(Group)                                                                                       \
    static void nhRegisterTasks_##Group();                                                                             \
    [[maybe_unused]] static const bool nhTaskRegistration_##Group = (nhRegisterTasks_##Group(), true);                 \
    static void nhRegisterTasks_##Group()
