#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Quaternion.h"
#include "engine/base/Vector2.h"
#include "engine/base/Vector3.h"
#include "engine/base/Vector4.h"
#include "engine/data/ResourceCache.h"
#include "engine/object/Component.h"
#include "engine/object/ExecutionOrder.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/OpArg.h"
#include "engine/reflect/ResourceKind.h"
#include "engine/reflect/SceneEvent.h"

// Registers a component type (or a plain struct used as a nested record) with its scene-file name,
// fields and named operations, from a static initialiser in the type's .cpp, written in the type's
// namespace:
//
//   NH_REGISTER(Door, "Door")
//       .Base<Interactable>()
//       .Order(-10)
//       .Field("openAngle", &Door::openAngle)
//       .Field("onOpened", &Door::onOpened)
//       .Op("Open", &Door::Open)
//       .Op("SetLocked", &Door::SetLocked);
//
// Every module is linked whole into the programs (cmake/Modules.cmake), so a type that only data creates
// still has its registration in the program.
#define NH_REGISTER(Type, Name)                                                                                        \
    [[maybe_unused]] static const ::nh::TypeRegistration nhTypeRegistration_##Type = ::nh::TypeBuilder<Type>(Name)

// Names the enumerators of an enum type once, for scene and graph files (which may also give the
// number), in the .cpp beside the enum's declaration:
//   NH_REGISTER_ENUM(DoorState, {"Closed", DoorState::Closed}, {"Open", DoorState::Open});
// The enum itself is known by its unqualified C++ name ("DoorState"); NH_REGISTER_ENUM_AS gives it
// another (a nested enum: "Tags.Type"), which graph variables use as their type name. `Id` is any
// identifier unique in the file.
#define NH_REGISTER_ENUM(Type, ...)                                                                                    \
    [[maybe_unused]] static const bool nhEnumRegistration_##Type = ::nh::RegisterEnum<Type>({__VA_ARGS__})
#define NH_REGISTER_ENUM_AS(Id, Type, Name, ...)                                                                       \
    [[maybe_unused]] static const bool nhEnumRegistration_##Id = ::nh::RegisterEnum<Type>(Name, {__VA_ARGS__})

namespace nh {

class TypeInfo;

enum class ValueKind {
    Bool,
    Int,
    Float,
    Double,
    String,
    Enum,
    Vector2,
    Vector3,
    Vector4,
    Quaternion,
    Color,
    Ref,
    List,
    Record,
    Event,
    Resource
};

// How the registry reads, writes and copies one C++ value type without knowing it. Records and enum
// names are looked up by `type` when used: static registration order across files is unknown.
struct ValueType {
    ValueKind kind = ValueKind::Bool;
    std::type_index type = typeid(void);
    void (*assign)(void* to, const void* from) = nullptr;
    // Int and Enum
    int64_t (*getInt)(const void*) = nullptr;
    void (*setInt)(void*, int64_t) = nullptr;
    int64_t minInt = 0, maxInt = 0;
    // Ref: the referenced type is GameObject or a component type.
    std::type_index refTarget = typeid(void);
    bool refToGameObject = false;
    Object* (*getRef)(const void*) = nullptr;
    // Points the reference at `object`, taking the right component of a game object; false when
    // nothing there fits.
    bool (*setRef)(void*, Object* object) = nullptr;
    // What the reference would hold if pointed at `object`.
    Object* (*pick)(Object* object) = nullptr;
    // List (std::vector<bool> has no element addresses: it uses getBool/setBool)
    const ValueType* element = nullptr;
    size_t (*size)(const void*) = nullptr;
    void (*resize)(void*, size_t) = nullptr;
    void* (*at)(void*, size_t) = nullptr;
    bool (*getBool)(const void*, size_t) = nullptr;
    void (*setBool)(void*, size_t, bool) = nullptr;
    // Event
    SceneEventBase* (*event)(void*) = nullptr;
    // Resource: a std::shared_ptr to a type marked with NH_RESOURCE_KIND, written as its name.
    std::string_view resourceKind;
    // Points the field at the resource of that name (none for an empty name); false with `error`
    // saying why when it cannot be loaded.
    bool (*setResource)(void*, std::string_view name, std::string& error) = nullptr;
    // The name the held resource was loaded by; empty for none or one made in code without a name.
    std::string (*resourceName)(const void*) = nullptr;
};

template <class V>
const ValueType* ValueTypeOf();

struct FieldInfo {
    std::string name;
    const ValueType* type = nullptr;
    // The field's address inside an instance of the type that declares it.
    std::function<void*(void* instance)> address;
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    // For an operation taking an enum (passed as an Int): the enum, so data may name its value.
    std::type_index enumType = typeid(void);
    // Called with an instance of the declaring type and an argument already of kind `arg`.
    std::function<void(void* instance, const OpArg& arg)> call;
};

class TypeInfo {
public:
    const std::string& name() const { return name_; }
    std::type_index type() const { return type_; }
    bool isComponent() const { return cast_ != nullptr; }
    bool canCreate() const { return create_ != nullptr; }
    std::unique_ptr<Component> Create() const { return create_ ? create_() : nullptr; }
    int executionOrder() const { return order_; }
    // The registered base type, or null.
    const TypeInfo* base() const;
    // Fields and operations declared on this type; the Find functions also search its bases (and,
    // for components, the operations every component has).
    const std::vector<FieldInfo>& fields() const { return fields_; }
    const std::vector<OpInfo>& ops() const { return ops_; }
    const FieldInfo* FindField(std::string_view name, const TypeInfo** owner = nullptr) const;
    const OpInfo* FindOp(std::string_view name, const TypeInfo** owner = nullptr) const;
    // Every field, those of the bases first.
    void ForEachField(const std::function<void(const FieldInfo&, const TypeInfo& owner)>& visit) const;
    // This type or one of its bases has this name.
    bool IsA(std::string_view typeName) const;
    // The address of this type's part of `component`, or null when it is not one.
    void* Cast(const Component& component) const { return cast_ ? cast_(const_cast<Component&>(component)) : nullptr; }

private:
    template <class T>
    friend class TypeBuilder;
    friend class TypeRegistry;

