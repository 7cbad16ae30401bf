/*
 * Moves values between JSON and live fields, led by the type registry: a ValueType's kind picks
 * how the bytes at an address are read or written, and lists, records and components recurse
 * through ReadValue and WriteValue. A read stops at its first failure with the reason in the error
 * string and the place in the path; the path grows on the way down and is put back only on
 * success. Nothing is rolled back, so values read before a failure stay written. Links to objects
 * are looked up at once or handed to the context for later, so the addresses being filled must
 * stay put until then.
 */
#include "engine/reflect/FieldJson.h"

#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/base/Log.h"

namespace nh {

using nlohmann::json;

namespace {

// The result is false on every call, so a caller can set the message and fail in one return
// statement.
bool Expected(std::string& error, std::string_view what, const json& j) {
    error = Str("expected ", what, ", got ", DescribeJson(j));
    return false;
}

// Hands a reference to the context: deferred until the scene is complete, or resolved now.
bool Reference(FieldReadContext& context, PendingRef pending, std::string& error) {
    // True here means only that the link was queued. An unknown id or a target of the wrong type
    // shows when the pending reference is resolved, which is why it carries its own path.
    if (context.defer) {
        context.defer(std::move(pending));
        return true;
    }
    // An empty id stands for the object being read. A named id with no findObject in the context
    // counts as not found.
    GameObject* go = pending.id.empty() ? context.self : context.findObject ? context.findObject(pending.id) : nullptr;
    if (!go) {
        error = Str("no object with id \"", pending.id, "\"");
        return false;
    }
    // With no component named, the game object itself goes to assign, which decides whether it
    // will do.
    Object* target = go;
    if (!pending.component.empty()) {
        target = TypeRegistry::FindComponent(*go, pending.component);
        if (!target) {
            error = Str("object \"", pending.id, "\" has no component \"", pending.component, "\"");
            return false;
        }
    }
    // On failure assign leaves just the tail of a sentence in error, such as "is not a game
    // object"; the line below puts the object's id in front of it.
    if (pending.assign(target, error)) return true;
    error = Str("object \"", pending.id, "\" ", error);
    return false;
}

// `"id"` or `{"object": "id", "component": "Type"}`.
bool ReadReferenceKey(const json& j, std::string& id, std::string& component, std::string& error) {
    static constexpr std::string_view What = "an object id or {\"object\": id, \"component\": type}";
    // A plain string leaves component empty, so the link is to the object as a whole. An empty
    // string is accepted too, and the callers take it to mean no object.
    if (j.is_string()) {
        id = j.get<std::string>();
        return true;
    }
    // The order of the tests matters: operator[] on a const json must not be given a key that is
    // absent, so contains comes first.
    if (!j.is_object() || !j.contains("object") || !j["object"].is_string()) return Expected(error, What, j);
    // A misspelt key fails here instead of quietly turning a component link into an object link.
    // After the loop a "component" value is known to be a string, so the get below cannot throw.
    for (const auto& [key, value] : j.items()) {
        if (key == "object") continue;
        if (key != "component" || !value.is_string()) return Expected(error, What, j);
    }
    id = j["object"].get<std::string>();
    if (j.contains("component")) {
        component = j["component"].get<std::string>();
        // The type name is checked during the read even when the link itself is deferred.
        if (!TypeRegistry::Find(component)) {
            error = Str("unknown component type \"", component, "\"");
            return false;
        }
    }
    return true;
}

// Gives null, the bare object id or the object and component form, all of which the reading side
// accepts. A null target fails both casts and so comes out as null.
json WriteReference(Object* target, Object* (*pick)(Object*)) {
    GameObject* go = dynamic_cast<GameObject*>(target);
    auto* component = dynamic_cast<Component*>(target);
    if (component) go = &component->gameObject();
    if (!go || go->stableId().empty()) return nullptr; // made at run time: nothing stable to name it by
    // The bare id is enough when pick, given the object, lands on this very component; otherwise
    // the component's type is written as well. With a null pick, as for event arguments, a
    // component gets the long form.
    if (!component || (pick && pick(go) == target)) return go->stableId();
    return json{{"object", go->stableId()}, {"component", TypeRegistry::NameOf(typeid(*component))}};
}

bool ReadArg(const OpInfo& op, const json& j, SceneEventCall& call, FieldReadContext& context, const std::string& path,
             std::string& error) {
    // The void type marks an operation without an enum. This goes ahead of the switch because an
    // enum argument is stored as an Int, and the Int case would refuse the value name that
    // WriteEvent writes.
    if (op.enumType != std::type_index(typeid(void))) {
        int64_t value = 0;
        if (!JsonToEnum(j, op.enumType, INT32_MIN, INT32_MAX, value, error)) return false;
        call.arg = OpArg::Int(static_cast<int>(value));
        return true;
    }
    switch (op.arg) {
    case ArgKind::None: return true;
    case ArgKind::Bool:
        if (!j.is_boolean()) return Expected(error, "true or false", j);
        call.arg = OpArg::Bool(j.get<bool>());
        return true;
    case ArgKind::Int: {
        int64_t value = 0;
        // Both "3" and 2.0 stop here: the JSON library holds a number written with a decimal point
        // as a float, even when it is whole.
        if (!j.is_number_integer()) return Expected(error, "an integer", j);
        if (!JsonToInt(j, INT32_MIN, INT32_MAX, value, error)) return false;
        call.arg = OpArg::Int(static_cast<int>(value));
        return true;
    }
    case ArgKind::Float: {
        float value = 0;
        if (!JsonToFloat(j, value, error)) return false;
        call.arg = OpArg::Float(value);
        return true;
    }
    case ArgKind::String:
        if (!j.is_string()) return Expected(error, "a string", j);
        call.arg = OpArg::String(j.get<std::string>());
        return true;
    case ArgKind::Object: {
        // The kind is set before the link is known, so null, an empty id and a link still waiting
        // all leave an Object argument that holds nothing. The assign below then fills in the
        // object alone.
        call.arg = OpArg::ObjectRef(nullptr);
        if (j.is_null()) return true;
        PendingRef pending;
        if (!ReadReferenceKey(j, pending.id, pending.component, error)) return false;
        // This must return before Reference is called, which would take the empty id for the
        // object being read.
        if (pending.id.empty()) return true;
        pending.path = path;
        pending.assign = [&call](Object* target, std::string&) {
            call.arg.objectValue = target;
            return true;
        };
        return Reference(context, std::move(pending), error);
    }
    }
    return true;
}

// Replaces the event's calls with the array's. The checks build on each other: the component type
// says where to look up the operation, and the operation says which argument fits. While a part is
// checked its name is appended to path, as in "base[2].arg", and path then goes back to "base[2]".
bool ReadEvent(SceneEventBase& event, const json& j, FieldReadContext& context, std::string& path, std::string& error) {
    if (!j.is_array()) return Expected(error, "an array of calls", j);
    auto& calls = event.calls();
    // Clearing first makes each call start from its defaults; resize alone would keep an old
    // call's component or argument where the new entry names none.
    calls.clear();
    // Sized once: pending references keep the address of their call until the scene is complete.
    calls.resize(j.size());
    const std::string base = path;
    for (size_t i = 0; i < j.size(); ++i) {
        const json& entry = j[i];
        SceneEventCall& call = calls[i];
        path = Str(base, "[", i, "]");
        if (!entry.is_object()) return Expected(error, "a call {\"target\", \"component\", \"op\", \"arg\"}", entry);
        for (const auto& [key, value] : entry.items()) {
            if (key != "target" && key != "component" && key != "op" && key != "arg" && key != "dynamic") {
                path += "." + key;
                error = "unknown key";
                return false;
            }
        }
        // An entry without "component" calls an operation of the game object itself. GameObject
        // must therefore be registered, since type is used below without a null test.
        const TypeInfo* type = TypeRegistry::Find<GameObject>();
        if (entry.contains("component")) {
            path += ".component";
            if (!entry["component"].is_string()) return Expected(error, "a component type name", entry["component"]);
            call.component = entry["component"].get<std::string>();
            type = TypeRegistry::Find(call.component);
            if (!type || !type->isComponent()) {
                error = Str("unknown component type \"", call.component, "\"");
                return false;
            }
            path = Str(base, "[", i, "]");
        }
        if (!entry.contains("op") || !entry["op"].is_string()) {
            path += ".op";
            if (!entry.contains("op")) return (error = "missing"), false;
            return Expected(error, "an operation name", entry["op"]);
        }
        call.op = entry["op"].get<std::string>();
        const OpInfo* op = type->FindOp(call.op);
        if (!op) {
            path += ".op";
            error = Str("type \"", type->name(), "\" has no operation \"", call.op, "\"");
            return false;
        }
        // Read ahead of "arg", whose rules depend on it. Writing false is the same as leaving the
        // key out.
        if (entry.contains("dynamic")) {
            path += ".dynamic";
            if (!entry["dynamic"].is_boolean()) return Expected(error, "true or false", entry["dynamic"]);
            call.dynamic = entry["dynamic"].get<bool>();
            if (call.dynamic && event.dynamicKind() == ArgKind::None) {
                error = "this event passes no value";
                return false;
            }
            if (call.dynamic && !TypeRegistry::ArgFits(op->arg, event.dynamicKind())) {
                error = Str("operation \"", call.op, "\" takes ", ArgKindName(op->arg), ", the event passes ",
                            ArgKindName(event.dynamicKind()));
                return false;
            }
            path = Str(base, "[", i, "]");
        }
        // A call's value has one source. An argument is refused when the call is dynamic or the
        // operation takes none, and demanded when the operation takes one and the call is not
        // dynamic.
        if (entry.contains("arg")) {
            path += ".arg";
            if (call.dynamic) {
                error = "a dynamic call takes the event's value, not an argument";
                return false;
            }
            if (op->arg == ArgKind::None) {
                error = Str("operation \"", call.op, "\" takes no argument");
                return false;
            }
            if (!ReadArg(*op, entry["arg"], call, context, path, error)) return false;
            path = Str(base, "[", i, "]");
        } else if (!call.dynamic && op->arg != ArgKind::None) {
            path += ".arg";
            error = Str("missing: operation \"", call.op, "\" takes ", ArgKindName(op->arg));
            return false;
        }
        // Without "target" the id stays empty, which Reference resolves to the object being read.
        PendingRef pending;
        if (entry.contains("target")) {
            path += ".target";
            if (!entry["target"].is_string()) return Expected(error, "an object id", entry["target"]);
            pending.id = entry["target"].get<std::string>();
            path = Str(base, "[", i, "]");
        }
        // The id is kept beside the link so that WriteEvent can still write it when the target is
        // not set or is gone. It is copied here because pending is moved away below.
        call.targetId = pending.id;
        pending.path = path + ".target";
        // The target has to be the game object even when the operation belongs to a component;
        // that component is known by its type name alone. If the entry gave no id, the one of the
        // object found is filled in.
        pending.assign = [&call](Object* target, std::string& message) {
            call.target = dynamic_cast<GameObject*>(target);
            if (call.targetId.empty() && call.target) call.targetId = call.target->stableId();
            if (!call.target) message = "is not a game object";
            return bool(call.target);
        };
        if (!Reference(context, std::move(pending), error)) {
            path += ".target";
            return false;
        }
    }
    path = base;
    return true;
}

json WriteEvent(const SceneEventBase& event) {
    json out = json::array();
    for (const SceneEventCall& call : event.calls()) {
        json entry;
        GameObject* target = call.target.Get();
        // The live object's id wins over the one remembered from reading, which serves when there
        // is no target or the target has no stable id.
        entry["target"] = target && !target->stableId().empty() ? target->stableId() : call.targetId;
        if (!call.component.empty()) entry["component"] = call.component;
        entry["op"] = call.op;
        // A dynamic call is written without "arg", since ReadEvent refuses the two together.
        if (call.dynamic)
            entry["dynamic"] = true;
        else
            switch (call.arg.kind) {
            case ArgKind::None: break;
            case ArgKind::Bool: entry["arg"] = call.arg.boolValue; break;
            case ArgKind::Int: {
                // The number is the fallback. It is replaced by the value's name when the
                // operation can be looked up and its enum has a name for it.
                entry["arg"] = call.arg.intValue;
                const TypeInfo* type =
                    call.component.empty() ? TypeRegistry::Find<GameObject>() : TypeRegistry::Find(call.component);
                if (const OpInfo* op = type ? type->FindOp(call.op) : nullptr)
                    if (auto name = TypeRegistry::EnumValueName(op->enumType, call.arg.intValue); !name.empty())
                        entry["arg"] = std::string(name);
                break;
            }
            case ArgKind::Float: entry["arg"] = FloatToJson(call.arg.floatValue); break;
            case ArgKind::String: entry["arg"] = call.arg.stringValue; break;
            case ArgKind::Object: entry["arg"] = WriteReference(call.arg.objectValue.Get(), nullptr); break;
            }
        out.push_back(std::move(entry));
    }
    return out;
}

} // namespace

// The address must hold a live value of exactly the type described, because the casts below rely
// on type.kind alone.
bool ReadValue(const ValueType& type, void* address, const json& j, FieldReadContext& context, std::string& path,
               std::string& error) {
    switch (type.kind) {
    case ValueKind::Bool: return JsonToBool(j, *static_cast<bool*>(address), error);
    case ValueKind::Int: {
        int64_t value = 0;
        // The field's own limits go into the conversion, so setInt runs only on a value accepted
        // for them.
        if (!JsonToInt(j, type.minInt, type.maxInt, value, error)) return false;
        type.setInt(address, value);
        return true;
    }
    case ValueKind::Float: return JsonToFloat(j, *static_cast<float*>(address), error);
    case ValueKind::Double: return JsonToDouble(j, *static_cast<double*>(address), error);
    case ValueKind::String: return JsonToString(j, *static_cast<std::string*>(address), error);
    case ValueKind::Enum: {
        int64_t value = 0;
        if (!JsonToEnum(j, type.type, type.minInt, type.maxInt, value, error)) return false;
        type.setInt(address, value);
        return true;
    }
    case ValueKind::Vector2: return JsonToVector2(j, *static_cast<Vector2*>(address), error);
    case ValueKind::Vector3: return JsonToVector3(j, *static_cast<Vector3*>(address), error);
    case ValueKind::Vector4: return JsonToVector4(j, *static_cast<Vector4*>(address), error);
    case ValueKind::Quaternion: return JsonToQuaternion(j, *static_cast<Quaternion*>(address), error);
    case ValueKind::Color: return JsonToColor(j, *static_cast<Color*>(address), error);
    case ValueKind::Ref: {
        // Cleared first, so that null, an empty id, a failed read or a link still waiting does not
        // leave the previous target in place.
        type.setRef(address, nullptr);
        if (j.is_null()) return true;
        PendingRef pending;
        if (!ReadReferenceKey(j, pending.id, pending.component, error)) return false;
        // An empty id means no object in a field, whereas Reference would link the object being
        // read.
        if (pending.id.empty()) return true;
        pending.path = path;
        const ValueType* refType = &type;
        // Holds the field's address and a pointer to its type description, so both must outlive a
        // deferred link.
        pending.assign = [address, refType](Object* target, std::string& message) {
            if (refType->setRef(address, target)) return true;
            message = Str("has no ", TypeRegistry::NameOf(refType->refTarget));
            return false;
        };
        return Reference(context, std::move(pending), error);
    }
    case ValueKind::List: {
        if (!j.is_array()) return Expected(error, "an array", j);
        // Sized before the loop, because a list that grew while being read could move elements
        // whose addresses pending links already hold.
        type.resize(address, j.size());
        const std::string base = path;
        for (size_t i = 0; i < j.size(); ++i) {
            path = Str(base, "[", i, "]");
            // Set for lists whose elements are reached by index instead of by address, as with
            // std::vector<bool>, whose packed bits cannot be pointed at.
            if (type.setBool) {
                if (!j[i].is_boolean()) return Expected(error, "true or false", j[i]);
                type.setBool(address, i, j[i].get<bool>());
            } else if (!ReadValue(*type.element, type.at(address, i), j[i], context, path, error)) {
                return false;
            }
        }
        path = base;
        return true;
    }
    case ValueKind::Record: {
        const TypeInfo* record = TypeRegistry::Find(type.type);
        if (!record) {
            error = Str("record type ", TypeRegistry::NameOf(type.type), " is not registered");
            return false;
        }
        return ReadRecordFields(*record, address, j, context, path, error);
    }
    case ValueKind::Event: return ReadEvent(*type.event(address), j, context, path, error);
    case ValueKind::Resource: {
        // Null is passed on as an empty name. An empty string is refused just below, so null is
        // the one way to write no resource.
        if (j.is_null()) return type.setResource(address, {}, error);
        if (!j.is_string() || j.get_ref<const std::string&>().empty())
            return Expected(error, Str("a ", type.resourceKind, " name or null"), j);
        const std::string& name = j.get_ref<const std::string&>();
        std::string why;
        if (type.setResource(address, name, why)) return true;
        error = Str("no ", type.resourceKind, " named \"", name, "\" (", why, ")");
        return false;
    }
    }
    // Each case above returns, so this is reached only by a kind the switch does not list; the
    // value is then left untouched.
    return true;
}

json WriteValue(const ValueType& type, const void* address) {
    switch (type.kind) {
    case ValueKind::Bool: return *static_cast<const bool*>(address);
    case ValueKind::Int: return type.getInt(address);
    case ValueKind::Float: return FloatToJson(*static_cast<const float*>(address));
    case ValueKind::Double: return *static_cast<const double*>(address);
    case ValueKind::String: return *static_cast<const std::string*>(address);
    case ValueKind::Enum: {
        const int64_t value = type.getInt(address);
        // A value with no registered name, such as a combination of flags, falls back to its
        // number.
        if (auto name = TypeRegistry::EnumValueName(type.type, value); !name.empty()) return std::string(name);
        return value;
    }
    case ValueKind::Vector2: return Vector2ToJson(*static_cast<const Vector2*>(address));
    case ValueKind::Vector3: return Vector3ToJson(*static_cast<const Vector3*>(address));
    case ValueKind::Vector4: return Vector4ToJson(*static_cast<const Vector4*>(address));
    case ValueKind::Quaternion: return QuaternionToJson(*static_cast<const Quaternion*>(address));
    case ValueKind::Color: return ColorToJson(*static_cast<const Color*>(address));
    case ValueKind::Ref: return WriteReference(type.getRef(address), type.pick);
    case ValueKind::List: {
        json out = json::array();
        // The accessors take a non-const pointer, hence the const_cast below; the list is only
        // read.
        const size_t n = type.size(address);
        for (size_t i = 0; i < n; ++i)
            out.push_back(type.getBool ? json(type.getBool(address, i))
                                       : WriteValue(*type.element, type.at(const_cast<void*>(address), i)));
        return out;
    }
    case ValueKind::Record: {
        json out = json::object();
        // An unregistered record type comes out as an empty object, without an error.
        if (const TypeInfo* record = TypeRegistry::Find(type.type))
            for (const FieldInfo& field : record->fields())
                out[field.name] = WriteValue(*field.type, field.address(const_cast<void*>(address)));
        return out;
    }
    case ValueKind::Event: return WriteEvent(*type.event(const_cast<void*>(address)));
    case ValueKind::Resource: {
        // A resource made in code without a name has nothing to be found by: it is written as none.
        std::string name = type.resourceName(address);
        if (name.empty()) return nullptr;
        return name;
    }
    }
    return nullptr;
}

// Writes only the fields named in the JSON; the others keep the values they had. Keys are visited
// in sorted order, not in the order of the text, because the library's default object is a sorted
// map.
bool ReadRecordFields(const TypeInfo& record, void* instance, const json& values, FieldReadContext& context,
                      std::string& path, std::string& error) {
    if (!values.is_object()) return Expected(error, "an object", values);
    const std::string base = path;
    for (const auto& [key, value] : values.items()) {
        // Built anew from base for each key: "spring" and "damper" give "spring.damper", while an
        // empty base gives "damper" without a leading dot.
        path = base.empty() ? key : base + "." + key;
        const FieldInfo* field = record.FindField(key);
        if (!field) {
            error = Str("unknown field of ", record.name());
            return false;
        }
        if (!ReadValue(*field->type, field->address(instance), value, context, path, error)) return false;
    }
    path = base;
    return true;
}

// The key serves as the path of the nested reads, so after a failure it can be as deep as
// "calls[1].op". It is empty when the fault lies with the component as a whole: an unregistered
// type, or values that are not an object.
bool ReadComponentFields(Component& component, const json& values, FieldReadContext& context, std::string& key,
                         std::string& error, std::initializer_list<std::string_view> ignoredKeys) {
    key.clear();
    const TypeInfo* type = TypeRegistry::FindFor(component);
    if (!type) {
        error = Str("type ", TypeRegistry::NameOf(typeid(component)), " is not registered");
        return false;
    }
    if (!values.is_object()) return Expected(error, "an object of field values", values);
    for (const auto& [name, value] : values.items()) {
        bool ignored = false;
        for (std::string_view skip : ignoredKeys) ignored |= name == skip;
        if (ignored) continue;
        const TypeInfo* owner = nullptr;
        const FieldInfo* field = type->FindField(name, &owner);
        key = name;
        if (!field) {
            error = "unknown field";
            return false;
        }
        // The field may be declared by a base type, whose part of the object can lie at another
        // address, so the component is cast to the declaring type before the field's address is
        // taken.
        if (!ReadValue(*field->type, field->address(owner->Cast(component)), value, context, key, error)) return false;
    }
    key.clear();
    return true;
}

bool ReadComponentFields(Component& component, const json& values, FieldReadContext& context, std::string& error,
                         std::initializer_list<std::string_view> ignoredKeys) {
    std::string key;
    if (ReadComponentFields(component, values, context, key, error, ignoredKeys)) return true;
    // Matched against the exact text set in the overload above, so the two must change together.
    // An unknown field inside a record reads "unknown field of ..." and takes the other branch,
    // which names the full path.
    if (error == "unknown field")
        error = Str("unknown field \"", key, "\"");
    else if (!key.empty())
        error = Str("field \"", key, "\": ", error);
    return false;
}

json WriteComponentFields(const Component& component) {
    json out = json::object();
    const TypeInfo* type = TypeRegistry::FindFor(component);
    // An unregistered type gives an empty object here, while ReadComponentFields reports it as an
    // error.
    if (!type) return out;
    // Each field comes with the type that declares it, for the same cast as in reading. Fields are
    // written even when they hold their defaults.
    type->ForEachField([&](const FieldInfo& field, const TypeInfo& owner) {
        out[field.name] = WriteValue(*field.type, field.address(owner.Cast(component)));
    });
    return out;
}

} // namespace nh
