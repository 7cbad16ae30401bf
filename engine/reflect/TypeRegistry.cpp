/*
 * Keeps one process-wide table of types and enums, filled by registrations during static
 * initialisation, and answers lookups by name or C++ type from it. Work on live objects starts
 * from the object's TypeInfo, follows its bases to the type that declares the field or operation,
 * and casts the object to that type before touching it. A base is kept as a type index and looked
 * up on each use, so types can register in any order. When a name or type is registered twice, the
 * clash is logged and the first entry wins.
 */
#include "engine/reflect/TypeRegistry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/object/Transform.h"

namespace nh {

namespace {

// `types` owns the entries and the maps point into it; each entry is its own allocation, so
// growing the vector doesn't move it. Nothing here removes one, so pointers handed out last as
// long as the registry.
struct Registry {
    std::vector<std::unique_ptr<TypeInfo>> types;
    std::map<std::string, TypeInfo*, std::less<>> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
    std::unordered_map<std::type_index, std::vector<std::pair<std::string, int64_t>>> enums;
    std::map<std::string, std::type_index, std::less<>> enumsByName;
    std::unordered_map<std::type_index, std::string> enumNames;
};

// A function static, so registrations from other files' static initialisers find it built.
Registry& GetRegistry() {
    static Registry registry;
    return registry;
}

// A chain of bases longer than this is a cycle made by a mistaken registration.
constexpr int MaxBaseDepth = 64;

// Swaps object references inside one value, in place, recursing through lists and records: a list
// of records is walked element by element, then field by field, down to its Ref values. `map` is
// never called with null.
void RemapValue(const ValueType& type, void* address, const std::function<Object*(Object*)>& map) {
    switch (type.kind) {
    case ValueKind::Ref: {
        Object* current = type.getRef(address);
        if (!current) return;
        Object* replacement = map(current);
        if (replacement != current) type.setRef(address, replacement);
        return;
    }
    case ValueKind::List: {
        if (!type.at) return;
        const size_t n = type.size(address);
        for (size_t i = 0; i < n; ++i) RemapValue(*type.element, type.at(address, i), map);
        return;
    }
    case ValueKind::Record: {
        const TypeInfo* record = TypeRegistry::Find(type.type);
        if (!record) return;
        for (const FieldInfo& field : record->fields()) RemapValue(*field.type, field.address(address), map);
        return;
    }
    case ValueKind::Event: {
        for (SceneEventCall& call : type.event(address)->calls()) {
            // A replacement that isn't a GameObject leaves the target null, and InvokeCalls then
            // skips that call. The argument is mapped separately, as it may refer to a different
            // object than the target.
            if (GameObject* target = call.target.Get()) call.target = dynamic_cast<GameObject*>(map(target));
            if (Object* object = call.arg.objectValue.Get()) call.arg.objectValue = map(object);
        }
        return;
    }
    default: return;
    }
}

} // namespace

std::string_view ArgKindName(ArgKind kind) {
    switch (kind) {
    case ArgKind::None: return "no argument";
    case ArgKind::Bool: return "a bool";
    case ArgKind::Int: return "an int";
    case ArgKind::Float: return "a float";
    case ArgKind::String: return "a string";
    case ArgKind::Object: return "an object reference";
    }
    // Reached only by a value outside the enumerators. The texts are phrased to fit Invoke's
    // message, as in "takes a float, got a string".
    return "no argument";
}

void ReportDuplicateMember(std::string_view typeName, std::string_view member, const char* what) {
    Log::Error("Type \"", typeName, "\" declares the ", what, " \"", member, "\" twice; keeping the first");
}

// TypeInfo ------------------------------------------------------------------------------------

const TypeInfo* TypeInfo::base() const {
    // `void` stands for "no base". A base that was declared but isn't registered also gives null,
    // so walks up the chain end there.
    if (baseType_ == std::type_index(typeid(void))) return nullptr;
    return TypeRegistry::Find(baseType_);
}

// Searches this type first and then its bases, so a derived field hides a base field of the same
// name. `owner` is written only on success; the object must be cast to that type before the
// field's address is taken.
const FieldInfo* TypeInfo::FindField(std::string_view name, const TypeInfo** owner) const {
    const TypeInfo* type = this;
    for (int depth = 0; type && depth < MaxBaseDepth; ++depth, type = type->base())
        for (const FieldInfo& field : type->fields_)
            if (field.name == name) {
                if (owner) *owner = type;
                return &field;
            }
    return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view name, const TypeInfo** owner) const {
    const TypeInfo* type = this;
    for (int depth = 0; type && depth < MaxBaseDepth; ++depth, type = type->base())
        for (const OpInfo& op : type->ops_)
            if (op.name == name) {
                if (owner) *owner = type;
                return &op;
            }
    // A component type registered without a chain of bases leading to Component still gets the
    // common operations, such as "SetEnabled". They come last, so the type's own operations win.
    if (isComponent())
        if (const TypeInfo* common = TypeRegistry::Find<Component>(); common && common != this)
            for (const OpInfo& op : common->ops_)
                if (op.name == name) {
                    if (owner) *owner = common;
                    return &op;
                }
    return nullptr;
}

// The chain is gathered from the derived type up and visited backwards, so base fields come first:
// for C deriving from B deriving from A the order is A, B, C. Unlike FindField, a name used at two
// levels is visited twice.
void TypeInfo::ForEachField(const std::function<void(const FieldInfo&, const TypeInfo&)>& visit) const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* type = this; type && chain.size() < MaxBaseDepth; type = type->base()) chain.push_back(type);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const FieldInfo& field : (*it)->fields_) visit(field, **it);
}

