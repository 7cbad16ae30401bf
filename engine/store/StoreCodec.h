#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Format.h"
#include "engine/base/Quaternion.h"
#include "engine/base/Vector2.h"
#include "engine/base/Vector3.h"
#include "engine/base/Vector4.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh {

// Which file and key a value belongs to, for messages; also caches the stable-id lookup for one read.
struct StoreContext;

// Writes one value as JSON text, part by part, in order. Handles are cheap to copy; all of them
// write into the same value, which is complete once every list and dictionary begun is ended.
class StoreWriter {
public:
    void Null();
    void Bool(bool value);
    void Int(int64_t value);
    void Float(float value);
    void Double(double value);
    void String(std::string_view value);
    // Every value written between the two is one element of the list.
    void BeginList();
    void EndList();
    // Key names the value written next.
    void BeginDict();
    void Key(std::string_view name);
    void EndDict();
    // A value the component registry knows how to write (a registered record).
    void Registered(const ValueType& type, const void* address);
    void Warn(std::string_view message) const;
    // The value cannot be stored as it is: the save of the whole key is refused with this reason.
    void Fail(std::string_view why);

private:
    friend class KeyValueFile;
    explicit StoreWriter(StoreContext* context) : context_(context) {}
    void BeforeValue();
    void CheckDepth();
    StoreContext* context_;
};

// Reads one value of the file's document. Every Read returns false when the stored shape does not
// fit, and the caller falls back to its default.
class StoreReader {
public:
    bool IsNull() const;
    bool ReadBool(bool& out) const;
    bool ReadInt(int64_t& out) const;
    bool ReadFloat(float& out) const;
    bool ReadDouble(double& out) const;
    bool ReadString(std::string& out) const;
    bool IsList() const;
    size_t Size() const;
    StoreReader At(size_t index) const;
    bool IsDict() const;
    bool Has(std::string_view name) const;
    StoreReader Member(std::string_view name) const;
    // The visitor returns false to stop; the result is false when it stopped.
    bool ForEachMember(const std::function<bool(const std::string&, StoreReader)>& visit) const;
    bool ReadRegistered(const ValueType& type, void* address) const;
    void Warn(std::string_view message) const;
    // The first object with this stable id among the loaded scenes, inactive ones included.
    GameObject* FindByStableId(const std::string& id) const;

private:
    friend class KeyValueFile;
    StoreReader(const void* node, StoreContext* context) : node_(node), context_(context) {}
    const void* node_;
    StoreContext* context_;
};

// StoreCodec<T> says how a T is stored: TypeName() is written next to the value and checked on load,
// Write and Read convert. Types without a codec cannot be saved (a compile error).
template <class T>
struct StoreCodec;

// A record opts in with a name and one function naming its fields, used for writing and reading:
//   struct Item {
//       static constexpr std::string_view StoreTypeName = "Item";
//       static void StoreFields(auto& self, auto& fields) { fields("position", self.position); ... }
//       Vector3 position;
//   };
// A field missing from the file keeps the value it had (a field added after the file was written).
template <class T>
concept StoreRecord = requires {
    { T::StoreTypeName } -> std::convertible_to<std::string_view>;
};

template <class T>
concept Storable = requires {
    StoreCodec<T>::TypeName();
};

template <>
struct StoreCodec<bool> {
    static std::string TypeName() { return "bool"; }
    static void Write(StoreWriter w, bool value) { w.Bool(value); }
    static bool Read(const StoreReader& r, bool& out) { return r.ReadBool(out); }
};

// Every integer (and every enum, by its number) is stored as "int"; reading checks the range.
template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool> &&
         (sizeof(T) < 8 || std::is_signed_v<T>)) struct StoreCodec<T> {
    static std::string TypeName() { return "int"; }
    static void Write(StoreWriter w, T value) { w.Int(int64_t(value)); }
    static bool Read(const StoreReader& r, T& out) {
        int64_t value = 0;
        if (!r.ReadInt(value) || !std::in_range<T>(value)) return false;
        out = T(value);
        return true;
    }
};

template <class T>
requires std::is_enum_v<T>
struct StoreCodec<T> {
    using Underlying = std::underlying_type_t<T>;
    static std::string TypeName() { return StoreCodec<Underlying>::TypeName(); }
    static void Write(StoreWriter w, T value) { StoreCodec<Underlying>::Write(w, Underlying(value)); }
    static bool Read(const StoreReader& r, T& out) {
        Underlying value{};
        if (!StoreCodec<Underlying>::Read(r, value)) return false;
        out = T(value);
        return true;
    }
};

