/*
 * Implements the stock actions and conditions of a graph and registers them under text names. An
 * action does its work in OnExecute and reports success or failure through EndAction; most
 * failures log an error first and leave their target untouched. Conditions answer OnCheck, and the
 * event condition also listens to its graph owner while enabled, remembering an event until the
 * next check. Parameters are read through value() at the time a task runs, so a bound one follows
 * its variable. RegisterBuiltinTasks has to run before these tasks can be found by name.
 */
#include "engine/graph/BuiltinTasks.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/graph/GraphOwner.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh {

// With no target the event goes to this graph's own owner. A target that is bound or set must lead
// to an object with a GraphOwner; otherwise the task fails and does not fall back to its own
// graph.
void SendEventTask::OnExecute() {
    GraphOwner* to = owner();
    if (target.isBound() || target.value()) {
        GameObject* go = target.value().Get();
        to = go ? go->GetComponent<GraphOwner>() : nullptr;
        if (!to) {
            LogError("the target has no graph owner");
            EndAction(false);
            return;
        }
    }
    // Copied to a local, like the receiver, so that nothing of this task is read once EndAction
    // has run.
    const std::string name = event.value();
    // End first: the event may switch this graph away from the state that runs this task.
    EndAction(true);
    if (to) to->SendEvent(name);
}

// Levels are matched exactly, including case, and any text other than "Error" or "Warning" logs as
// information.
void LogTask::OnExecute() {
    const std::string l = level.value();
    if (l == "Error")
        Log::Error(text.value());
    else if (l == "Warning")
        Log::Warning(text.value());
    else
        Log::Info(text.value());
    EndAction(true);
}

// Checks at once on starting, so a wait of zero or negative seconds ends without needing an
// update.
void WaitTask::OnExecute() { OnUpdate(); }
void WaitTask::OnUpdate() {
    // The duration is read again on each call, so changing a bound variable midway lengthens or
    // shortens the running wait.
    if (elapsedTime() >= seconds.value()) EndAction(true);
}

template <class T>
std::string CompareTask<T>::OnInit() {
    static const char* known[] = {"==", "!=", "<", "<=", ">", ">="};
    for (const char* k : known)
        if (comparison.isBound() || comparison.value() == k) return {};
    return Str("unknown comparison '", comparison.value(), "'");
}

template <class T>
bool CompareTask<T>::OnCheck() {
    const T x = a.value(), y = b.value();
    const std::string c = comparison.value();
    if (c == "==") return x == y;
    if (c == "!=") return x != y;
    if (c == "<") return x < y;
    if (c == "<=") return x <= y;
    if (c == ">") return x > y;
    if (c == ">=") return x >= y;
    return false;
}

// Covers destruction while still enabled; after OnDisable the pointer is null and there is nothing
// to undo.
CheckEventTask::~CheckEventTask() {
    if (listeningTo_) listeningTo_->RemoveListener(this);
}

// Runs when the owner delivers an event, possibly well before the next OnCheck, so the match is
// stored in latched_. Several matching events before one check count as one.
bool CheckEventTask::OnGraphEvent(const GraphEvent& e) {
    if (e.name != event.value()) return false;
    latched_ = true;
    return true;
}

// Reading the latch also clears it, so one event makes one check true and the following check
// false.
bool CheckEventTask::OnCheck() {
    const bool was = latched_;
    latched_ = false;
    return was;
}

// Drops any event left from an earlier activation before listening starts. The owner is remembered
// so that removal later goes to the same one the listener was added to.
void CheckEventTask::OnEnable() {
    latched_ = false;
    listeningTo_ = owner();
    if (listeningTo_) listeningTo_->AddListener(this);
}

void CheckEventTask::OnDisable() {
    if (listeningTo_) listeningTo_->RemoveListener(this);
    listeningTo_ = nullptr;
    latched_ = false;
}

namespace {

// Searches depth first and does not test the root itself. A child's whole subtree is searched
// before its next sibling: if the root has children A and B, and A also has a child B, the one
// under A is returned. Returns null when no name matches.
GameObject* FindDescendant(GameObject& root, std::string_view name) {
    for (Transform* child : root.transform().children()) {
        GameObject& go = child->gameObject();
        if (go.name() == name) return &go;
        if (GameObject* deeper = FindDescendant(go, name)) return deeper;
    }
    return nullptr;
}

} // namespace

void SetActiveTask::OnExecute() {
    GameObject* agent = agentObject();
    const std::string name = child.value();
    // An empty child name means the agent itself. Without an agent both branches give null, which
    // the check below turns into a failure.
    GameObject* target = agent && !name.empty() ? FindDescendant(*agent, name) : agent;
    if (!target) {
        LogError("no object named '" + name + "' under the agent");
        EndAction(false);
        return;
    }
    target->SetActive(active.value());
    EndAction(true);
}

