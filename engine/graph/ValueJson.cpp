/*
 * Converts variable types and values between JSON and the graph's own form. A reader first gets a
 * VarType from TypeFromJson, then passes it to ValueFromJson, since the JSON of a value does not
 * name its kind; the writing pair mirrors this. Scene references are stored as stable ids and
 * looked up in the current world, so reading them needs the world's objects to be there already.
 * Readers report failure by returning false with an error text, while the writer can only leave a
 * warning.
 */
#include "engine/graph/ValueJson.h"

#include <cmath>
#include <limits>

#include "engine/base/Format.h"
#include "engine/data/DataReader.h"
#include "engine/data/Resources.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh::detail {

namespace {
// For these kinds the kind alone does not say how to read a value: the enumeration, component type
// or resource kind is needed too.
bool NeedsTypeName(VarKind kind) {
    return kind == VarKind::Enum || kind == VarKind::Component || kind == VarKind::Resource;
}
} // namespace

GameObject* FindByStableId(std::string_view id) {
    World* world = World::CurrentOrNull();
    // An object without a stable id has an empty one, so searching for an empty id would match an
    // arbitrary object of that sort.
    if (!world || id.empty()) return nullptr;
    GameObject* found = nullptr;
    // Each lookup walks the scene's objects, so its cost grows with the scene for every reference
    // read.
    world->ForEachObjectInSceneOrder(true, [&](const GameObject& go) {
        if (go.stableId() == id) {
            found = const_cast<GameObject*>(&go);
            return false;
        }
        return true;
    });
    return found;
}

// On failure key names the field at fault and error says what is wrong with it, so the caller can
// point to the place. By then out may be partly filled and should not be used.
bool TypeFromJson(const Json& owner, VarType& out, std::string& key, std::string& error) {
    out = {};
    auto it = owner.find("type");
    if (it == owner.end() || !it->is_string()) {
        key = "type";
        error = "missing or not a text";
        return false;
    }
    out.kind = ParseKind(it->get<std::string>());
    if (out.kind == VarKind::None) {
        key = "type";
        error = Str("unknown type '", it->get<std::string>(), "'");
        return false;
    }
    if (out.kind == VarKind::List) {
        auto el = owner.find("element");
        // A missing element, one that is not a text and an unknown name all become None, so one
        // test below covers them. A list inside a list is refused because VarType has room for a
        // single element kind.
        out.element = el != owner.end() && el->is_string() ? ParseKind(el->get<std::string>()) : VarKind::None;
        if (out.element == VarKind::None || out.element == VarKind::List) {
            key = "element";
            error = "a list needs an element type (lists of lists are not supported)";
            return false;
        }
    }
    auto name = owner.find("typeName");
    if (name != owner.end()) {
        if (!name->is_string()) {
            key = "typeName";
            error = "not a text";
            return false;
        }
        out.typeName = name->get<std::string>();
    }
    // In a list the type name describes the items. With type "List" and element "Enum", named is
    // Enum, so a type name is required; with element "Int" it is not.
    const VarKind named = out.kind == VarKind::List ? out.element : out.kind;
    if (NeedsTypeName(named) && out.typeName.empty()) {
        key = "typeName";
        error = Str(KindName(named), " needs a type name");
        return false;
    }
    // Checked while the type is read, so a wrong kind is reported at the declaration and not at
    // each value that uses it.
    if (named == VarKind::Resource && !Resources::IsResourceKind(out.typeName)) {
        key = "typeName";
        error = Str("unknown resource kind '", out.typeName, "'");
        return false;
    }
    return true;
}

// Writes the fields that TypeFromJson reads, and leaves out element and typeName where they would
// say nothing.
void TypeToJson(const VarType& type, Json& owner) {
    owner["type"] = std::string(KindName(type.kind));
    if (type.kind == VarKind::List) owner["element"] = std::string(KindName(type.element));
    if (!type.typeName.empty()) owner["typeName"] = type.typeName;
}