template <>
struct StoreCodec<float> {
    static std::string TypeName() { return "float"; }
    static void Write(StoreWriter w, float value) { w.Float(value); }
    static bool Read(const StoreReader& r, float& out) { return r.ReadFloat(out); }
};

template <>
struct StoreCodec<double> {
    static std::string TypeName() { return "double"; }
    static void Write(StoreWriter w, double value) { w.Double(value); }
    static bool Read(const StoreReader& r, double& out) { return r.ReadDouble(out); }
};

template <>
struct StoreCodec<std::string> {
    static std::string TypeName() { return "string"; }
    static void Write(StoreWriter w, const std::string& value) { w.String(value); }
    static bool Read(const StoreReader& r, std::string& out) { return r.ReadString(out); }
};

namespace store_detail {

// Vectors, quaternions and colours are lists of their float components.
template <class T, int N>
struct FloatTuple {
    static void Write(StoreWriter w, const T& value) {
        w.BeginList();
        for (int i = 0; i < N; ++i) w.Float(value[i]);
        w.EndList();
    }
    static bool Read(const StoreReader& r, T& out) {
        if (!r.IsList() || r.Size() != N) return false;
        T value;
        for (int i = 0; i < N; ++i)
            if (!r.At(size_t(i)).ReadFloat(value[i])) return false;
        out = value;
        return true;
    }
};

} // namespace store_detail

template <>
struct StoreCodec<Vector2> : store_detail::FloatTuple<Vector2, 2> {
    static std::string TypeName() { return "vector2"; }
};
template <>
struct StoreCodec<Vector3> : store_detail::FloatTuple<Vector3, 3> {
    static std::string TypeName() { return "vector3"; }
};
template <>
struct StoreCodec<Vector4> : store_detail::FloatTuple<Vector4, 4> {
    static std::string TypeName() { return "vector4"; }
};
template <>
struct StoreCodec<Quaternion> : store_detail::FloatTuple<Quaternion, 4> {
    static std::string TypeName() { return "quaternion"; }
};
template <>
struct StoreCodec<Color> : store_detail::FloatTuple<Color, 4> {
    static std::string TypeName() { return "color"; }
};

template <class T>
struct StoreCodec<std::vector<T>> {
    static std::string TypeName() { return "list<" + StoreCodec<T>::TypeName() + ">"; }
    static void Write(StoreWriter w, const std::vector<T>& list) {
        w.BeginList();
        for (size_t i = 0; i < list.size(); ++i) StoreCodec<T>::Write(w, static_cast<const T&>(list[i]));
        w.EndList();
    }
    static bool Read(const StoreReader& r, std::vector<T>& out) {
        if (!r.IsList()) return false;
        std::vector<T> list;
        list.reserve(r.Size());
        for (size_t i = 0; i < r.Size(); ++i) {
            T item{};
            if (!StoreCodec<T>::Read(r.At(i), item)) return false;
            list.push_back(std::move(item));
        }
        out = std::move(list);
        return true;
    }
};

namespace store_detail {

template <class Map>
struct Dictionary {
    using T = typename Map::mapped_type;
    static std::string TypeName() { return "dict<" + StoreCodec<T>::TypeName() + ">"; }
    static void Write(StoreWriter w, const Map& map) {
        w.BeginDict();
        for (const auto& [name, value] : map) {
            w.Key(name);
            StoreCodec<T>::Write(w, value);
        }
        w.EndDict();
    }
    static bool Read(const StoreReader& r, Map& out) {
        if (!r.IsDict()) return false;
        Map map;
        const bool ok = r.ForEachMember([&](const std::string& name, StoreReader value) {
            T item{};
            if (!StoreCodec<T>::Read(value, item)) return false;
            map.emplace(name, std::move(item));
            return true;
        });
        if (!ok) return false;
        out = std::move(map);
        return true;
    }
};

class RecordFieldWriter {
public:
    explicit RecordFieldWriter(StoreWriter w) : w_(w) {}
    template <class F>
    void operator()(std::string_view name, const F& field) {
        w_.Key(name);
        StoreCodec<F>::Write(w_, field);
    }

private:
    StoreWriter w_;
};

class RecordFieldReader {
public:
    explicit RecordFieldReader(const StoreReader& r) : r_(r) {}
    template <class F>
    void operator()(std::string_view name, F& field) {
        if (ok_ && r_.Has(name) && !StoreCodec<F>::Read(r_.Member(name), field)) {
            r_.Warn(Str("field '", name, "' does not hold a ", StoreCodec<F>::TypeName()));
            ok_ = false;
        }
    }
    bool ok() const { return ok_; }

private:
    const StoreReader& r_;
    bool ok_ = true;
};

} // namespace store_detail