namespace {

// The operation's argument from its text form; false when the text does not fit the operation.
bool ArgFromText(const OpInfo& info, const std::string& text, OpArg& out) {
    // Enum arguments may be given by name, such as the text of one of the registered values. Text
    // that matches no name falls through to the switch, so a number can still be read if the
    // operation takes an int.
    if (info.enumType != std::type_index(typeid(void))) {
        if (const auto* names = TypeRegistry::EnumNames(info.enumType))
            for (const auto& [name, value] : *names)
                if (name == text) {
                    out = OpArg::Int(static_cast<int>(value));
                    return true;
                }
    }
    char* end = nullptr;
    switch (info.arg) {
    // An operation without an argument accepts only empty text, so a leftover argument is reported
    // instead of ignored.
    case ArgKind::None: out = OpArg::None(); return text.empty();
    case ArgKind::Bool:
        if (text != "true" && text != "false") return false;
        out = OpArg::Bool(text == "true");
        return true;
    case ArgKind::Int: {
        const long value = std::strtol(text.c_str(), &end, 10);
        // A leftover character at end means the text was not wholly a number: "12x" stops at the x
        // and is refused. Empty text needs its own test, because there end already points at the
        // terminator.
        if (text.empty() || *end || value < INT32_MIN || value > INT32_MAX) return false;
        out = OpArg::Int(static_cast<int>(value));
        return true;
    }
    case ArgKind::Float: {
        const float value = std::strtof(text.c_str(), &end);
        // The parser accepts "inf" and "nan", and turns a number too large for a float into
        // infinity; isfinite keeps all of these out.
        if (text.empty() || *end || !std::isfinite(value)) return false;
        out = OpArg::Float(value);
        return true;
    }
    case ArgKind::String: out = OpArg::String(text); return true;
    // An object reference has no text form here, so operations that take one cannot be called from
    // this task.
    case ArgKind::Object: return false;
    }
    return false;
}

} // namespace

// Finds the object, then the component on it, then the operation on the type, then converts the
// argument, and stops with its own message at the first step that fails. The operation is invoked
// only after all of these succeed.
void CallOperationTask::OnExecute() {
    // The condition groups as (bound or set) ? target : agent. A target that is given but resolves
    // to nothing is an error and does not redirect the call to the agent.
    GameObject* object = target.isBound() || target.value() ? target.value().Get() : agentObject();
    if (!object) {
        LogError("no target object");
        EndAction(false);
        return;
    }
    Object* callee = object;
    const std::string type = component.value();
    // With no component name the call is made on the game object itself, and the operation is then
    // looked up in GameObject's type information.
    if (!type.empty()) {
        callee = TypeRegistry::FindComponent(*object, type);
        if (!callee) {
            LogError(Str("'", object->name(), "' has no ", type));
            EndAction(false);
            return;
        }
    }
    const TypeInfo* info = type.empty() ? TypeRegistry::Find<GameObject>() : TypeRegistry::Find(type);
    const OpInfo* operation = info ? info->FindOp(op.value()) : nullptr;
    if (!operation) {
        LogError(Str(type.empty() ? "GameObject" : type, " has no operation '", op.value(), "'"));
        EndAction(false);
        return;
    }
    // Conversion needs the operation found above, because its argument kind decides how the text
    // is read: "1" is a valid int, float or string but not a valid bool.
    OpArg value;
    if (!ArgFromText(*operation, arg.value(), value)) {
        LogError(Str("'", arg.value(), "' is not an argument of ", op.value()));
        EndAction(false);
        return;
    }
    // The task succeeds or fails with the result of the call.
    EndAction(TypeRegistry::Invoke(*callee, op.value(), value));
}