// Writes out only on success, so a caller's earlier value survives a failure. Cases that return
// false have set their own error; those that break out of the switch get the general message at
// the end.
bool ValueFromJson(const Json& j, const VarType& type, Value& out, std::string& error) {
    switch (type.kind) {
    case VarKind::None: error = "no type"; return false;
    case VarKind::Bool: {
        bool v = false;
        if (!JsonToBool(j, v, error)) return false;
        out = v;
        return true;
    }
    case VarKind::Int: {
        int64_t v = 0;
        // The limits passed in are those of int, so the narrowing cast below cannot change the
        // number.
        if (!JsonToInt(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v, error)) return false;
        out = static_cast<int>(v);
        return true;
    }
    case VarKind::Float: {
        float v = 0;
        if (!JsonToFloat(j, v, error)) return false;
        out = v;
        return true;
    }
    case VarKind::String: {
        std::string v;
        if (!JsonToString(j, v, error)) return false;
        out = std::move(v);
        return true;
    }
    case VarKind::Vector2: {
        Vector2 v;
        if (!JsonToVector2(j, v, error)) return false;
        out = v;
        return true;
    }
    case VarKind::Vector3: {
        Vector3 v;
        if (!JsonToVector3(j, v, error)) return false;
        out = v;
        return true;
    }
    case VarKind::Quaternion: {
        Quaternion v;
        if (!JsonToQuaternion(j, v, error)) return false;
        out = v;
        return true;
    }
    case VarKind::Color: {
        Color v;
        if (!JsonToColor(j, v, error)) return false;
        out = v;
        return true;
    }
    case VarKind::LayerMask:
        // The type is tested before the number is fetched. A negative or fractional number is
        // refused, and so is 4294967296, one more than 32 bits can hold; 4294967295, with all
        // layers set, is accepted.
        if (!j.is_number_unsigned() || j.get<uint64_t>() > 0xffffffffull) break;
        out = LayerMaskBits{static_cast<uint32_t>(j.get<uint64_t>())};
        return true;
    case VarKind::Enum: {
        int64_t v = 0;
        if (!JsonToEnum(j, type.typeName, v, error)) return false;
        out = EnumValue{type.typeName, static_cast<int>(v)};
        return true;
    }
    case VarKind::Object:
        if (j.is_null()) {
            out = Ref<GameObject>();
            return true;
        }
        if (!j.is_string()) break;
        // An id that matches no object gives an empty reference and still counts as success, so
        // data naming an object that is gone can be loaded.
        out = Ref<GameObject>(FindByStableId(j.get<std::string>()));
        return true;
    case VarKind::Component: {
        if (j.is_null()) {
            out = Ref<Component>();
            return true;
        }
        if (!j.is_object() || !j.contains("object") || !j["object"].is_string()) {
            error = "expected {\"object\": id, \"component\": type} or null";
            return false;
        }
        std::string typeName = type.typeName;
        // The component type in the data takes precedence over the declared one. The writer stores
        // the component's actual type, which may be derived from the declared type, and this finds
        // that same type again.
        if (j.contains("component") && j["component"].is_string()) typeName = j["component"].get<std::string>();
        GameObject* go = FindByStableId(j["object"].get<std::string>());
        // As with objects, a missing object or component reads as an empty reference, not as an
        // error.
        out = Ref<Component>(go ? TypeRegistry::FindComponent(*go, typeName) : nullptr);
        return true;
    }
    case VarKind::Resource: {
        if (j.is_null()) {
            out = ResourceValue{type.typeName, {}, nullptr};
            return true;
        }
        // None is written as null, so an empty name is refused. The text test must come first,
        // because get_ref throws when the JSON holds another type.
        if (!j.is_string() || j.get_ref<const std::string&>().empty()) {
            error = Str("expected a ", type.typeName, " name or null, got ", DescribeJson(j));
            return false;
        }
        const std::string& name = j.get_ref<const std::string&>();
        std::string why;
        auto resource = Resources::LoadOfKind(type.typeName, name, why);
        // Unlike a missing scene object, a resource that cannot be loaded is an error, and the
        // loader's reason is passed on in the message.
        if (!resource) {
            error = Str("no ", type.typeName, " named \"", name, "\" (", why, ")");
            return false;
        }
        out = ResourceValue{type.typeName, name, std::move(resource)};
        return true;
    }
    case VarKind::Statement: {
        if (!j.is_object()) break;
        Statement s;
        // Pairs each JSON key with the member it fills. All four keys are optional: an absent one
        // leaves its member as it was constructed, so an empty object gives a default statement.
        // Other keys are ignored.
        for (auto [key, field] : {std::pair{"text", &s.text}, std::pair{"textGuid", &s.textGuid},
                                  std::pair{"voiceClip", &s.voiceClip}, std::pair{"meta", &s.meta}}) {
            auto it = j.find(key);
            if (it == j.end()) continue;
            if (!it->is_string()) {
                error = Str("statement field '", key, "' is not a text");
                return false;
            }
            *field = it->get<std::string>();
        }
        out = std::move(s);
        return true;
    }
    case VarKind::List: {
        if (!j.is_array()) break;
        // The type name moves along with the element kind, so each item of a list of enumerations
        // or resources is read with the name it needs.
        const VarType element{type.element, VarKind::None, type.typeName};
        Value::List items;
        for (size_t i = 0; i < j.size(); ++i) {
            Value item;
            if (!ValueFromJson(j[i], element, item, error)) {
                // Puts the zero-based position before the item's own message: -1 as the third item
                // of a layer mask list gives "item 2: expected a value of type LayerMask".
                error = Str("item ", i, ": ", error);
                return false;
            }
            items.push_back(std::move(item));
        }
        out = std::move(items);
        return true;
    }
    }
    error = Str("expected a value of type ", type.ToString());
    return false;
}