    std::string name_;
    std::type_index type_ = typeid(void);
    std::type_index baseType_ = typeid(void);
    int order_ = 0;
    std::unique_ptr<Component> (*create_)() = nullptr;
    void* (*cast_)(Component&) = nullptr;
    std::vector<FieldInfo> fields_;
    std::vector<OpInfo> ops_;
};

// The process-wide table of registered types. Built-in entries: "GameObject" (operation "SetActive"),
// "Component" (operations "enabled" and "SetEnabled", which every component has) and "Transform".
class TypeRegistry {
public:
    static const TypeInfo* Find(std::string_view name);
    static const TypeInfo* Find(std::type_index type);
    template <class T>
    static const TypeInfo* Find() {
        return Find(std::type_index(typeid(T)));
    }
    // The registered entry for the component's own type (null when that type is not registered).
    static const TypeInfo* FindFor(const Component& component) { return Find(std::type_index(typeid(component))); }
    static std::vector<const TypeInfo*> All();
    // The registered name of a type, or a readable stand-in for unregistered ones.
    static std::string NameOf(std::type_index type);

    // First live component of the object whose type is `typeName` or derives from it.
    static Component* FindComponent(const GameObject& object, std::string_view typeName);

    // Calls a named operation on a game object or a component. An unknown operation, or an argument
    // of the wrong kind, logs an error naming the type and the operation and does nothing.
    static bool Invoke(Object& target, std::string_view op, const OpArg& arg = {});
    // True when `arg` can be passed to an operation taking `expected` (an int passes as a float).
    static bool ArgFits(ArgKind expected, ArgKind given);

    // Copies every registered field (bases included) between two components of the same type;
    // events copy their authored calls, not the listeners code added.
    static bool CopyFields(const Component& from, Component& to);
    // Rewrites every reference held in the component's fields (lists, records and event calls too).
    static void RemapRefs(Component& component, const std::function<Object*(Object*)>& map);