// Copies one list entry into the variable named by saveIn, converting component references where
// the variable asks for an object or another component type.
void GetListItemTask::OnExecute() {
    const Value::List items = list.value();
    const int at = index.value();
    Blackboard* board = blackboard();
    Variable* variable = board ? board->Find(saveIn.value()) : nullptr;
    // The variable must already exist, because its type steers the conversion below. SetValue
    // alone would have added a missing one with the type of the entry.
    if (!variable) {
        LogError(Str("no variable '", saveIn.value(), "' to save the list entry in"));
        EndAction(false);
        return;
    }
    // Valid indices run from 0 to size - 1, so an empty list refuses every index.
    if (at < 0 || at >= static_cast<int>(items.size())) {
        LogError(Str("index ", at, " is outside the list of ", items.size()));
        EndAction(false);
        return;
    }
    Value item = items[static_cast<size_t>(at)];
    // Stays null for entries that are not component references or whose component is gone; such
    // entries skip the conversion and are judged as they are.
    const Component* component = nullptr;
    if (const auto* ref = item.As<Ref<Component>>()) component = ref->Get();
    if (component && variable->type.kind == VarKind::Object) {
        // An object variable receives the object that carries the component, so a list of
        // Transforms can feed a GameObject variable.
        item = Value(Ref<GameObject>(&component->gameObject()));
    } else if (component && variable->type.kind == VarKind::Component && !variable->type.typeName.empty()) {
        // The entry's own component when it is of that type, else its object's one.
        item = Value(Ref<Component>(TypeRegistry::FindComponent(component->gameObject(), variable->type.typeName)));
    }
    // Taken after the conversion because it points into item. It catches a component reference
    // that leads nowhere, either because the entry was already dead or because FindComponent found
    // no component of the wanted type. Other kinds of value give null here and are left to Fits.
    const auto* fitted = item.As<Ref<Component>>();
    if (!Fits(item, variable->type) || (fitted && !fitted->Get()) || !board->SetValue(variable->name, item)) {
        LogError(Str("entry ", at, " does not fit '", variable->name, "' (", variable->type.ToString(), ")"));
        EndAction(false);
        return;
    }
    EndAction(true);
}

// The variable's current value supplies the enumeration's type name, and the text is then resolved
// within that enumeration. On failure the variable keeps its value.
void SetEnumTask::OnExecute() {
    const EnumValue current = variable.value();
    const std::string& text = value.value();
    const std::optional<std::type_index> type = TypeRegistry::FindEnum(current.type);
    const std::vector<std::pair<std::string, int64_t>>* names = type ? TypeRegistry::EnumNames(*type) : nullptr;
    if (!names) {
        LogError(Str("'", current.type, "' is not a registered enumeration"));
        EndAction(false);
        return;
    }
    for (const auto& [name, number] : *names) {
        // Accepts the name or the exact decimal form of a registered number: for a value of 2, "2"
        // matches but "02" does not. A number that no registered name has is refused.
        if (name == text || std::to_string(number) == text) {
            variable.Set(EnumValue{current.type, static_cast<int>(number)});
            EndAction(true);
            return;
        }
    }
    LogError(Str("'", text, "' is not a value of ", current.type));
    EndAction(false);
}

// Looks on the given object, or on the agent when none is given. If the object or component is not
// found the variable keeps what it held, so a graph that goes on after the failure still sees the
// old reference.
void GetComponentTask::OnExecute() {
    GameObject* from = object.isBound() || object.value() ? object.value().Get() : agentObject();
    Component* found = from ? TypeRegistry::FindComponent(*from, component.value()) : nullptr;
    if (!found) {
        LogError(from ? Str("'", from->name(), "' has no ", component.value()) : std::string("no object"));
        EndAction(false);
        return;
    }
    variable.Set(Ref<Component>(found));
    EndAction(true);
}

void SetPositionTask::OnExecute() {
    Transform* moved = target.value().Get();
    // Any target that yields no Transform falls back to the agent, including one that is bound but
    // currently empty. This differs from CallOperation and GetComponent, where a given target that
    // resolves to nothing is a failure.
    if (!moved)
        if (GameObject* agent = agentObject()) moved = &agent->transform();
    if (!moved) {
        LogError("nothing to move");
        EndAction(false);
        return;
    }
    moved->SetPosition(position.value());
    EndAction(true);
}

