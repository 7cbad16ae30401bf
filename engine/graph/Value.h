#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Quaternion.h"
#include "engine/base/Vector2.h"
#include "engine/base/Vector3.h"
#include "engine/graph/Statement.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh {

// The kinds of value a blackboard variable or a task parameter can hold.
enum class VarKind : uint8_t {
    None,
    Bool,
    Int,
    Float,
    String,
    Vector2,
    Vector3,
    Quaternion,
    Color,
    LayerMask,
    Enum,      // an int plus the enumeration's type name
    Object,    // a scene object
    Component, // a component of a named type
    Statement, // a dialogue line
    List,      // a list of one element kind
    Resource,  // a shared resource by name; the type name is its kind ("clip", "material")
};

std::string_view KindName(VarKind kind);
// Kind from its name ("Float", "Vector3"...); None when unknown.
VarKind ParseKind(std::string_view name);

// A layer mask: one bit per layer 0..31.
struct LayerMaskBits {
    uint32_t value = 0;
    friend bool operator==(LayerMaskBits, LayerMaskBits) = default;
};

// A resource named in graph data: the name (what saves keep) and the loaded resource.
struct ResourceValue {
    std::string kind;
    std::string name; // empty: none
    std::shared_ptr<const void> resource;
    friend bool operator==(const ResourceValue& a, const ResourceValue& b) {
        return a.kind == b.kind && a.name == b.name && a.resource == b.resource;
    }
};

struct EnumValue {
    std::string type;
    int value = 0;
    friend bool operator==(const EnumValue&, const EnumValue&) = default;
};

// The full type of a variable: its kind, and for enums and components the type name; for lists the
// element kind (and its type name).
struct VarType {
    VarKind kind = VarKind::None;
    VarKind element = VarKind::None;
    std::string typeName;

    std::string ToString() const;
    friend bool operator==(const VarType&, const VarType&) = default;
};

class Value {
public:
    using List = std::vector<Value>;
    using Data =
        std::variant<std::monostate, bool, int, float, std::string, Vector2, Vector3, Quaternion, Color, LayerMaskBits,
                     EnumValue, Ref<GameObject>, Ref<Component>, Statement, List, ResourceValue>;

    Value() = default;
    template <class T>
    requires std::is_constructible_v<Data, T&&> Value(T&& v) : data_(std::forward<T>(v)) {}
    Value(const char* text) : data_(std::string(text)) {}

    VarKind kind() const;
    bool empty() const { return std::holds_alternative<std::monostate>(data_); }

    template <class T>
    const T* As() const {
        return std::get_if<T>(&data_);
    }
    template <class T>
    T* As() {
        return std::get_if<T>(&data_);
    }

    const Data& data() const { return data_; }

    // A readable form for logs and listings ("true", "1.5", "(1, 2, 3)", "Lamp#switch-1").
    std::string ToString() const;

    // References compare by target; the rest by value.
    friend bool operator==(const Value& a, const Value& b);

private:
    Data data_;
};

// The zero value of a type (false, 0, empty text, identity rotation, empty reference...).
Value DefaultValue(const VarType& type);
// True when the value can be stored in a variable of the type.
bool Fits(const Value& value, const VarType& type);

// Maps C++ types to stored values. Supported: bool, int, float, std::string, Vector2, Vector3,
// Quaternion, Color, LayerMaskBits, EnumValue, any enumeration (stored as Enum), Ref<GameObject>,
// Ref<T> of a component type, Statement and Value::List.
template <class T, class = void>
struct ValueCodec;

#define NH_PLAIN_CODEC(Type, Kind)                                                                                     \
    template <>                                                                                                        \
    struct ValueCodec<Type> {                                                                                          \
        static constexpr VarKind kind = VarKind::Kind;                                                                 \
        static bool From(const Value& v, Type& out) {                                                                  \
            if (const Type* p = v.As<Type>()) {                                                                        \
                out = *p;                                                                                              \
                return true;                                                                                           \
            }                                                                                                          \
            return false;                                                                                              \
        }                                                                                                              \
        static Value To(const Type& v) { return Value(v); }                                                            \
    };