    // Registration (used by TypeBuilder and RegisterEnum). A name or type registered twice logs an
    // error and keeps the first.
    static TypeInfo* Add(std::unique_ptr<TypeInfo> info);
    // `name` empty: the type's unqualified C++ name.
    static bool AddEnum(std::type_index type, std::string name, std::vector<std::pair<std::string, int64_t>> names);
    static const std::vector<std::pair<std::string, int64_t>>* EnumNames(std::type_index type);
    // The enum registered under `name`, for data that names its enum type.
    static std::optional<std::type_index> FindEnum(std::string_view name);
    // The registered name of an enum type, or empty.
    static std::string EnumName(std::type_index type);
    // The name of `value` in the enum's registered names, or empty.
    static std::string_view EnumValueName(std::type_index type, int64_t value);
};

template <class E>
requires std::is_enum_v<E>
bool RegisterEnum(std::string_view enumName, std::initializer_list<std::pair<std::string_view, E>> names) {
    std::vector<std::pair<std::string, int64_t>> list;
    for (const auto& [name, value] : names) list.emplace_back(std::string(name), static_cast<int64_t>(value));
    return TypeRegistry::AddEnum(typeid(E), std::string(enumName), std::move(list));
}
template <class E>
requires std::is_enum_v<E>
bool RegisterEnum(std::initializer_list<std::pair<std::string_view, E>> names) { return RegisterEnum<E>({}, names); }

namespace detail {

template <class T>
struct RefTraits : std::false_type {};
template <class T>
struct RefTraits<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct SharedTraits : std::false_type {};
template <class T>
struct SharedTraits<std::shared_ptr<T>> : std::true_type {
    using Element = T;
};
template <class T, class = void>
struct IsResource : std::false_type {};
template <class T>
struct IsResource<T, std::void_t<decltype(ResourceKindOf<std::remove_const_t<T>>::Name)>> : std::true_type {};
template <class T>
struct VectorTraits : std::false_type {};
template <class T, class A>
struct VectorTraits<std::vector<T, A>> : std::true_type {
    using Element = T;
};

// A reference's target as the object it is (T may be an interface that components implement).
template <class T>
Object* AsObject(T* target) {
    if constexpr (std::is_base_of_v<Object, T>)
        return target;
    else
        return dynamic_cast<Object*>(target);
}

// The object a reference to T should hold when data names `object` (a game object or a component).
template <class T>
T* PickTarget(Object* object) {
    if (!object) return nullptr;
    if (auto* exact = dynamic_cast<T*>(object)) return exact;
    GameObject* go = dynamic_cast<GameObject*>(object);
    if constexpr (std::is_same_v<T, GameObject>) {
        if (auto* c = dynamic_cast<Component*>(object)) return &c->gameObject();
        return nullptr;
    } else if constexpr (std::is_base_of_v<Component, T> || !std::is_base_of_v<Object, T>) {
        // A component type, or an interface some component implements: the object's first such component.
        if (!go)
            if (auto* c = dynamic_cast<Component*>(object)) go = &c->gameObject();
        return go ? go->template GetComponent<T>() : nullptr;
    } else {
        return nullptr;
    }
}

template <class V>
ValueType MakeValueType() {
    ValueType t;
    t.type = typeid(V);
    t.assign = [](void* to, const void* from) { *static_cast<V*>(to) = *static_cast<const V*>(from); };
    if constexpr (std::is_same_v<V, bool>) {
        t.kind = ValueKind::Bool;
    } else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>) {
        t.kind = std::is_enum_v<V> ? ValueKind::Enum : ValueKind::Int;
        using I = typename std::conditional_t<std::is_enum_v<V>, std::underlying_type<V>, std::type_identity<V>>::type;
        t.getInt = [](const void* p) { return static_cast<int64_t>(*static_cast<const V*>(p)); };
        t.setInt = [](void* p, int64_t v) { *static_cast<V*>(p) = static_cast<V>(v); };
        t.minInt = static_cast<int64_t>(std::numeric_limits<I>::min());
        if constexpr (std::is_unsigned_v<I> && sizeof(I) >= sizeof(int64_t))
            t.maxInt = std::numeric_limits<int64_t>::max();
        else
            t.maxInt = static_cast<int64_t>(std::numeric_limits<I>::max());
    } else if constexpr (std::is_same_v<V, float>) {
        t.kind = ValueKind::Float;
    } else if constexpr (std::is_same_v<V, double>) {
        t.kind = ValueKind::Double;
    } else if constexpr (std::is_same_v<V, std::string>) {
        t.kind = ValueKind::String;
    } else if constexpr (std::is_same_v<V, Vector2>) {
        t.kind = ValueKind::Vector2;
    } else if constexpr (std::is_same_v<V, Vector3>) {
        t.kind = ValueKind::Vector3;
    } else if constexpr (std::is_same_v<V, Vector4>) {
        t.kind = ValueKind::Vector4;
    } else if constexpr (std::is_same_v<V, Quaternion>) {
        t.kind = ValueKind::Quaternion;
    } else if constexpr (std::is_same_v<V, Color>) {
        t.kind = ValueKind::Color;
    } else if constexpr (RefTraits<V>::value) {
        using T = typename RefTraits<V>::Target;
        t.kind = ValueKind::Ref;
        t.refTarget = typeid(T);
        t.refToGameObject = std::is_same_v<T, GameObject>;
        t.getRef = [](const void* p) -> Object* { return AsObject(static_cast<const V*>(p)->Get()); };
        t.pick = [](Object* object) -> Object* { return AsObject(PickTarget<T>(object)); };
        t.setRef = [](void* p, Object* object) {
            V& ref = *static_cast<V*>(p);
            if (!object) {
                ref = nullptr;
                return true;
            }
            // A game object gives its matching component; a component must be the right type itself.
            T* target = dynamic_cast<GameObject*>(object) ? PickTarget<T>(object) : dynamic_cast<T*>(object);
            if constexpr (std::is_same_v<T, GameObject>)
                if (!target) target = PickTarget<T>(object);
            if (!target) return false;
            ref = target;
            return true;
        };
    } else if constexpr (VectorTraits<V>::value) {
        using E = typename VectorTraits<V>::Element;
        t.kind = ValueKind::List;
        t.element = ValueTypeOf<E>();
        t.size = [](const void* p) { return static_cast<const V*>(p)->size(); };
        t.resize = [](void* p, size_t n) { static_cast<V*>(p)->resize(n); };
        if constexpr (std::is_same_v<E, bool>) {
            t.getBool = [](const void* p, size_t i) { return bool((*static_cast<const V*>(p))[i]); };
            t.setBool = [](void* p, size_t i, bool v) { (*static_cast<V*>(p))[i] = v; };
        } else {
            t.at = [](void* p, size_t i) -> void* { return &(*static_cast<V*>(p))[i]; };
        }
    } else if constexpr (SharedTraits<V>::value) {
        using E = typename SharedTraits<V>::Element;
        static_assert(IsResource<E>::value,
                      "a std::shared_ptr field holds a resource: mark its type with NH_RESOURCE_KIND");
        t.kind = ValueKind::Resource;
        t.resourceKind = ResourceKindOf<std::remove_const_t<E>>::Name;
        t.setResource = [](void* p, std::string_view name, std::string& error) {
            V& field = *static_cast<V*>(p);
            if (name.empty()) {
                field = nullptr;
                return true;
            }
            V loaded = ResourceCache<E>::Shared().TryGet(name, error);
            if (!loaded) return false;
            field = std::move(loaded);
            return true;
        };
        t.resourceName = [](const void* p) {
            return ResourceCache<E>::Shared().NameOf(static_cast<const V*>(p)->get());
        };
    } else if constexpr (std::is_base_of_v<SceneEventBase, V>) {
        t.kind = ValueKind::Event;
        t.event = [](void* p) -> SceneEventBase* { return static_cast<V*>(p); };
        // Copies carry the authored calls only: listeners are code bound to the original.
        t.assign = [](void* to, const void* from) {
            static_cast<V*>(to)->calls() = static_cast<const V*>(from)->calls();
        };
    } else {
        static_assert(std::is_class_v<V> && std::is_default_constructible_v<V>,
                      "a field is a bool, number, enum, string, vector, quaternion, colour, Ref, "
                      "resource, std::vector, scene event or a registered record");
        t.kind = ValueKind::Record;
    }
    return t;
}

template <class P>
constexpr ArgKind ParamKind() {
    using D = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<D, bool>)
        return ArgKind::Bool;
    else if constexpr (std::is_same_v<D, int> || std::is_enum_v<D>)
        return ArgKind::Int;
    else if constexpr (std::is_same_v<D, float>)
        return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>)
        return ArgKind::String;
    else if constexpr (std::is_pointer_v<D>) {
        static_assert(std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<D>>>,
                      "an object argument is a GameObject or component pointer");
        return ArgKind::Object;
    } else if constexpr (RefTraits<D>::value)
        return ArgKind::Object;
    else {
        static_assert(sizeof(D) == 0, "an operation takes a bool, int, enum, float, string or an object reference");
        return ArgKind::None;
    }
}

