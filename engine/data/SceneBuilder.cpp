/*
 * Builds live objects from scene and template JSON by walking the tree, with BuildObject and
 * BuildInstance calling each other wherever a template is used. Each file or instance gets a Scope
 * that translates the ids written in it into ids unique among the built objects, which byId_
 * records. References met on the way wait in pending_, so the caller runs BuildScene or
 * BuildTemplate first, then ResolveReferences, then ReleaseHeld for a template. Every step returns
 * false on failure, the first message stays in error_, and objects already made are left for the
 * caller to deal with.
 */
#include "engine/data/SceneBuilder.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/data/DataReader.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneFiles.h"
#include "engine/object/Transform.h"

namespace nh {

using nlohmann::json;

namespace {

constexpr std::string_view ObjectKeys[] = {"id",       "name",  "tag",        "layer",    "active",   "position",
                                           "rotation", "scale", "components", "children", "template", "overrides"};
constexpr std::string_view PoseAndLookKeys[] = {"name", "tag", "layer", "active", "position", "rotation", "scale"};

template <size_t N>
bool OneOf(std::string_view key, const std::string_view (&keys)[N]) {
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

// True only for ids strictly below the prefix: with "root", "root/arm" matches, but "root" itself
// and "rootless" don't.
bool StartsWithPath(const std::string& id, const std::string& prefix) {
    return id.size() > prefix.size() && id.compare(0, prefix.size(), prefix) == 0 && id[prefix.size()] == '/';
}

} // namespace

// Translates an id as written in a file into the id used in byId_. With rootFileId "root" and
// instanceId "enemy1", "root" becomes "enemy1", "root/arm" becomes "enemy1/arm", and "door" stays
// as it is. A scene's scope has no rootFileId, so its ids pass through unchanged.
std::string SceneBuilder::Scope::Map(const std::string& fileId) const {
    if (rootFileId.empty() || fileId.empty()) return fileId;
    if (fileId == rootFileId) return instanceId;
    if (StartsWithPath(fileId, rootFileId)) return instanceId + fileId.substr(rootFileId.size());
    return fileId; // an object outside the template
}

bool SceneBuilder::FailAt(const Scope& scope, const std::string& label, std::string key, std::string message) {
    return Fail(DataError{scope.file, label, std::move(key), std::move(message)}.ToString());
}

bool SceneBuilder::FailFile(const std::string& file, std::string key, std::string message) {
    return Fail(DataError{file, {}, std::move(key), std::move(message)}.ToString());
}

bool SceneBuilder::CheckVersion(const json& document, const std::string& file) {
    if (!document.is_object())
        return FailFile(file, {}, Str("expected an object at the top, got ", DescribeJson(document)));
    if (!document.contains("version")) return FailFile(file, "version", "missing");
    const json& version = document["version"];
    // The type is tested before the value, so 1.0 or "1" is refused as well as any other integer.
    if (!version.is_number_integer() || version.get<int64_t>() != 1)
        return FailFile(file, "version", Str("unsupported version ", version.dump(), " (expected 1)"));
    return true;
}

bool SceneBuilder::BuildScene(const json& document, const std::string& file, Scene& scene) {
    if (!CheckVersion(document, file)) return false;
    for (const auto& [key, value] : document.items())
        if (key != "version" && key != "objects") return FailFile(file, key, "unknown key");
    if (!document.contains("objects")) return FailFile(file, "objects", "missing");
    const json& objects = document["objects"];
    if (!objects.is_array()) return FailFile(file, "objects", Str("expected an array, got ", DescribeJson(objects)));
    // This reference stays in use while nested templates append scopes of their own. A deque keeps
    // it valid, where a growing vector would move its elements.
    Scope& scope = scopes_.emplace_back();
    scope.file = file;
    for (size_t i = 0; i < objects.size(); ++i) {
        GameObject* made = nullptr;
        if (!BuildObject(objects[i], scope, "", Str("objects[", i, "]"), nullptr, &scene, nullptr, false, nullptr,
                         made))
            return false;
    }
    return true;
}

bool SceneBuilder::BuildTemplate(std::string_view templateName, Transform* parent, GameObject*& root) {
    // Cleared first so that a null root after a failure tells the caller that no object was made.
    root = nullptr;
    const std::string relative = Str("templates/", templateName, ".template.json");
    if (templateName.empty() || !Resources::IsSafeRelativePath(relative))
        return Fail(Str("Template \"", templateName, "\" couldn't be instantiated: refused name"));
    std::string text, message;
    // The text is read here only to report a missing file in words that suit a run-time call;
    // BuildInstance reads the file again and does the parsing.
    if (!Resources::ReadFile(Str(options_.assetsRoot, "/", relative), text, message))
        return Fail(Str("Template \"", templateName, "\" couldn't be instantiated: ", message));
    Scope& scope = scopes_.emplace_back();
    scope.file = "Instantiate";
    // Run-time instances get no stable ids, since the same template may be instantiated many
    // times. Their ids still go into byId_, so references inside the instance resolve.
    scope.stable = false;
    // A minimal entry lets the same code serve scene instances and run-time ones. It has no id, so
    // BuildInstance gives it a "#" number as its instance id.
    const json entry = {{"template", std::string(templateName)}};
    return BuildInstance(entry, scope, "", Str("template \"", templateName, "\""), parent, nullptr, true, root);
}

// Builds one object and, by recursion, its children. The overrides come from the enclosing
// template instance and are passed down to every child, defaultId supplies an id for a template
// root that has none, and hold keeps the new object inactive until ReleaseHeld. out is set as soon
// as the object exists, before the steps that can still fail.
bool SceneBuilder::BuildObject(const json& source, const Scope& scope, const std::string& parentFileId,
                               const std::string& jsonPath, Transform* parent, Scene* scene, Overrides* overrides,
                               bool hold, const std::string* defaultId, GameObject*& out) {
    if (!source.is_object())
        return FailFile(scope.file, jsonPath, Str("expected an object, got ", DescribeJson(source)));
    std::string fileId;
    std::string localId;
    if (source.contains("id")) {
        const json& id = source["id"];
        if (!id.is_string() || id.get<std::string>().empty())
            return FailFile(scope.file, JsonReader::Join(jsonPath, "id"),
                            Str("expected a non-empty string, got ", DescribeJson(id)));
        localId = id.get<std::string>();
        // Ids may be written short or in full: under "root", both "arm" and "root/arm" give
        // "root/arm". Beneath a parent without an id, the id is taken as written.
        fileId = parentFileId.empty() || StartsWithPath(localId, parentFileId) ? localId : parentFileId + "/" + localId;
    } else if (defaultId) {
        fileId = *defaultId;
    }
    // An object without an id is named in messages by its place in the document, such as
    // "objects[2].children[0]".
    const std::string label = fileId.empty() ? jsonPath : fileId;

    const json* j = &source;
    json merged;
    if (overrides && !fileId.empty())
        if (auto it = overrides->find(fileId); it != overrides->end()) {
            // Overrides are merged into a copy before anything is read, so the object is built
            // once with its final values and the source document stays untouched. Marking the
            // entry as used lets BuildInstance detect overrides that matched nothing.
            merged = source;
            it->second.used = true;
            if (!ApplyOverride(merged, it->second)) return false;
            j = &merged;
        }

    for (const auto& [key, value] : j->items())
        if (!OneOf(key, ObjectKeys)) return FailAt(scope, label, key, "unknown key");
    // Handled before any object is created or registered: the template's root becomes this object,
    // and the nested BuildObject call enters it in byId_. The enclosing overrides aren't handed
    // on, so they can change this entry but not the objects its template makes.
    if (j->contains("template")) return BuildInstance(*j, scope, fileId, label, parent, scene, hold, out);
    if (j->contains("overrides")) return FailAt(scope, label, "overrides", "only a template instance has overrides");

    // Children are built by recursion, and templates can hold templates: the tree's depth is counted
    // on the objects themselves, across files and under a live parent alike.
    int depth = 1;
    // An object with no parent has depth 1, its child 2, and so on. This also bounds the
    // recursion, because each level of children has a real parent above it.
    for (const Transform* above = parent; above; above = above->parent()) ++depth;
    if (depth > MaxDataDepth)
        return FailFile(scope.file, ShortKeyPath(jsonPath), Str("objects nest deeper than ", MaxDataDepth, " levels"));

    std::string name = "GameObject";
    // The default name is the last part of the id, so "root/arm" gives "arm". A "name" key
    // replaces it later in ApplyObjectKeys.
    if (!localId.empty()) name = localId.substr(localId.rfind('/') + 1);
    // The scene is passed only for a top-level object; a child is placed through its parent.
    GameObject& go = World::Current().CreateObject(name, parent, parent ? nullptr : scene);
    out = &go;
    if (hold) {
        // Must come before components and children are added, so that they join an inactive object
        // and none of them starts running half-built.
        World::Current().SetActive(go, false);
        held_ = &go;
    }
    if (!fileId.empty()) {
        const std::string id = scope.Map(fileId);
        // Uniqueness is checked on the mapped id, so two instances of one template can both
        // contain "root/arm" as long as the instances have different ids.
        if (!byId_.emplace(id, &go).second) return FailAt(scope, label, "id", "duplicate id");
        if (scope.stable) go.SetStableId(id);
    }
    if (!ApplyObjectKeys(*j, scope, label, go, hold)) return false;
    if (!AddComponents(*j, scope, label, go)) return false;
    if (j->contains("children")) {
        const json& children = (*j)["children"];
        if (!children.is_array())
            return FailAt(scope, label, "children", Str("expected an array, got ", DescribeJson(children)));
        for (size_t i = 0; i < children.size(); ++i) {
            GameObject* child = nullptr;
            if (!BuildObject(children[i], scope, fileId, Str(jsonPath, ".children[", i, "]"), &go.transform(), nullptr,
                             overrides, false, nullptr, child))
                return false;
        }
    }
    return true;
}

// Builds the template's root through BuildObject in a new scope, then applies the instance's own
// entry to the result. The entry's keys, components and children are read in the outer scope,
// because they were written in the outer file.
bool SceneBuilder::BuildInstance(const json& j, const Scope& scope, const std::string& fileId, const std::string& label,
                                 Transform* parent, Scene* scene, bool hold, GameObject*& out) {
    const json& nameValue = j["template"];
    if (!nameValue.is_string() || nameValue.get<std::string>().empty())
        return FailAt(scope, label, "template", Str("expected a template name, got ", DescribeJson(nameValue)));
    const std::string name = nameValue.get<std::string>();
    // The stack holds the templates whose root is being built right now, so indirect loops are
    // caught too: if "a" holds "b" and "b" holds "a", the second "a" fails here.
    if (std::find(templateStack_.begin(), templateStack_.end(), name) != templateStack_.end())
        return FailAt(scope, label, "template", Str("template \"", name, "\" contains itself"));
    const std::string relative = Str("templates/", name, ".template.json");
    if (!Resources::IsSafeRelativePath(relative))
        return FailAt(scope, label, "template", Str("refused template name \"", name, "\""));
    const std::string file = Str(options_.assetsRoot, "/", relative);
    std::string text, message;
    if (!Resources::ReadFile(file, text, message))
        return FailAt(scope, label, "template", Str("unknown template \"", name, "\" (", message, ")"));
    json document;
    if (!Resources::ParseJson(text, file, document, message)) return Fail(message);
    if (!CheckVersion(document, file)) return false;
    for (const auto& [key, value] : document.items())
        if (key != "version" && key != "root") return FailFile(file, key, "unknown key");
    if (!document.contains("root") || !document["root"].is_object())
        return FailFile(file, "root", "expected the template's root object");
    const json& root = document["root"];

    Scope& inner = scopes_.emplace_back();
    inner.file = file;
    // A missing id falls back to "root". An id of the wrong type does so too for the moment, but
    // BuildObject then rejects it with a proper message.
    inner.rootFileId = root.contains("id") && root["id"].is_string() ? root["id"].get<std::string>() : "root";
    // Instances without an id are numbered in build order, "#1", "#2" and so on. Such a number
    // would shift when the file is edited, so it isn't used for stable ids, and everything nested
    // inside is unstable as well.
    inner.stable = scope.stable && !fileId.empty();
    inner.instanceId = fileId.empty() ? Str("#", ++anonymousInstances_) : scope.Map(fileId);

    Overrides overrides;
    if (j.contains("overrides")) {
        const json& given = j["overrides"];
        if (!given.is_object())
            return FailAt(scope, label, "overrides", Str("expected an object, got ", DescribeJson(given)));
        for (const auto& [key, value] : given.items()) {
            if (!value.is_object())
                return FailAt(scope, label, JsonReader::Join("overrides", key),
                              Str("expected an object, got ", DescribeJson(value)));
            // Keys may leave out the root's id: with root "root", "arm" becomes "root/arm", while
            // "root" and "root/arm" are kept. BuildObject looks entries up by this full form.
            const std::string target =
                key == inner.rootFileId || StartsWithPath(key, inner.rootFileId) ? key : inner.rootFileId + "/" + key;
            // Keeps the key as written for messages, and a pointer to the outer scope so that
            // errors name the file holding the override rather than the template.
            overrides[target] = {value, key, false, &scope, label};
        }
    }

    templateStack_.push_back(name);
    const bool built = BuildObject(root, inner, "", "root", parent, scene, &overrides, hold, &inner.rootFileId, out);
    // Popped before the instance's extra children are built, since those aren't part of the
    // template: a "crate" instance may have another "crate" as a child.
    templateStack_.pop_back();
    if (!built) return false;
    // An entry still unused after the whole template is built names an object that doesn't exist,
    // which is reported instead of being silently ignored.
    for (const auto& [target, entry] : overrides)
        if (!entry.used)
            return FailAt(scope, label, JsonReader::Join("overrides", entry.key),
                          Str("template \"", name, "\" has no such object"));

    // The instance's own keys win over the template root's; extra components and children are added.
    if (!ApplyObjectKeys(j, scope, label, *out, hold)) return false;
    if (!AddComponents(j, scope, label, *out)) return false;
    if (j.contains("children")) {
        const json& children = j["children"];
        if (!children.is_array())
            return FailAt(scope, label, "children", Str("expected an array, got ", DescribeJson(children)));
        for (size_t i = 0; i < children.size(); ++i) {
            GameObject* child = nullptr;
            // The instance's id serves as parent id, so a child "hat" of "enemy1" becomes
            // "enemy1/hat". It shares that id space with the template's own objects, and a clash
            // is reported as a duplicate.
            if (!BuildObject(children[i], scope, fileId, Str(label, ".children[", i, "]"), &out->transform(), nullptr,
                             nullptr, false, nullptr, child))
                return false;
        }
    }
    return true;
}

// Merges one override into an object's JSON. Name, tag, layer, active and pose keys replace the
// whole value; any other key is taken as a component type whose listed fields are replaced one by
// one, leaving the rest as the template has them. Keys such as "id" or "children" therefore fail,
// as no component has that type.
bool SceneBuilder::ApplyOverride(json& object, const Override& override) {
    auto fail = [&](std::string_view rest, std::string_view key = {}) {
        std::string path = JsonReader::Join("overrides", override.key);
        if (!key.empty()) path = JsonReader::Join(path, key);
        return FailAt(*override.outer, override.instance, std::move(path), std::string(rest));
    };
    for (const auto& [key, value] : override.value.items()) {
        if (OneOf(key, PoseAndLookKeys)) {
            object[key] = value;
            continue;
        }
        if (!value.is_object()) return fail(Str("expected an object of field values, got ", DescribeJson(value)), key);
        json* target = nullptr;
        if (object.contains("components") && object["components"].is_array())
            for (json& component : object["components"])
                if (component.is_object() && component.contains("type") && component["type"] == key) {
                    target = &component;
                    // The first component of the type takes the override; further ones of the same
                    // type can't be reached this way.
                    break;
                }
        if (!target) return fail(Str("the object has no component \"", key, "\""));
        for (const auto& [field, fieldValue] : value.items()) (*target)[field] = fieldValue;
    }
    return true;
}

bool SceneBuilder::ReadLayer(const json& value, int& layer, std::string& message) {
    if (value.is_number_integer()) {
        const int64_t n = value.get<int64_t>();
        // Checked while still 64 bits wide, so a huge number can't wrap into the valid range when
        // narrowed to int.
        if (n < 0 || n > 31) {
            message = Str("layer ", n, " is outside 0..31");
            return false;
        }
        layer = static_cast<int>(n);
        return true;
    }
    if (!value.is_string()) {
        message = Str("expected a layer name or a number 0..31, got ", DescribeJson(value));
        return false;
    }
    if (!layersLoaded_) {
        // Set before loading, so the names are read at most once per builder, even if that fails.
        // The load error is kept and added to the message for a name that can't be found.
        layersLoaded_ = true;
        LoadLayerNames(options_.assetsRoot, layerNames_, layerError_);
    }
    const std::string name = value.get<std::string>();
    for (size_t i = 0; i < layerNames_.size(); ++i)
        if (!name.empty() && layerNames_[i] == name) {
            layer = static_cast<int>(i);
            return true;
        }
    message = layerError_.empty() ? Str("unknown layer \"", name, "\"")
                                  : Str("unknown layer \"", name, "\" (", layerError_, ")");
    return false;
}

// Applies only the keys that are present, which is what lets an instance call it a second time on
// the template's root and change just what its own entry mentions. Each value is read into a local
// first, so a bad one leaves that property alone.
bool SceneBuilder::ApplyObjectKeys(const json& j, const Scope& scope, const std::string& label, GameObject& go,
                                   bool held) {
    FieldReadContext noReferences;
    auto readInto = [&](const char* key, const ValueType& type, void* address) {
        std::string path = key, message;
        if (ReadValue(type, address, j[key], noReferences, path, message)) return true;
        return FailAt(scope, label, key, message);
    };
    if (j.contains("name")) {
        std::string name;
        if (!readInto("name", *ValueTypeOf<std::string>(), &name)) return false;
        go.SetName(std::move(name));
    }
    if (j.contains("tag")) {
        std::string tag;
        if (!readInto("tag", *ValueTypeOf<std::string>(), &tag)) return false;
        go.SetTag(std::move(tag));
    }
    if (j.contains("layer")) {
        int layer = 0;
        std::string message;
        if (!ReadLayer(j["layer"], layer, message)) return FailAt(scope, label, "layer", message);
        go.SetLayer(layer);
    }
    if (j.contains("position")) {
        Vector3 position;
        if (!readInto("position", *ValueTypeOf<Vector3>(), &position)) return false;
        go.transform().SetLocalPosition(position);
    }
    if (j.contains("rotation")) {
        Quaternion rotation;
        if (!readInto("rotation", *ValueTypeOf<Quaternion>(), &rotation)) return false;
        go.transform().SetLocalRotation(rotation);
    }
    if (j.contains("scale")) {
        Vector3 scale;
        if (!readInto("scale", *ValueTypeOf<Vector3>(), &scale)) return false;
        go.transform().SetLocalScale(scale);
    }
    if (j.contains("active")) {
        bool active = true;
        if (!readInto("active", *ValueTypeOf<bool>(), &active)) return false;
        // Activating a held root here would start it before its references are resolved. The wish
        // is stored for ReleaseHeld instead, and the instance's own value, read last, wins over
        // the template's.
        if (held && held_ == &go)
            heldActive_ = active;
        else
            go.SetActive(active);
    }
    return true;
}

bool SceneBuilder::AddComponents(const json& j, const Scope& scope, const std::string& label, GameObject& go) {
    if (!j.contains("components")) return true;
    const json& components = j["components"];
    if (!components.is_array())
        return FailAt(scope, label, "components", Str("expected an array, got ", DescribeJson(components)));
    for (size_t i = 0; i < components.size(); ++i) {
        const json& entry = components[i];
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
            return FailAt(scope, label, Str("components[", i, "]"), "expected an object with a \"type\"");
        const std::string typeName = entry["type"].get<std::string>();
        // All type checks come before Create, so a refused entry attaches nothing, though
        // components from earlier entries stay on the object.
        const TypeInfo* type = TypeRegistry::Find(typeName);
        if (!type || !type->isComponent())
            return FailAt(scope, label, Str("components[", i, "].type"),
                          Str("unknown component type \"", typeName, "\""));
        if (!type->canCreate())
            return FailAt(scope, label, Str("components[", i, "].type"),
                          Str("component \"", typeName, "\" cannot be added from data"));
        Component& component = go.AttachComponent(type->Create());
        if (entry.contains("enabled")) {
            if (!entry["enabled"].is_boolean())
                return FailAt(scope, label, typeName + ".enabled",
                              Str("expected true or false, got ", DescribeJson(entry["enabled"])));
            component.SetEnabled(entry["enabled"].get<bool>());
        }
        FieldReadContext context;
        context.self = &go;
        // Called for references to other objects, which may not exist yet. The label and type name
        // are copied because they go out of scope before ResolveReferences runs; the scope can be
        // kept by pointer because scopes_ never drops or moves its elements.
        context.defer = [this, &scope, &label, &typeName, &go](PendingRef ref) {
            pending_.push_back({std::move(ref), &scope, label, typeName, Ref<GameObject>(&go)});
        };
        std::string key, message;
        if (!ReadComponentFields(component, entry, context, key, message, {"type", "enabled"}))
            return FailAt(scope, label, JsonReader::Join(typeName, key), message);
    }
    return true;
}

// Objects built by this builder take precedence over loaded ones with the same id. The scene walk
// stops at the first match, as returning false ends it, and the result is null when nothing
// matches.
GameObject* SceneBuilder::Lookup(const std::string& id) const {
    if (auto it = byId_.find(id); it != byId_.end()) return it->second;
    if (!options_.findInLoadedScenes) return nullptr;
    GameObject* found = nullptr;
    World::Current().ForEachObjectInSceneOrder(true, [&](const GameObject& go) {
        if (go.stableId() != id) return true;
        found = const_cast<GameObject*>(&go);
        return false;
    });
    return found;
}

// Call this once everything is built, since a reference may point to an object later in the file.
// It stops at the first failure, leaving earlier references assigned and the list uncleared.
bool SceneBuilder::ResolveReferences() {
    for (Pending& p : pending_) {
        auto fail = [&](std::string_view message) {
            return FailAt(*p.scope, p.object, JsonReader::Join(p.component, p.ref.path), std::string(message));
        };
        // An empty id means the object that holds the reference. Other ids are mapped in the scope
        // they were read in, so "root/arm" inside instance "enemy1" finds "enemy1/arm" and not
        // another instance's arm.
        GameObject* go = p.ref.id.empty() ? p.self.Get() : Lookup(p.scope->Map(p.ref.id));
        if (!go) return fail(Str("no object with id \"", p.ref.id, "\""));
        Object* target = go;
        // Without a component name the reference is to the object itself; assign then has the last
        // word on whether the target fits the field.
        if (!p.ref.component.empty()) {
            target = TypeRegistry::FindComponent(*go, p.ref.component);
            if (!target) return fail(Str("object \"", p.ref.id, "\" has no component \"", p.ref.component, "\""));
        }
        std::string message;
        if (!p.ref.assign(target, message)) return fail(Str("object \"", p.ref.id, "\" ", message));
    }
    pending_.clear();
    return true;
}

void SceneBuilder::ReleaseHeld() {
    if (!held_) return;
    GameObject* held = held_;
    // Cleared before activation, which can run lifecycle code, so a repeated call finds nothing to
    // release. A root that has died meanwhile, or whose data asked for inactive, is left as it is.
    held_ = nullptr;
    if (held->alive() && heldActive_) World::Current().SetActive(*held, true);
}

} // namespace nh
