/*
 * Turns typed values into JSON text and back. The writer appends to the text in the shared
 * StoreContext, whose stack of levels, one per open list or dictionary, decides where commas go
 * and how deep a value may nest. A failure is only recorded there while writing carries on, so
 * begin and end calls must still pair up. The reader walks parsed JSON nodes without changing them
 * and reports a misfit by returning false. References are looked up by stable id in an index that
 * the context builds once.
 */
#include "engine/store/StoreCodec.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/Log.h"
#include "engine/data/DataReader.h"
#include "engine/object/World.h"
#include "engine/reflect/FieldJson.h"
#include "engine/store/StoreContext.h"
#include "engine/store/StoreText.h"

namespace nh {

using Json = nlohmann::json;

namespace {

// The cast is unchecked: every StoreReader must be given the address of a Json node that outlives
// it.
const Json& Node(const void* node) { return *static_cast<const Json*>(node); }

// JSON has no NaN or infinity; they are stored as text so they come back as they went.
const char* NonFiniteText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return nullptr;
}

// Accepts just the three spellings NonFiniteText produces; other text, such as "1.5", is a
// mismatch and leaves `out` alone.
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

// A record type the registry does not know, here or in any record or list it holds; empty when all
// are known.
std::string UnregisteredRecordIn(const ValueType& type, std::vector<const ValueType*>& seen) {
    // Compared by address. Without this a record holding a list of its own type would recurse
    // forever.
    if (std::find(seen.begin(), seen.end(), &type) != seen.end()) return {};
    seen.push_back(&type);
    if (type.kind == ValueKind::List && type.element) return UnregisteredRecordIn(*type.element, seen);
    if (type.kind != ValueKind::Record) return {};
    const TypeInfo* info = TypeRegistry::Find(type.type);
    if (!info) return TypeRegistry::NameOf(type.type);
    std::string missing;
    info->ForEachField([&](const FieldInfo& field, const TypeInfo&) {
        // The walk over the fields is not cut short, so the empty check keeps the first name found
        // and skips the remaining work.
        if (missing.empty() && field.type) missing = UnregisteredRecordIn(*field.type, seen);
    });
    return missing;
}

} // namespace

// Puts the comma between list elements: for 1 then 2 the first call only sets NotFirst, the second
// pushes ',', giving "[1,2". Inside a dictionary it does nothing, because Key has already placed
// the comma.
void StoreWriter::BeforeValue() {
    auto& levels = context_->levels;
    if (levels.empty() || !(levels.back() & StoreContext::InList)) return;
    if (levels.back() & StoreContext::NotFirst) context_->text.Push(',');
    levels.back() |= StoreContext::NotFirst;
}

void StoreWriter::Null() {
    BeforeValue();
    context_->text.Append("null");
}

void StoreWriter::Bool(bool value) {
    BeforeValue();
    context_->text.Append(value ? "true" : "false");
}

void StoreWriter::Int(int64_t value) {
    BeforeValue();
    store_text::AppendInt(context_->text, value);
}

void StoreWriter::Float(float value) {
    // Must come before BeforeValue: String calls that itself, and a second call would put two
    // commas in a list.
    if (const char* text = NonFiniteText(value)) return String(text);
    BeforeValue();
    // The float's own shortest text keeps files small ("0.1", not "0.10000000149011612") and reads
    // back to the very same float.
    store_text::AppendFloat(context_->text, value);
}

void StoreWriter::Double(double value) {
    if (const char* text = NonFiniteText(value)) return String(text);
    BeforeValue();
    store_text::AppendDouble(context_->text, value);
}

void StoreWriter::String(std::string_view value) {
    BeforeValue();
    store_text::AppendString(context_->text, value);
}

// A value the store could not write back (or read again) is never taken: past the depth limit the
// save fails, naming the key.
// The file's document and the key's entry hold every value two levels down.
constexpr int MaxValueDepth = MaxDataDepth - 2;

void StoreWriter::CheckDepth() {
    // Tested before the new level is pushed, so exactly MaxValueDepth levels may be open. The
    // caller pushes its level even after a failure, which keeps the pop in EndList or EndDict
    // matched.
    if (context_->levels.size() >= size_t(MaxValueDepth)) Fail(DataDepthMessage());
}

void StoreWriter::BeginList() {
    CheckDepth();
    BeforeValue();
    context_->text.Push('[');
    context_->levels.push_back(StoreContext::InList);
}

void StoreWriter::EndList() {
    context_->text.Push(']');
    context_->levels.pop_back();
}