template <class T>
struct StoreCodec<std::map<std::string, T>> : store_detail::Dictionary<std::map<std::string, T>> {};
template <class T>
struct StoreCodec<std::unordered_map<std::string, T>> : store_detail::Dictionary<std::unordered_map<std::string, T>> {};

template <StoreRecord T>
struct StoreCodec<T> {
    static std::string TypeName() { return "record<" + std::string(std::string_view(T::StoreTypeName)) + ">"; }
    static void Write(StoreWriter w, const T& record) {
        w.BeginDict();
        store_detail::RecordFieldWriter fields(w);
        T::StoreFields(record, fields);
        w.EndDict();
    }
    static bool Read(const StoreReader& r, T& out) {
        if (!r.IsDict()) return false;
        store_detail::RecordFieldReader fields(r);
        T::StoreFields(out, fields);
        return fields.ok();
    }
};

namespace store_detail {

template <class T>
struct HasOwnCodec : std::false_type {};
template <>
struct HasOwnCodec<std::string> : std::true_type {};
template <>
struct HasOwnCodec<Vector2> : std::true_type {};
template <>
struct HasOwnCodec<Vector3> : std::true_type {};
template <>
struct HasOwnCodec<Vector4> : std::true_type {};
template <>
struct HasOwnCodec<Quaternion> : std::true_type {};
template <>
struct HasOwnCodec<Color> : std::true_type {};
template <class T>
struct HasOwnCodec<std::vector<T>> : std::true_type {};
template <class T>
struct HasOwnCodec<std::map<std::string, T>> : std::true_type {};
template <class T>
struct HasOwnCodec<std::unordered_map<std::string, T>> : std::true_type {};
template <class T>
struct HasOwnCodec<Ref<T>> : std::true_type {};

} // namespace store_detail

// Any other plain struct is a record of the component registry (NH_REGISTER with its fields), written
// the way scene files write it. A type that was never registered (or holds one that was not) cannot
// be saved: the save fails with an error naming the key, and the key keeps what it held.
template <class T>
requires(std::is_class_v<T> && !StoreRecord<T> && !store_detail::HasOwnCodec<T>::value &&
         !std::is_base_of_v<Object, T> && std::is_default_constructible_v<T> &&
         std::is_copy_assignable_v<T>) struct StoreCodec<T> {
    static std::string TypeName() { return "record<" + TypeRegistry::NameOf(typeid(T)) + ">"; }
    static void Write(StoreWriter w, const T& record) { w.Registered(*ValueTypeOf<T>(), &record); }
    static bool Read(const StoreReader& r, T& out) { return r.ReadRegistered(*ValueTypeOf<T>(), &out); }
};

// A reference to a scene object or component is stored as its object's stable id and resolved, when
// read, against the scenes loaded at that moment. Objects made at run time have no stable id and are
// stored as none (with a warning).
template <class T>
requires(std::is_same_v<T, GameObject> || std::is_base_of_v<Component, T>) struct StoreCodec<Ref<T>> {
    static std::string TypeName() { return "ref"; }
    static void Write(StoreWriter w, const Ref<T>& ref) {
        const GameObject* object = nullptr;
        if (T* target = ref.Get()) {
            if constexpr (std::is_same_v<T, GameObject>)
                object = target;
            else
                object = &target->gameObject();
        }
        if (object && object->stableId().empty()) {
            w.Warn(Str("object '", object->name(), "' has no stable id; stored as none"));
            object = nullptr;
        }
        if (object)
            w.String(object->stableId());
        else
            w.Null();
    }
    static bool Read(const StoreReader& r, Ref<T>& out) {
        if (r.IsNull()) {
            out = {};
            return true;
        }
        std::string id;
        if (!r.ReadString(id)) return false;
        out = {};
        GameObject* object = r.FindByStableId(id);
        if (!object) {
            r.Warn(Str("no loaded object has the stable id '", id, "'"));
            return true;
        }
        if constexpr (std::is_same_v<T, GameObject>)
            out = object;
        else if constexpr (std::is_same_v<T, Transform>)
            out = &object->transform();
        else
            out = object->GetComponent<T>();
        if (!out) r.Warn(Str("object '", object->name(), "' (", id, ") lacks the referenced component"));
        return true;
    }
};

} // namespace nh
