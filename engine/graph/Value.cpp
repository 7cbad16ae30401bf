/*
 * Gives the graph's variant value its runtime type: which kind it holds, how it prints, what it
 * equals and whether it matches a declared VarType. The kind is derived from the variant's active
 * alternative and not stored beside it, so the two cannot disagree. Kind names are shared by the
 * printed types and by ParseKind, which turns such a name back into a kind.
 */
#include "engine/graph/Value.h"

#include <array>

#include "engine/base/Format.h"

namespace nh {

namespace {
// Indexed by the number of the VarKind, so the order must follow the enumeration exactly; a new
// kind needs its name at the same position and a larger array size.
constexpr std::array<std::string_view, 16> KindNames = {
    "None",  "Bool",      "Int",  "Float",  "String",    "Vector2",   "Vector3", "Quaternion",
    "Color", "LayerMask", "Enum", "Object", "Component", "Statement", "List",    "Resource",
};
} // namespace

std::string_view KindName(VarKind kind) { return KindNames[static_cast<size_t>(kind)]; }

VarKind ParseKind(std::string_view name) {
    // Starts after None, which is also the answer for an unknown name: callers see the text "None"
    // and a misspelt kind alike. The match is exact, including case.
    for (size_t i = 1; i < KindNames.size(); ++i)
        if (KindNames[i] == name) return static_cast<VarKind>(i);
    return VarKind::None;
}

// For a list the type name belongs to the element, so it goes inside the brackets: an enumeration
// Team prints as "Enum:Team", and a list of them as "List<Enum:Team>".
std::string VarType::ToString() const {
    std::string out(KindName(kind));
    if (kind == VarKind::List) {
        out += "<";
        out += KindName(element);
        if (!typeName.empty()) out += ":" + typeName;
        out += ">";
    } else if (!typeName.empty()) {
        out += ":" + typeName;
    }
    return out;
}

// The last branch takes whatever the tests above it did not match, which is the list today. A new
// alternative in Value::Data needs its own test here, or it would be reported as a List.
VarKind Value::kind() const {
    return std::visit(
        [](const auto& v) -> VarKind {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return VarKind::None;
            else if constexpr (std::is_same_v<T, bool>)
                return VarKind::Bool;
            else if constexpr (std::is_same_v<T, int>)
                return VarKind::Int;
            else if constexpr (std::is_same_v<T, float>)
                return VarKind::Float;
            else if constexpr (std::is_same_v<T, std::string>)
                return VarKind::String;
            else if constexpr (std::is_same_v<T, Vector2>)
                return VarKind::Vector2;
            else if constexpr (std::is_same_v<T, Vector3>)
                return VarKind::Vector3;
            else if constexpr (std::is_same_v<T, Quaternion>)
                return VarKind::Quaternion;
            else if constexpr (std::is_same_v<T, Color>)
                return VarKind::Color;
            else if constexpr (std::is_same_v<T, LayerMaskBits>)
                return VarKind::LayerMask;
            else if constexpr (std::is_same_v<T, EnumValue>)
                return VarKind::Enum;
            else if constexpr (std::is_same_v<T, Ref<GameObject>>)
                return VarKind::Object;
            else if constexpr (std::is_same_v<T, Ref<Component>>)
                return VarKind::Component;
            else if constexpr (std::is_same_v<T, Statement>)
                return VarKind::Statement;
            else if constexpr (std::is_same_v<T, ResourceValue>)
                return VarKind::Resource;
            else
                return VarKind::List;
        },
        data_);
}

// Meant for reading, not for parsing back: a text is printed without quotes, so the text "none"
// looks the same as an empty value or an empty reference.
std::string Value::ToString() const {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return "none";
            else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float>)
                return Str(v);
            else if constexpr (std::is_same_v<T, std::string>)
                return v;
            else if constexpr (std::is_same_v<T, Vector2>)
                return Str("(", v.x, ", ", v.y, ")");
            else if constexpr (std::is_same_v<T, Vector3>)
                return Str("(", v.x, ", ", v.y, ", ", v.z, ")");
            else if constexpr (std::is_same_v<T, Quaternion>)
                return Str("(", v.x, ", ", v.y, ", ", v.z, ", ", v.w, ")");
            else if constexpr (std::is_same_v<T, Color>)
                return Str("RGBA(", v.r, ", ", v.g, ", ", v.b, ", ", v.a, ")");
            else if constexpr (std::is_same_v<T, LayerMaskBits>)
                return Str(v.value);
            else if constexpr (std::is_same_v<T, EnumValue>)
                return Str(v.type, "(", v.value, ")");
            else if constexpr (std::is_same_v<T, Ref<GameObject>>)
                return v ? v->name() : std::string("none");
            else if constexpr (std::is_same_v<T, Ref<Component>>)
                return v ? v->name() : std::string("none");
            else if constexpr (std::is_same_v<T, Statement>)
                return v.text;
            else if constexpr (std::is_same_v<T, ResourceValue>)
                return v.name.empty() ? std::string("none") : Str(v.kind, " ", v.name);
            else {
                // Items print through this same method, so nested lists work; the integers 1 and 2
                // give "[1, 2]" and an empty list gives "[]".
                std::string out = "[";
                for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + v[i].ToString();
                return out + "]";
            }
        },
        data_);
}

// Variants are equal only when they hold the same alternative, so the integer 1 differs from the
// float 1. Lists compare item by item, in order.
bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

Value DefaultValue(const VarType& type) {
    switch (type.kind) {
    case VarKind::None: return {};
    case VarKind::Bool: return false;
    case VarKind::Int: return 0;
    case VarKind::Float: return 0.0f;
    case VarKind::String: return std::string();
    case VarKind::Vector2: return Vector2{};
    case VarKind::Vector3: return Vector3{};
    case VarKind::Quaternion: return Quaternion::identity();
    case VarKind::Color: return Color{};
    case VarKind::LayerMask: return LayerMaskBits{};
    // The type name goes into the value, so an enumeration's default still tells which enumeration
    // it belongs to. The number is 0 whether or not a name is registered for it.
    case VarKind::Enum: return EnumValue{type.typeName, 0};
    case VarKind::Object: return Ref<GameObject>();
    case VarKind::Component: return Ref<Component>();
    case VarKind::Statement: return Statement{};
    case VarKind::List: return Value::List{};
    // The kind is kept although no resource is set: the codec for resource pointers compares it
    // before reading, and with a matching kind this value reads as a null pointer.
    case VarKind::Resource: return ResourceValue{type.typeName, {}, nullptr};
    }
    return {};
}

// No conversion is considered: an int does not fit a float variable. Only kinds are compared, not
// type names.
bool Fits(const Value& value, const VarType& type) {
    if (value.kind() != type.kind) return false;
    if (type.kind == VarKind::List) {
        // The list's element kind becomes the kind each item is tested against. An empty list has
        // nothing to test and fits whatever the element kind is.
        const VarType element{type.element, VarKind::None, type.typeName};
        for (const Value& item : *value.As<Value::List>())
            if (!Fits(item, element)) return false;
    }
    return true;
}

} // namespace nh