template <class P>
auto ConvertArg(const OpArg& arg) {
    using D = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<D, bool>)
        return arg.boolValue;
    else if constexpr (std::is_same_v<D, int>)
        return arg.intValue;
    else if constexpr (std::is_enum_v<D>)
        return static_cast<D>(arg.intValue);
    else if constexpr (std::is_same_v<D, float>)
        return arg.kind == ArgKind::Int ? static_cast<float>(arg.intValue) : arg.floatValue;
    else if constexpr (std::is_same_v<D, std::string>)
        return std::string(arg.stringValue);
    else if constexpr (std::is_same_v<D, std::string_view>)
        return std::string_view(arg.stringValue);
    else if constexpr (std::is_pointer_v<D>)
        return PickTarget<std::remove_cv_t<std::remove_pointer_t<D>>>(arg.objectValue.Get());
    else
        return D(PickTarget<typename RefTraits<D>::Target>(arg.objectValue.Get()));
}

} // namespace detail

template <class V>
const ValueType* ValueTypeOf() {
    static const ValueType type = detail::MakeValueType<V>();
    return &type;
}

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(std::string_view name) {
        auto info = std::make_unique<TypeInfo>();
        info->name_ = std::string(name);
        info->type_ = typeid(T);
        if constexpr (std::is_base_of_v<Component, T>) {
            info->cast_ = [](Component& c) -> void* { return dynamic_cast<T*>(&c); };
            if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
                info->create_ = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        }
        TypeInfo* raw = info.get();
        // A rejected duplicate keeps being filled so the chained calls stay harmless; it is dropped.
        if (TypeRegistry::Add(std::move(info)) == raw) {
            info_ = raw;
            accepted_ = true;
        } else {
            scratch_ = std::make_unique<TypeInfo>();
            info_ = scratch_.get();
        }
    }

    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>);
        info_->baseType_ = typeid(B);
        return *this;
    }

    // Place in the start and per-frame order: lower runs first.
    TypeBuilder& Order(int order) {
        info_->order_ = order;
        if (accepted_) SetExecutionOrder(typeid(T), order);
        return *this;
    }

    // For types that only the engine may create (a transform comes with its object).
    TypeBuilder& NotCreatable() {
        info_->create_ = nullptr;
        return *this;
    }

    template <class V, class C>
    requires(!std::is_function_v<V> && std::is_base_of_v<C, T>) TypeBuilder& Field(std::string_view name,
                                                                                   V C::*member) {
        if (!CheckNewName(name, "field")) return *this;
        FieldInfo field;
        field.name = std::string(name);
        field.type = ValueTypeOf<V>();
        field.address = [member](void* instance) -> void* { return &(static_cast<T*>(instance)->*member); };
        info_->fields_.push_back(std::move(field));
        return *this;
    }

    template <class R, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& Op(std::string_view name, R (C::*fn)()) {
        return AddOp(name, ArgKind::None, [fn](void* p, const OpArg&) { (static_cast<T*>(p)->*fn)(); });
    }
    template <class R, class C>
    requires std::is_base_of_v<C, T> TypeBuilder& Op(std::string_view name, R (C::*fn)() const) {
        return AddOp(name, ArgKind::None, [fn](void* p, const OpArg&) { (static_cast<T*>(p)->*fn)(); });
    }
    template <class R, class C, class A>
    requires std::is_base_of_v<C, T> TypeBuilder& Op(std::string_view name, R (C::*fn)(A)) {
        return AddOp(
            name, detail::ParamKind<A>(),
            [fn](void* p, const OpArg& arg) { (static_cast<T*>(p)->*fn)(detail::ConvertArg<A>(arg)); }, EnumOf<A>());
    }
    template <class R, class C, class A>
    requires std::is_base_of_v<C, T> TypeBuilder& Op(std::string_view name, R (C::*fn)(A) const) {
        return AddOp(
            name, detail::ParamKind<A>(),
            [fn](void* p, const OpArg& arg) { (static_cast<T*>(p)->*fn)(detail::ConvertArg<A>(arg)); }, EnumOf<A>());
    }