// The strings are the keys by which a task and its parameters are registered, separate from the
// C++ names. Renaming a member is free, but changing a string affects whatever refers to the task
// by it.
void RegisterBuiltinTasks() {
    TaskRegistry::Action<SendEventTask>("SendEvent")
        .Param("event", &SendEventTask::event)
        .Param("target", &SendEventTask::target);
    TaskRegistry::Action<LogTask>("Log").Param("text", &LogTask::text).Param("level", &LogTask::level);
    TaskRegistry::Action<SetActiveTask>("SetActive")
        .Param("child", &SetActiveTask::child)
        .Param("active", &SetActiveTask::active);
    // The member's type does not say which component is meant, so the parameter's type is spelled
    // out as a Transform.
    TaskRegistry::Action<SetPositionTask>("SetPosition")
        .Param("target", &SetPositionTask::target, VarType{VarKind::Component, VarKind::None, "Transform"})
        .Param("position", &SetPositionTask::position);
    TaskRegistry::Action<WaitTask>("Wait").Param("seconds", &WaitTask::seconds);
    TaskRegistry::Action<CallOperationTask>("CallOperation")
        .Param("target", &CallOperationTask::target)
        .Param("component", &CallOperationTask::component)
        .Param("op", &CallOperationTask::op)
        .Param("arg", &CallOperationTask::arg);

    // One template serves all the plain setters, with the variable and the value sharing its type
    // argument. Supporting another type takes a new registration with its own name.
    TaskRegistry::Action<SetVariableTask<bool>>("SetBool")
        .Param("variable", &SetVariableTask<bool>::variable)
        .Param("value", &SetVariableTask<bool>::value);
    TaskRegistry::Action<SetVariableTask<int>>("SetInt")
        .Param("variable", &SetVariableTask<int>::variable)
        .Param("value", &SetVariableTask<int>::value);
    TaskRegistry::Action<SetVariableTask<float>>("SetFloat")
        .Param("variable", &SetVariableTask<float>::variable)
        .Param("value", &SetVariableTask<float>::value);
    TaskRegistry::Action<SetVariableTask<std::string>>("SetString")
        .Param("variable", &SetVariableTask<std::string>::variable)
        .Param("value", &SetVariableTask<std::string>::value);
    TaskRegistry::Action<SetVariableTask<Vector3>>("SetVector3")
        .Param("variable", &SetVariableTask<Vector3>::variable)
        .Param("value", &SetVariableTask<Vector3>::value);
    TaskRegistry::Action<SetVariableTask<Ref<GameObject>>>("SetObject")
        .Param("variable", &SetVariableTask<Ref<GameObject>>::variable)
        .Param("value", &SetVariableTask<Ref<GameObject>>::value);
    // A component reference of any type (a Transform, a SightDetectable) copied into a variable of that type.
    TaskRegistry::Action<SetVariableTask<Ref<Component>>>("SetComponent")
        .Param("variable", &SetVariableTask<Ref<Component>>::variable)
        .Param("value", &SetVariableTask<Ref<Component>>::value);
    // Not a SetVariableTask, because its value is text that must be looked up in the enumeration
    // of the variable.
    TaskRegistry::Action<SetEnumTask>("SetEnum")
        .Param("variable", &SetEnumTask::variable)
        .Param("value", &SetEnumTask::value);
    TaskRegistry::Action<GetComponentTask>("GetComponent")
        .Param("object", &GetComponentTask::object)
        .Param("component", &GetComponentTask::component)
        .Param("variable", &GetComponentTask::variable);
    TaskRegistry::Action<AddVariableTask<int>>("AddInt")
        .Param("variable", &AddVariableTask<int>::variable)
        .Param("value", &AddVariableTask<int>::value);
    TaskRegistry::Action<AddVariableTask<float>>("AddFloat")
        .Param("variable", &AddVariableTask<float>::variable)
        .Param("value", &AddVariableTask<float>::value);

    // These types are tested only for equality and take no comparison parameter; ordering is
    // offered for int and float through CompareTask.
    TaskRegistry::Condition<CheckEqualTask<bool>>("CheckBool")
        .Param("a", &CheckEqualTask<bool>::a)
        .Param("b", &CheckEqualTask<bool>::b);
    TaskRegistry::Condition<CheckEqualTask<std::string>>("CheckString")
        .Param("a", &CheckEqualTask<std::string>::a)
        .Param("b", &CheckEqualTask<std::string>::b);
    TaskRegistry::Condition<CheckEqualTask<Ref<GameObject>>>("CheckObject")
        .Param("a", &CheckEqualTask<Ref<GameObject>>::a)
        .Param("b", &CheckEqualTask<Ref<GameObject>>::b);
    TaskRegistry::Condition<CompareTask<int>>("CompareInt")
        .Param("a", &CompareTask<int>::a)
        .Param("b", &CompareTask<int>::b)
        .Param("comparison", &CompareTask<int>::comparison);
    TaskRegistry::Condition<CompareTask<float>>("CompareFloat")
        .Param("a", &CompareTask<float>::a)
        .Param("b", &CompareTask<float>::b)
        .Param("comparison", &CompareTask<float>::comparison);
    TaskRegistry::Condition<CheckEventTask>("CheckEvent").Param("event", &CheckEventTask::event);
    TaskRegistry::Action<GetListItemTask>("GetListItem")
        .Param("list", &GetListItemTask::list)
        .Param("index", &GetListItemTask::index)
        .Param("saveIn", &GetListItemTask::saveIn);
}

} // namespace nh
