#pragma once

// JSON forms of values and types, shared by the blackboard texts and the graph files. Only the graph
// module's sources include this header.

#include <nlohmann/json.hpp>

#include <string>

#include "engine/graph/Value.h"

namespace nh::detail {

using Json = nlohmann::json;

// {"type": "Float"} / {"type": "Enum", "typeName": "States"} / {"type": "List", "element": "Int"}.
bool TypeFromJson(const Json& owner, VarType& out, std::string& key, std::string& error);
void TypeToJson(const VarType& type, Json& owner);

// Reads a value of the given type. Object references are stable ids (null for none), resolved in the
// current world; component references are {"object": id, "component": type name}.
bool ValueFromJson(const Json& j, const VarType& type, Value& out, std::string& error);
// `warning` is set when a reference cannot be written by stable id (it is saved as none).
Json ValueToJson(const Value& value, const VarType& type, std::string* warning);

GameObject* FindByStableId(std::string_view id);

} // namespace nh::detail
