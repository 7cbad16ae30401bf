#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/graph/Value.h"
#include "engine/object/Component.h"

namespace nh {

struct Variable {
    std::string name;
    VarType type;
    Value value;
};

class Blackboard;

// A variable looked up by name once and then reached directly. The cached slot is checked against
// the blackboard's revision, so a handle never outlives a variable that was removed or replaced.
class VarHandle {
public:
    VarHandle() = default;
    explicit VarHandle(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    Variable* Resolve(const Blackboard& board) const;

private:
    std::string name_;
    mutable const Blackboard* board_ = nullptr;
    mutable Variable* slot_ = nullptr;
    mutable uint64_t revision_ = 0;
};

// Named, typed variables shared by the tasks of a graph (and by code that talks to the graph). A
// component, so graphs on several objects can share one and the save tasks find it on the agent.
//
// Reading a missing variable or with the wrong type logs a warning once per name and gives the
// type's default. Writing a missing variable adds it (with a warning once), so a value written by code
// before the graph declared it is not lost; writing with the wrong type logs once and changes nothing.
class Blackboard : public Component {
public:
    const std::vector<std::unique_ptr<Variable>>& variables() const { return variables_; }
    Variable* Find(std::string_view name) const;
    // Adds a variable, or returns the one of that name. A same-named variable of another type is
    // replaced (its value could not be read as the new type anyway).
    Variable& Add(std::string name, VarType type, Value value = {});
    bool Remove(std::string_view name);
    void Clear();

    template <class T>
    T Get(std::string_view name) const {
        return Read<T>(Find(name), name);
    }
    template <class T>
    T Get(const VarHandle& handle) const {
        return Read<T>(handle.Resolve(*this), handle.name());
    }

    template <class T>
    bool Set(std::string_view name, const T& value) {
        return Write(Find(name), name, ValueCodec<T>::To(value), ValueCodec<T>::kind);
    }
    template <class T>
    bool Set(const VarHandle& handle, const T& value) {
        return Write(handle.Resolve(*this), handle.name(), ValueCodec<T>::To(value), ValueCodec<T>::kind);
    }
    // A list variable read without copying it (valid until the variable is next written); an empty list,
    // with the warning of a typed read, when the variable is missing or holds no list.
    const Value::List& ListView(const VarHandle& handle) const;
    // Writes a list into a list variable's own storage, so that a list written every frame reuses its
    // buffer; otherwise (missing, wrong type) as Set.
    bool AssignList(const VarHandle& handle, const Value::List& list);
    // Untyped forms, for tasks that copy variables around and for the save system.
    const Value* GetValue(std::string_view name) const;
    bool SetValue(std::string_view name, const Value& value);

    // One line per variable: "name (Type) = value".
    std::string Describe() const;

    // The variables as a JSON text, references by stable object id.
    std::string Serialize() const;
    // Replaces the variables with those of the text; variables the text lacks are dropped. A text
    // that cannot be read leaves the blackboard as it was and returns false with `error` naming the
    // key (`source` names where the text came from, for the message).
    bool Deserialize(std::string_view text, std::string* error = nullptr, std::string_view source = "blackboard");
    // Serialize, also kept in the world's player preferences under `key` (memory only until they are
    // saved), as the framework's own save keeps its last text per device. Returns the text.
    std::string Save(std::string_view key) const;

    // Changes whenever a variable is added, removed or replaced.
    uint64_t revision() const { return revision_; }

protected:
    // Kept for messages: a blackboard may also be used on its own, outside any object.
    void Awake() override { objectName_ = gameObject().name(); }

private:
    template <class T>
    T Read(const Variable* variable, std::string_view name) const {
        T out{};
        if (!variable) {
            WarnOnce(name, "missing");
            return out;
        }
        if (!ValueCodec<T>::From(variable->value, out)) {
            WarnOnce(name, "wrong type");
            return T{};
        }
        return out;
    }
    bool Write(Variable* variable, std::string_view name, Value value, VarKind kind);
    void WarnOnce(std::string_view name, std::string_view problem) const;
    std::string label() const;
    // Process-wide, so a handle cached for a blackboard that is gone can never match a new one that
    // happens to sit at the same address.
    static uint64_t NextRevision();

    std::vector<std::unique_ptr<Variable>> variables_;
    std::string objectName_;
    uint64_t revision_ = NextRevision();
    mutable std::unordered_set<std::string> warned_;
};

} // namespace nh