private:
    template <class A>
    static std::type_index EnumOf() {
        using D = std::remove_cvref_t<A>;
        if constexpr (std::is_enum_v<D>)
            return typeid(D);
        else
            return typeid(void);
    }
    TypeBuilder& AddOp(std::string_view name, ArgKind kind, std::function<void(void*, const OpArg&)> call,
                       std::type_index enumType = typeid(void)) {
        if (!CheckNewName(name, "operation")) return *this;
        info_->ops_.push_back({std::string(name), kind, enumType, std::move(call)});
        return *this;
    }
    bool CheckNewName(std::string_view name, const char* what);

    TypeInfo* info_ = nullptr;
    std::unique_ptr<TypeInfo> scratch_;
    bool accepted_ = false;
};

void ReportDuplicateMember(std::string_view typeName, std::string_view member, const char* what);

template <class T>
bool TypeBuilder<T>::CheckNewName(std::string_view name, const char* what) {
    for (const auto& f : info_->fields_)
        if (f.name == name) return ReportDuplicateMember(info_->name_, name, what), false;
    for (const auto& o : info_->ops_)
        if (o.name == name) return ReportDuplicateMember(info_->name_, name, what), false;
    return true;
}

// What NH_REGISTER stores: the builder has registered the type by the time this is made.
struct TypeRegistration {
    template <class T>
    TypeRegistration(const TypeBuilder<T>&) {}
};

} // namespace nh
