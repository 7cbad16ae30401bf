#pragma once

#include <string>

#include "engine/graph/Graph.h"
#include "engine/graph/Task.h"
#include "engine/object/Transform.h"

namespace nh {

// The tasks every graph can use; declared in the registry under the names in their comments.

// "SendEvent": sends `event` to the graph of `target` (default: this graph) and succeeds.
class SendEventTask : public ActionTask {
public:
    Param<std::string> event;
    Param<Ref<GameObject>> target;

protected:
    void OnExecute() override;
};

// "Log": writes `text` at `level` ("Info", "Warning" or "Error") and succeeds.
class LogTask : public ActionTask {
public:
    Param<std::string> text;
    Param<std::string> level{std::string("Info")};

protected:
    void OnExecute() override;
};

// "SetActive": shows or hides the descendant of the agent named `child` (the agent itself when empty),
// inactive ones included; fails when no such object exists.
class SetActiveTask : public ActionTask {
public:
    Param<std::string> child;
    Param<bool> active{true};

protected:
    void OnExecute() override;
};

// "SetPosition": puts `target` (the agent's own transform when unset) at the world point `position`.
class SetPositionTask : public ActionTask {
public:
    Param<Ref<Transform>> target;
    Param<Vector3> position;

protected:
    void OnExecute() override;
};

// "Wait": succeeds after `seconds` of game time.
class WaitTask : public ActionTask {
public:
    Param<float> seconds{1.0f};

protected:
    void OnExecute() override;
    void OnUpdate() override;
};

// "SetBool", "SetInt", "SetFloat", "SetString", "SetVector3", "SetObject": writes `value` into the
// variable bound to `variable` and succeeds.
template <class T>
class SetVariableTask : public ActionTask {
public:
    Param<T> variable;
    Param<T> value;

protected:
    void OnExecute() override {
        variable.Set(value.value());
        EndAction(true);
    }
};

// "SetEnum": writes the enumerator named `value` (or its number) into the enumeration variable
// `variable`, of whatever enumeration the variable declares; fails, logged, when the name is not one
// of its enumerators.
class SetEnumTask : public ActionTask {
public:
    Param<EnumValue> variable;
    Param<std::string> value;

protected:
    void OnExecute() override;
};

// "GetComponent": writes the component of type `component` (a registered type name, "Transform"
// included) on `object` (the agent when empty) into the component variable `variable`; fails, logged,
// when there is no such object or component.
class GetComponentTask : public ActionTask {
public:
    Param<Ref<GameObject>> object;
    Param<std::string> component;
    Param<Ref<Component>> variable;

protected:
    void OnExecute() override;
};

// "AddInt", "AddFloat": adds `value` to `variable` and succeeds.
template <class T>
class AddVariableTask : public ActionTask {
public:
    Param<T> variable;
    Param<T> value;

protected:
    void OnExecute() override {
        variable.Set(variable.value() + value.value());
        EndAction(true);
    }
};

// "CheckBool", "CheckString", "CheckObject": true when `a` equals `b`.
template <class T>
class CheckEqualTask : public ConditionTask {
public:
    Param<T> a;
    Param<T> b;

protected:
    bool OnCheck() override { return a.value() == b.value(); }
};

// "CompareInt", "CompareFloat": `a` against `b` with `comparison` ("==", "!=", "<", "<=", ">", ">=").
template <class T>
class CompareTask : public ConditionTask {
public:
    Param<T> a;
    Param<T> b;
    Param<std::string> comparison{std::string("==")};

protected:
    std::string OnInit() override;
    bool OnCheck() override;
};

// "CallOperation": calls a registered operation (the ones scene events call) on `target` (the agent when
// empty), or on its component of type `component`. `arg` is the argument as text: "true"/"false", a number,
// an enumerator's name, or the text itself; empty for operations without one. Fails, with the reason
// logged, when the object, component or operation is missing or the text does not fit.
class CallOperationTask : public ActionTask {
public:
    Param<Ref<GameObject>> target;
    Param<std::string> component;
    Param<std::string> op;
    Param<std::string> arg;

protected:
    void OnExecute() override;
};

// "GetListItem": copies entry `index` of `list` into the variable named `saveIn`. A reference entry is
// fitted to that variable's type: an Object variable gets the entry's object, a Component variable of
// another type the component of that type on the entry's object. Fails (logged) when the index is
// outside the list, the variable is missing or the entry cannot be fitted to it.
class GetListItemTask : public ActionTask {
public:
    Param<Value::List> list;
    Param<int> index;
    Param<std::string> saveIn;

protected:
    void OnExecute() override;
};

// "CheckEvent": true once after `event` was sent to the graph (it latches events that arrive while
// the condition is enabled and reports each once).
class CheckEventTask : public ConditionTask, public GraphEventListener {
public:
    Param<std::string> event;
    ~CheckEventTask() override;
    bool OnGraphEvent(const GraphEvent& e) override;

protected:
    bool OnCheck() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool latched_ = false;
    GraphOwner* listeningTo_ = nullptr;
};

} // namespace nh