bool TypeInfo::IsA(std::string_view typeName) const {
    const TypeInfo* type = this;
    for (int depth = 0; type && depth < MaxBaseDepth; ++depth, type = type->base())
        if (type->name_ == typeName) return true;
    // Holds for component types whose registration names no base.
    return isComponent() && typeName == "Component";
}

// TypeRegistry --------------------------------------------------------------------------------

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    const Registry& r = GetRegistry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    const Registry& r = GetRegistry();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

// The order is that of registration, which between source files depends on static initialisation
// and shouldn't be relied on.
std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> all;
    for (const auto& type : GetRegistry().types) all.push_back(type.get());
    return all;
}

std::string TypeRegistry::NameOf(std::type_index type) {
    if (const TypeInfo* info = Find(type)) return info->name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // The demangler allocates its result with malloc, so it is released with free once copied into
    // `name`; after a failure the pointer is null, which free accepts.
    std::free(demangled);
    // AddEnum cuts this exact suffix off again, so the two texts must change together.
    return name + " (unregistered)";
}

// Returns the entry that counts: the new one, or the earlier one when the name or type is taken,
// in which case `info` is destroyed on return. Null comes back only for an empty name.
TypeInfo* TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    Registry& r = GetRegistry();
    if (info->name_.empty()) {
        Log::Error("A type was registered without a name; ignored");
        return nullptr;
    }
    if (auto it = r.byName.find(info->name_); it != r.byName.end()) {
        Log::Error("Type name \"", info->name_, "\" is registered twice; keeping the first");
        return it->second;
    }
    if (auto it = r.byType.find(info->type_); it != r.byType.end()) {
        Log::Error("Type \"", it->second->name_, "\" is registered again as \"", info->name_, "\"; keeping the first");
        return it->second;
    }
    // Taken before the move below, which leaves `info` empty.
    TypeInfo* raw = info.get();
    r.byName.emplace(raw->name_, raw);
    r.byType.emplace(raw->type_, raw);
    r.types.push_back(std::move(info));
    return raw;
}

bool TypeRegistry::AddEnum(std::type_index type, std::string name, std::vector<std::pair<std::string, int64_t>> names) {
    Registry& r = GetRegistry();
    if (r.enums.count(type)) {
        Log::Error("The names of enum ", NameOf(type), " are registered twice; keeping the first");
        return false;
    }
    // The default name is the bare C++ name: "nh::Side (unregistered)" becomes "nh::Side", then
    // "Side".
    if (name.empty()) {
        name = NameOf(type);
        if (auto suffix = name.find(" (unregistered)"); suffix != std::string::npos) name.resize(suffix);
        if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    }
    // A name clash costs only the lookup by name: the second enum is still stored under its type,
    // so its value names work.
    if (!r.enumsByName.emplace(name, type).second)
        Log::Error("Two enums are registered as \"", name, "\"; data finds the first by that name");
    r.enumNames.emplace(type, std::move(name));
    r.enums.emplace(type, std::move(names));
    return true;
}

std::optional<std::type_index> TypeRegistry::FindEnum(std::string_view name) {
    const Registry& r = GetRegistry();
    auto it = r.enumsByName.find(name);
    if (it == r.enumsByName.end()) return std::nullopt;
    return it->second;
}

std::string TypeRegistry::EnumName(std::type_index type) {
    const Registry& r = GetRegistry();
    auto it = r.enumNames.find(type);
    return it == r.enumNames.end() ? std::string() : it->second;
}

