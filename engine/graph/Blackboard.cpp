/*
 * Stores named, typed variables in a vector of separately allocated entries and converts them to
 * and from JSON text. Lookups go through a linear Find or through a VarHandle, which keeps the
 * pointer it found until the board's revision moves on. Adding, removing, retyping or reloading
 * variables takes a new revision, while writing a value does not, because the entry stays where it
 * is. Typed and untyped writes meet in Write, which checks the kind and fit before touching the
 * variable; AssignList does its own check so that it can write into the existing list.
 */
#include "engine/graph/Blackboard.h"

#include "engine/base/Log.h"
#include "engine/data/DataReader.h"
#include "engine/graph/ValueJson.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/store/PlayerPrefs.h"

namespace nh {

// Variables come from the graph files and from saves, not from scene fields.
NH_REGISTER(Blackboard, "Blackboard");

using detail::Json;

// A failed lookup is cached too: slot_ stays null until the revision changes, which adding the
// variable does. Revisions start at 1 and a fresh handle holds 0, so its first call always
// searches.
Variable* VarHandle::Resolve(const Blackboard& board) const {
    if (board_ != &board || revision_ != board.revision()) {
        board_ = &board;
        revision_ = board.revision();
        slot_ = board.Find(name_);
    }
    return slot_;
}

// Increments before returning, so 0 is never handed out and can mean "not resolved yet" in a
// handle.
uint64_t Blackboard::NextRevision() {
    static uint64_t next = 0;
    return ++next;
}

Variable* Blackboard::Find(std::string_view name) const {
    for (const auto& v : variables_)
        if (v->name == name) return v.get();
    return nullptr;
}

// An existing variable of the same type keeps its value and the one passed in is dropped, so
// declaring a variable again does not reset it.
Variable& Blackboard::Add(std::string name, VarType type, Value value) {
    // Done before the lookup so that both the retyped and the new variable get a value that fits
    // their type.
    if (value.empty() || !Fits(value, type)) value = DefaultValue(type);
    if (Variable* existing = Find(name)) {
        if (existing->type == type) return *existing;
        // The entry is changed in place, so its address survives, but the revision still moves
        // because the type behind cached handles is different now.
        existing->type = std::move(type);
        existing->value = std::move(value);
        revision_ = NextRevision();
        return *existing;
    }
    // Entries are allocated one by one, so growth of the vector moves only the pointers and a
    // Variable& returned earlier stays valid.
    variables_.push_back(std::make_unique<Variable>(Variable{std::move(name), std::move(type), std::move(value)}));
    revision_ = NextRevision();
    return *variables_.back();
}

bool Blackboard::Remove(std::string_view name) {
    for (auto it = variables_.begin(); it != variables_.end(); ++it)
        if ((*it)->name == name) {
            variables_.erase(it);
            revision_ = NextRevision();
            return true;
        }
    return false;
}

void Blackboard::Clear() {
    variables_.clear();
    revision_ = NextRevision();
}

const Value* Blackboard::GetValue(std::string_view name) const {
    const Variable* v = Find(name);
    if (!v) WarnOnce(name, "missing");
    return v ? &v->value : nullptr;
}

bool Blackboard::SetValue(std::string_view name, const Value& value) {
    return Write(Find(name), name, value, value.kind());
}

// Shared end of Set and SetValue. Returns true only when the value was stored; a refused value
// leaves an existing variable as it was.
bool Blackboard::Write(Variable* variable, std::string_view name, Value value, VarKind kind) {
    if (!variable) {
        WarnOnce(name, "missing (added)");
        // The new variable's type is derived from the value: an enum brings its type name, and a
        // list takes the kind of its first entry, so a list starting with an int becomes a list of
        // ints. An empty list leaves the element kind at None.
        VarType type{kind, VarKind::None, {}};
        if (const EnumValue* e = value.As<EnumValue>()) type.typeName = e->type;
        if (const Value::List* list = value.As<Value::List>(); list && !list->empty()) type.element = (*list)[0].kind();
        if (kind == VarKind::Component) type.typeName = "Component";
        if (!Fits(value, type)) return false;
        Add(std::string(name), std::move(type), std::move(value));
        return true;
    }
    if (kind != variable->type.kind) {
        WarnOnce(name, "wrong type");
        return false;
    }
    // An enum value that carries no type name adopts the variable's, and this must happen before
    // Fits compares the two.
    if (EnumValue* e = value.As<EnumValue>(); e && e->type.empty()) e->type = variable->type.typeName;
    if (!Fits(value, variable->type)) {
        WarnOnce(name, "wrong type");
        return false;
    }
    variable->value = std::move(value);
    return true;
}

const Value::List& Blackboard::ListView(const VarHandle& handle) const {
    // Static because the function returns a reference, which has to outlive the call when there is
    // no list to point to.
    static const Value::List none;
    const Variable* variable = handle.Resolve(*this);
    if (!variable) {
        WarnOnce(handle.name(), "missing");
        return none;
    }
    if (const Value::List* list = variable->value.As<Value::List>()) return *list;
    WarnOnce(handle.name(), "wrong type");
    return none;
}

bool Blackboard::AssignList(const VarHandle& handle, const Value::List& list) {
    Variable* variable = handle.Resolve(*this);
    Value::List* held = variable && variable->type.kind == VarKind::List ? variable->value.As<Value::List>() : nullptr;
    // Nothing to reuse here, so Write either adds the variable or warns about its type.
    if (!held) return Write(variable, handle.name(), Value(list), VarKind::List);
    const VarType element{variable->type.element, VarKind::None, variable->type.typeName};
    // All items are checked before the assignment, so one bad item leaves the old list whole.
    for (const Value& item : list)
        if (!Fits(item, element)) {
            WarnOnce(handle.name(), "wrong type");
            return false;
        }
    *held = list;
    return true;
}

// The problem is part of the key, so reading a missing "hp" and then writing it logs twice, once
// as "missing" and once as "missing (added)". The set is not emptied by Clear or Deserialize, so a
// warning already given stays silent after a reload.
void Blackboard::WarnOnce(std::string_view name, std::string_view problem) const {
    std::string key = std::string(name) + '\n' + std::string(problem);
    if (!warned_.insert(key).second) return;
    Log::Warning(label(), ": variable '", name, "' ", problem);
}

std::string Blackboard::label() const {
    return objectName_.empty() ? std::string("Blackboard") : Str("Blackboard of '", objectName_, "'");
}

std::string Blackboard::Describe() const {
    std::string out;
    for (const auto& v : variables_) out += Str(v->name, " (", v->type.ToString(), ") = ", v->value.ToString(), "\n");
    return out;
}

// Writes variables in their stored order. A conversion warning is logged against the variable's
// name and does not stop the others from being written. The version number must stay in step with
// the one Deserialize accepts.
std::string Blackboard::Serialize() const {
    Json vars = Json::array();
    for (const auto& v : variables_) {
        Json entry{{"name", v->name}};
        detail::TypeToJson(v->type, entry);
        std::string warning;
        entry["value"] = detail::ValueToJson(v->value, v->type, &warning);
        if (!warning.empty()) Log::Warning(label(), ": variable '", v->name, "': ", warning);
        vars.push_back(std::move(entry));
    }
    return Json{{"version", 1}, {"variables", std::move(vars)}}.dump();
}

std::string Blackboard::Save(std::string_view key) const {
    std::string text = Serialize();
    PlayerPrefs::Of(world()).SetString(key, text);
    return text;
}

// Works in two stages: the whole text is parsed and checked into a local list, and then that list
// replaces the current one.
bool Blackboard::Deserialize(std::string_view text, std::string* error, std::string_view source) {
    auto fail = [&](std::string_view key, std::string_view message) {
        if (error) *error = DataError{std::string(source), {}, std::string(key), std::string(message)}.ToString();
        return false;
    };
    Json doc;
    std::string parseError;
    if (!ParseDataJson(text, source, doc, parseError)) {
        if (error) *error = std::move(parseError);
        return false;
    }
    if (!doc.is_object()) return fail({}, Str("expected an object, got ", DescribeJson(doc)));
    if (!doc.contains("version") || !doc["version"].is_number_integer()) return fail("version", "missing");
    if (doc["version"].get<int>() != 1) return fail("version", Str("unsupported version ", doc["version"].dump()));
    auto vars = doc.find("variables");
    if (vars == doc.end() || !vars->is_array()) return fail("variables", "missing or not a list");

    // Read everything first: a bad entry must not leave the blackboard half replaced.
    std::vector<std::unique_ptr<Variable>> read;
    for (size_t i = 0; i < vars->size(); ++i) {
        const Json& entry = (*vars)[i];
        // Position of the entry for error messages, so a bad name in the third entry is reported
        // at "variables[2].name".
        const std::string at = Str("variables[", i, "]");
        if (!entry.is_object()) return fail(at, "not an object");
        auto name = entry.find("name");
        if (name == entry.end() || !name->is_string() || name->get<std::string>().empty())
            return fail(at + ".name", "missing or not a text");
        VarType type;
        std::string key, message;
        if (!detail::TypeFromJson(entry, type, key, message)) return fail(at + "." + key, message);
        // Stands as the value when the entry has a type but no "value" key.
        Value value = DefaultValue(type);
        if (auto v = entry.find("value"); v != entry.end() && !detail::ValueFromJson(*v, type, value, message))
            return fail(at + ".value", message);
        // Find returns the first match, so a second variable of the same name could never be
        // reached.
        for (const auto& earlier : read)
            if (earlier->name == name->get<std::string>()) return fail(at + ".name", "duplicate variable name");
        read.push_back(
            std::make_unique<Variable>(Variable{name->get<std::string>(), std::move(type), std::move(value)}));
    }
    variables_ = std::move(read);
    // The old entries were freed by the assignment above, so handles must look up again even when
    // the names are the same.
    revision_ = NextRevision();
    return true;
}

} // namespace nh