// The form written follows what the value holds, not the declared type, which only supplies names
// the value lacks and the element type of lists. The warning pointer may be null; when several
// references in a list have no id, the last one's message remains.
Json ValueToJson(const Value& value, const VarType& type, std::string* warning) {
    return std::visit(
        [&](const auto& v) -> Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return nullptr;
            else if constexpr (std::is_same_v<T, float>)
                return FloatToJson(v);
            else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, std::string>)
                return v;
            else if constexpr (std::is_same_v<T, Vector2>)
                return Vector2ToJson(v);
            else if constexpr (std::is_same_v<T, Vector3>)
                return Vector3ToJson(v);
            else if constexpr (std::is_same_v<T, Quaternion>)
                return QuaternionToJson(v);
            else if constexpr (std::is_same_v<T, Color>)
                return ColorToJson(v);
            else if constexpr (std::is_same_v<T, LayerMaskBits>)
                return v.value;
            else if constexpr (std::is_same_v<T, EnumValue>) {
                // By name where the enum has registered names: a renumbered enum keeps its saves.
                const std::string& enumName = v.type.empty() ? type.typeName : v.type;
                // A value made from a C++ enumeration by its codec has no type name, hence the
                // declared one as a substitute. An unregistered enumeration, or a number without a
                // name, is written as the plain number.
                if (auto enumType = TypeRegistry::FindEnum(enumName))
                    if (auto name = TypeRegistry::EnumValueName(*enumType, v.value); !name.empty())
                        return std::string(name);
                return v.value;
            } else if constexpr (std::is_same_v<T, Ref<GameObject>>) {
                if (!v) return nullptr;
                // FindByStableId never matches an empty id, so such a reference could not be
                // restored; null makes it read back as empty.
                if (v->stableId().empty()) {
                    if (warning) *warning = Str("object '", v->name(), "' has no stable id; saved as none");
                    return nullptr;
                }
                return v->stableId();
            } else if constexpr (std::is_same_v<T, Ref<Component>>) {
                if (!v) return nullptr;
                const std::string& id = v->gameObject().stableId();
                if (id.empty()) {
                    if (warning) *warning = Str("object '", v->name(), "' has no stable id; saved as none");
                    return nullptr;
                }
                // Asks for the type of the component itself, so a derived component is saved under
                // its own name. The declared name is used only when that type is not registered.
                const TypeInfo* info = TypeRegistry::Find(v->type());
                const std::string name = info ? info->name() : type.typeName;
                return Json{{"object", id}, {"component", name}};
            } else if constexpr (std::is_same_v<T, Statement>)
                return Json{{"text", v.text}, {"textGuid", v.textGuid}, {"voiceClip", v.voiceClip}, {"meta", v.meta}};
            else if constexpr (std::is_same_v<T, ResourceValue>) {
                // Null is the form the reader accepts for no resource. Otherwise the name alone is
                // saved, and reading loads the resource again.
                if (v.name.empty()) return nullptr;
                return v.name;
            } else {
                // Made an array explicitly, because a default Json is null and an empty list would
                // then be written as null, which the reader refuses for a list.
                Json items = Json::array();
                const VarType element{type.element, VarKind::None, type.typeName};
                for (const Value& item : v) items.push_back(ValueToJson(item, element, warning));
                return items;
            }
        },
        value.data());
}

} // namespace nh::detail