std::string_view TypeRegistry::EnumValueName(std::type_index type, int64_t value) {
    if (const auto* names = EnumNames(type))
        for (const auto& [name, v] : *names)
            if (v == value) return name;
    return {};
}

const std::vector<std::pair<std::string, int64_t>>* TypeRegistry::EnumNames(std::type_index type) {
    const Registry& r = GetRegistry();
    auto it = r.enums.find(type);
    return it == r.enums.end() ? nullptr : &it->second;
}

// Returns the first live match in the object's component order, where a type also matches the
// names of its bases. A component of an unregistered type can be found only as "Component".
Component* TypeRegistry::FindComponent(const GameObject& object, std::string_view typeName) {
    for (const auto& c : object.components()) {
        if (!c->alive()) continue;
        if (const TypeInfo* type = FindFor(*c)) {
            if (type->IsA(typeName)) return c.get();
        } else if (typeName == "Component") {
            return c.get();
        }
    }
    return nullptr;
}

// An int is accepted where a float is expected, but not the reverse. Nothing is converted here:
// the operation's `call` receives the argument with kind Int and the number in `intValue`.
bool TypeRegistry::ArgFits(ArgKind expected, ArgKind given) {
    return expected == given || (expected == ArgKind::Float && given == ArgKind::Int);
}

// Returns true once the operation has been called; every refusal is logged and returns false with
// the target untouched.
bool TypeRegistry::Invoke(Object& target, std::string_view op, const OpArg& arg) {
    const TypeInfo* type = nullptr;
    std::string typeName;
    auto* go = dynamic_cast<GameObject*>(&target);
    auto* component = dynamic_cast<Component*>(&target);
    if (go) {
        type = Find<GameObject>();
        typeName = "GameObject";
    } else if (component) {
        type = FindFor(*component);
        typeName = type ? type->name() : NameOf(typeid(*component));
        // An unregistered component can still run the common operations. `typeName` is set before
        // this, so messages name the real type and not "Component".
        if (!type) type = Find<Component>();
    }
    if (!type) {
        Log::Error("Operation \"", op, "\" can only be called on a game object or a component");
        return false;
    }
    if (!target.alive()) {
        Log::Error("Operation \"", typeName, ".", op, "\" was called on a destroyed object; ignored");
        return false;
    }
    const TypeInfo* owner = nullptr;
    const OpInfo* info = type->FindOp(op, &owner);
    if (!info) {
        Log::Error("Type \"", typeName, "\" has no operation \"", op, "\"");
        return false;
    }
    if (!ArgFits(info->arg, arg.kind)) {
        Log::Error("Operation \"", typeName, ".", op, "\" takes ", ArgKindName(info->arg), ", got ",
                   ArgKindName(arg.kind));
        return false;
    }
    // `call` takes an untyped pointer, which must point at the part of the object belonging to the
    // type that declared the operation; with several bases that address can differ from the
    // component's own.
    info->call(go ? static_cast<void*>(go) : owner->Cast(*component), arg);
    return true;
}

// Copies registered fields only, those of the bases included. Both components must have exactly
// the same dynamic type, because each field is located in both through the same owner and offset
// logic.
bool TypeRegistry::CopyFields(const Component& from, Component& to) {
    const TypeInfo* type = FindFor(from);
    if (!type || typeid(from) != typeid(to)) {
        Log::Error("Fields can only be copied between components of one registered type (", NameOf(typeid(from)),
                   " to ", NameOf(typeid(to)), ")");
        return false;
    }
    type->ForEachField([&](const FieldInfo& field, const TypeInfo& owner) {
        field.type->assign(field.address(owner.Cast(to)), field.address(owner.Cast(from)));
    });
    return true;
}

// Applies `map` to the references held in registered fields, bases included. An unregistered
// component is left as it is, without a message.
void TypeRegistry::RemapRefs(Component& component, const std::function<Object*(Object*)>& map) {
    const TypeInfo* type = FindFor(component);
    if (!type) return;
    type->ForEachField([&](const FieldInfo& field, const TypeInfo& owner) {
        RemapValue(*field.type, field.address(owner.Cast(component)), map);
    });
}

// Built-in entries: what scene data can do to any object.
NH_REGISTER(GameObject, "GameObject").Op("SetActive", &GameObject::SetActive);

// Both names lead to the same setter, so data may use either.
NH_REGISTER(Component, "Component")
    .NotCreatable()
    .Op("enabled", &Component::SetEnabled)
    .Op("SetEnabled", &Component::SetEnabled);

// Naming the base lets "SetEnabled" be found by the normal walk up the chain.
NH_REGISTER(Transform, "Transform").Base<Component>().NotCreatable();

} // namespace nh