void StoreWriter::BeginDict() {
    CheckDepth();
    BeforeValue();
    context_->text.Push('{');
    context_->levels.push_back(StoreContext::InDict);
}

void StoreWriter::Key(std::string_view name) {
    // Needs an open dictionary, as back() on an empty stack is undefined.
    uint8_t& level = context_->levels.back();
    if (level & StoreContext::NotFirst) context_->text.Push(',');
    level |= StoreContext::NotFirst;
    store_text::AppendString(context_->text, name);
    context_->text.Push(':');
}

void StoreWriter::EndDict() {
    context_->text.Push('}');
    context_->levels.pop_back();
}

// Everything that can fail is checked before any text is appended. The record is built as a Json
// tree first, since its depth is known only once its lists are filled.
void StoreWriter::Registered(const ValueType& type, const void* address) {
    std::vector<const ValueType*> seen;
    if (std::string missing = UnregisteredRecordIn(type, seen); !missing.empty())
        return Fail(Str("its record type ", missing, " is not registered, so its fields are unknown"));
    const Json value = WriteValue(type, address);
    std::string keyPath;
    // The record may use only the levels still free: inside two open lists, that is MaxValueDepth
    // - 2.
    if (!WithinDataDepth(value, keyPath, MaxValueDepth - int(context_->levels.size())))
        return Fail(Str(keyPath, ": ", DataDepthMessage()));
    BeforeValue();
    // Compact, with non-ASCII text kept as it is. The replace handler turns invalid UTF-8 into
    // U+FFFD, where the default handler would throw.
    context_->text.Append(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void StoreWriter::Warn(std::string_view message) const { LogFor(context_, message); }

void StoreWriter::Fail(std::string_view why) {
    // The first reason wins, so later failures in the same value do not hide the original cause.
    if (context_->failed) return;
    context_->failed = true;
    context_->failure.assign(why);
}

bool StoreReader::IsNull() const { return Node(node_).is_null(); }

bool StoreReader::ReadBool(bool& out) const {
    if (!Node(node_).is_boolean()) return false;
    out = Node(node_).get<bool>();
    return true;
}

bool StoreReader::ReadInt(int64_t& out) const {
    const Json& node = Node(node_);
    // Tested first because is_number_integer() is also true for unsigned values.
    // 9223372036854775808, one past the int64_t maximum, is refused here instead of wrapping to a
    // negative number.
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
    // Whole numbers count too, so a stored 3 reads as 3.0.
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
    // The limit is the largest float plus half its spacing, 2^128 - 2^103; a tie there rounds up
    // to infinity, hence >=. So 1e39 is refused, while infinities and NaN stored as text pass.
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
    // Json counts a number or string as size 1, so anything but a list or dictionary is reported
    // as 0 here.
    return node.is_array() || node.is_object() ? node.size() : 0;
}

// The caller must have checked IsList and keep index below Size(); the element access itself has
// no bounds check.
StoreReader StoreReader::At(size_t index) const {
    return StoreReader(&Node(node_).get_ref<const Json::array_t&>()[index], context_);
}

bool StoreReader::IsDict() const { return Node(node_).is_object(); }

bool StoreReader::Has(std::string_view name) const {
    const Json& node = Node(node_);
    return node.is_object() && node.find(name) != node.end();
}

// Call only after Has(name) returned true, since the search result is dereferenced without a test.
StoreReader StoreReader::Member(std::string_view name) const { return StoreReader(&*Node(node_).find(name), context_); }

// Also false when the node is not a dictionary, in which case the visitor never runs. Members come
// in name order.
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
        // An empty id is a reference to nothing, so it needs no lookup and no warning.
        if (reference.id.empty()) continue;
        GameObject* object = FindByStableId(reference.id);
        if (!object) {
            Warn(Str(reference.path, ": no loaded object has the stable id '", reference.id, "'"));
            continue;
        }
        Object* target = object;
        // With no component named, the reference is to the object itself.
        if (!reference.component.empty()) target = TypeRegistry::FindComponent(*object, reference.component);
        std::string problem;
        // assign runs only on a found target. Either failure costs a warning, not the record: the
        // result stays true.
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
        // Set before the world is looked for, so with no current world the index stays empty for
        // this context and is not tried again.
        context_->indexBuilt = true;
        if (World* world = World::CurrentOrNull()) {
            world->ForEachObjectInSceneOrder(true, [&](const GameObject& object) {
                // emplace ignores an id already present, so the first object in scene order wins
                // when two share one.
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
