#include "engine/store/StoreCodec.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/base/Log.h"
#include "engine/object/World.h"
#include "engine/reflect/FieldJson.h"
#include "engine/store/StoreContext.h"

namespace nh {

using Json = nlohmann::json;

namespace {

Json& Node(void* node) { return *static_cast<Json*>(node); }
const Json& Node(const void* node) { return *static_cast<const Json*>(node); }

// JSON has no NaN or infinity; they are stored as text so they come back as they went.
bool NonFiniteText(double value, Json& node) {
    if (std::isnan(value))
        node = "nan";
    else if (std::isinf(value))
        node = value > 0 ? "inf" : "-inf";
    else
        return false;
    return true;
}

bool ReadNonFinite(const Json& node, double& out) {
    if (!node.is_string()) return false;
    const auto& text = node.get_ref<const std::string&>();
    if (text == "nan")
        out = std::numeric_limits<double>::quiet_NaN();
    else if (text == "inf")
        out = std::numeric_limits<double>::infinity();
    else if (text == "-inf")
        out = -std::numeric_limits<double>::infinity();
    else
        return false;
    return true;
}

void LogFor(const StoreContext* context, std::string_view message) {
    if (context)
        Log::Warning("Key-value file '", context->fileName, "', key '", context->key, "': ", message);
    else
        Log::Warning("Key-value file: ", message);
}

} // namespace

void StoreWriter::Null() { Node(node_) = nullptr; }
void StoreWriter::Bool(bool value) { Node(node_) = value; }
void StoreWriter::Int(int64_t value) { Node(node_) = value; }

void StoreWriter::Float(float value) {
    Json& node = Node(node_);
    if (NonFiniteText(value, node)) return;
    // The float's own shortest text, read back as a double, keeps files small ("0.1", not
    // "0.10000000149011612"); the check guarantees it reads back to the very same float.
    char text[32];
    auto written = std::to_chars(text, text + sizeof(text), value);
    double shortest = 0;
    auto parsed = std::from_chars(text, written.ptr, shortest);
    node = (parsed.ec == std::errc() && float(shortest) == value) ? shortest : double(value);
}

void StoreWriter::Double(double value) {
    Json& node = Node(node_);
    if (!NonFiniteText(value, node)) node = value;
}

void StoreWriter::String(std::string_view value) { Node(node_) = std::string(value); }

void StoreWriter::EmptyList() {
    if (!Node(node_).is_array()) Node(node_) = Json::array();
}

void StoreWriter::ReserveList(size_t count) {
    EmptyList();
    Node(node_).get_ref<Json::array_t&>().reserve(count);
}

StoreWriter StoreWriter::Append() {
    EmptyList();
    auto& array = Node(node_).get_ref<Json::array_t&>();
    array.emplace_back();
    return StoreWriter(&array.back(), context_);
}

void StoreWriter::EmptyDict() {
    if (!Node(node_).is_object()) Node(node_) = Json::object();
}

StoreWriter StoreWriter::Member(std::string_view name) {
    EmptyDict();
    return StoreWriter(&Node(node_)[std::string(name)], context_);
}

void StoreWriter::Registered(const ValueType& type, const void* address) {
    if (type.kind == ValueKind::Record && !TypeRegistry::Find(type.type))
        Warn(Str("record type ", TypeRegistry::NameOf(type.type), " is not registered; stored empty"));
    Node(node_) = WriteValue(type, address);
}

void StoreWriter::Warn(std::string_view message) const { LogFor(context_, message); }

bool StoreReader::IsNull() const { return Node(node_).is_null(); }

bool StoreReader::ReadBool(bool& out) const {
    if (!Node(node_).is_boolean()) return false;
    out = Node(node_).get<bool>();
    return true;
}

bool StoreReader::ReadInt(int64_t& out) const {
    const Json& node = Node(node_);
    if (node.is_number_unsigned()) {
        const auto value = node.get<uint64_t>();
        if (value > uint64_t(std::numeric_limits<int64_t>::max())) return false;
        out = int64_t(value);
        return true;
    }
    if (!node.is_number_integer()) return false;
    out = node.get<int64_t>();
    return true;
}

bool StoreReader::ReadDouble(double& out) const {
    const Json& node = Node(node_);
    if (node.is_number()) {
        out = node.get<double>();
        return true;
    }
    return ReadNonFinite(node, out);
}

bool StoreReader::ReadFloat(float& out) const {
    double value = 0;
    if (!ReadDouble(value)) return false;
    // Anything that would round to infinity is not a float that was ever written.
    const double limit = double(std::numeric_limits<float>::max()) + std::ldexp(1.0, 103);
    if (std::isfinite(value) && std::fabs(value) >= limit) return false;
    out = float(value);
    return true;
}

bool StoreReader::ReadString(std::string& out) const {
    if (!Node(node_).is_string()) return false;
    out = Node(node_).get_ref<const std::string&>();
    return true;
}

bool StoreReader::IsList() const { return Node(node_).is_array(); }

size_t StoreReader::Size() const {
    const Json& node = Node(node_);
    return node.is_array() || node.is_object() ? node.size() : 0;
}

StoreReader StoreReader::At(size_t index) const {
    return StoreReader(&Node(node_).get_ref<const Json::array_t&>()[index], context_);
}

bool StoreReader::IsDict() const { return Node(node_).is_object(); }

bool StoreReader::Has(std::string_view name) const {
    const Json& node = Node(node_);
    return node.is_object() && node.find(name) != node.end();
}

StoreReader StoreReader::Member(std::string_view name) const { return StoreReader(&*Node(node_).find(name), context_); }

bool StoreReader::ForEachMember(const std::function<bool(const std::string&, StoreReader)>& visit) const {
    const Json& node = Node(node_);
    if (!node.is_object()) return false;
    for (const auto& [name, value] : node.get_ref<const Json::object_t&>())
        if (!visit(name, StoreReader(&value, context_))) return false;
    return true;
}

bool StoreReader::ReadRegistered(const ValueType& type, void* address) const {
    // References are collected and resolved here rather than by the field reader, so that one that
    // names a missing object reads as none with a warning instead of failing the whole record.
    std::vector<PendingRef> references;
    FieldReadContext fieldContext;
    fieldContext.defer = [&](PendingRef reference) { references.push_back(std::move(reference)); };
    std::string path, error;
    if (!ReadValue(type, address, Node(node_), fieldContext, path, error)) {
        Warn(path.empty() ? error : Str(path, ": ", error));
        return false;
    }
    for (PendingRef& reference : references) {
        if (reference.id.empty()) continue;
        GameObject* object = FindByStableId(reference.id);
        if (!object) {
            Warn(Str(reference.path, ": no loaded object has the stable id '", reference.id, "'"));
            continue;
        }
        Object* target = object;
        if (!reference.component.empty()) target = TypeRegistry::FindComponent(*object, reference.component);
        std::string problem;
        if (!target || !reference.assign(target, problem))
            Warn(Str(reference.path, ": object '", object->name(), "' (", reference.id,
                     ") lacks the referenced component"));
    }
    return true;
}

void StoreReader::Warn(std::string_view message) const { LogFor(context_, message); }

GameObject* StoreReader::FindByStableId(const std::string& id) const {
    if (!context_) return nullptr;
    if (!context_->indexBuilt) {
        context_->indexBuilt = true;
        if (World* world = World::CurrentOrNull()) {
            world->ForEachObjectInSceneOrder(true, [&](const GameObject& object) {
                if (object.alive() && !object.stableId().empty())
                    context_->byStableId.emplace(object.stableId(), const_cast<GameObject*>(&object));
                return true;
            });
        }
    }
    auto found = context_->byStableId.find(id);
    return found == context_->byStableId.end() ? nullptr : found->second;
}

} // namespace nh
