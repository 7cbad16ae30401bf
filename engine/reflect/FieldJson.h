#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/data/DataReader.h"
#include "engine/reflect/TypeRegistry.h"

// Field values to and from JSON, for the data layer, saves and debug views.
namespace nh {

// A reference met while reading: the data layer resolves it once every object of the scene exists.
struct PendingRef {
    std::string id;        // stable id of the target object; empty: the object being read
    std::string component; // registered type name of the wanted component, or empty
    std::string path;      // the key path inside the component ("hinge", "doors[2]", "onOpened[0].arg")
    // Points the reference at the resolved object (the named component when one was given).
    std::function<bool(Object* target, std::string& error)> assign;
};

struct FieldReadContext {
    // Receives every reference met; when not set, references are looked up at once with findObject.
    std::function<void(PendingRef)> defer;
    std::function<GameObject*(std::string_view id)> findObject;
    GameObject* self = nullptr; // the object whose components are read (event calls default to it)
};

// Reads `json` into the value at `address`. On failure `path` holds where (starting from the path
// given) and `error` what ("expected a number, got a string").
bool ReadValue(const ValueType& type, void* address, const nlohmann::json& json, FieldReadContext& context,
               std::string& path, std::string& error);
nlohmann::json WriteValue(const ValueType& type, const void* address);

// Reads an object of field values into a component (fields of its bases included). Keys in
// `ignoredKeys` are left for the caller; any other unknown key is an error. Errors read
// `field "openAngle": expected a number, got a string`.
bool ReadComponentFields(Component& component, const nlohmann::json& values, FieldReadContext& context,
                         std::string& error, std::initializer_list<std::string_view> ignoredKeys = {});
// The same, giving the failing field's key path ("openAngle", "route[0].name") and the problem apart.
bool ReadComponentFields(Component& component, const nlohmann::json& values, FieldReadContext& context,
                         std::string& key, std::string& error,
                         std::initializer_list<std::string_view> ignoredKeys = {});
nlohmann::json WriteComponentFields(const Component& component);

// The same for a registered record at `instance`.
bool ReadRecordFields(const TypeInfo& record, void* instance, const nlohmann::json& values, FieldReadContext& context,
                      std::string& path, std::string& error);

} // namespace nh