NH_PLAIN_CODEC(bool, Bool)
NH_PLAIN_CODEC(int, Int)
NH_PLAIN_CODEC(float, Float)
NH_PLAIN_CODEC(std::string, String)
NH_PLAIN_CODEC(Vector2, Vector2)
NH_PLAIN_CODEC(Vector3, Vector3)
NH_PLAIN_CODEC(Quaternion, Quaternion)
NH_PLAIN_CODEC(Color, Color)
NH_PLAIN_CODEC(LayerMaskBits, LayerMask)
NH_PLAIN_CODEC(EnumValue, Enum)
NH_PLAIN_CODEC(Statement, Statement)
NH_PLAIN_CODEC(Value::List, List)
#undef NH_PLAIN_CODEC

// An object parameter also takes a component's value: the object the component is on, so that a task
// naming an object can be bound to a variable holding one of its components.
template <>
struct ValueCodec<Ref<GameObject>> {
    static constexpr VarKind kind = VarKind::Object;
    static bool From(const Value& v, Ref<GameObject>& out) {
        if (const Ref<GameObject>* p = v.As<Ref<GameObject>>()) {
            out = *p;
            return true;
        }
        if (const Ref<Component>* c = v.As<Ref<Component>>()) {
            Component* component = c->Get();
            out = Ref<GameObject>(component ? &component->gameObject() : nullptr);
            return true;
        }
        return false;
    }
    static Value To(const Ref<GameObject>& v) { return Value(v); }
};

template <class E>
struct ValueCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr VarKind kind = VarKind::Enum;
    static bool From(const Value& v, E& out) {
        if (const EnumValue* p = v.As<EnumValue>()) {
            out = static_cast<E>(p->value);
            return true;
        }
        return false;
    }
    static Value To(const E& v) { return Value(EnumValue{{}, static_cast<int>(v)}); }
};

// A std::shared_ptr to a resource type (NH_RESOURCE_KIND): a task parameter naming a clip, a material...
template <class T>
requires NamedResource<T>
struct ValueCodec<std::shared_ptr<T>> {
    static constexpr VarKind kind = VarKind::Resource;
    static bool From(const Value& v, std::shared_ptr<T>& out) {
        const ResourceValue* p = v.As<ResourceValue>();
        if (!p || p->kind != ResourceKindOf<std::remove_const_t<T>>::Name) return false;
        out = std::static_pointer_cast<T>(std::const_pointer_cast<void>(p->resource));
        return true;
    }
    static Value To(const std::shared_ptr<T>& v) {
        return Value(ResourceValue{std::string(ResourceKindOf<std::remove_const_t<T>>::Name),
                                   v ? ResourceCache<std::remove_const_t<T>>::Shared().NameOf(v.get()) : std::string(),
                                   v});
    }
};

// The type name a parameter of C++ type T declares: an enum's registered name, a resource's kind.
template <class T>
std::string ParamTypeName() {
    if constexpr (std::is_enum_v<T>)
        return TypeRegistry::EnumName(typeid(T));
    else if constexpr (requires { ValueCodec<T>::kind; } && ValueCodec<T>::kind == VarKind::Resource)
        return std::string(ResourceKindOf<std::remove_const_t<typename T::element_type>>::Name);
    else
        return {};
}

template <class T>
struct ValueCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static constexpr VarKind kind = VarKind::Component;
    static bool From(const Value& v, Ref<T>& out) {
        if (const Ref<Component>* p = v.As<Ref<Component>>()) {
            out = p->template As<T>();
            // An empty reference reads as empty; a live target of another type is a type error.
            return !p->Get() || out.Get();
        }
        return false;
    }
    static Value To(const Ref<T>& v) { return Value(Ref<Component>(v.Get())); }
};

} // namespace nh
