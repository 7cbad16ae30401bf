#pragma once

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/object/World.h"
#include "engine/reflect/FieldJson.h"

namespace nh {

// Turns scene and template documents into objects (the data layer's shared part; not for game code).
// Everything is made through World::CreateObject: dormant while a scene builds, and held inactive
// under a live parent for a run-time template, so no lifecycle runs until the caller lets it.
// References are collected while reading and resolved by ResolveReferences once every object exists.
class SceneBuilder {
public:
    struct Options {
        std::string assetsRoot;
        // References not found among the built objects may name objects of the loaded scenes.
        bool findInLoadedScenes = false;
    };
    explicit SceneBuilder(Options options) : options_(std::move(options)) {}

    bool BuildScene(const nlohmann::json& document, const std::string& file, Scene& scene);
    // Builds a template instance under `parent` (the active scene's root when null) and holds its
    // root inactive; `root` is set as soon as the root exists, so a failed build can be destroyed.
    bool BuildTemplate(std::string_view templateName, Transform* parent, GameObject*& root);
    bool ResolveReferences();
    // Gives a held root the active state its data asked for: creation and enable run here.
    void ReleaseHeld();

    const std::string& error() const { return error_; }

private:
    struct Scope {
        std::string file;
        std::string rootFileId; // template files: the root's id as written
        std::string instanceId; // what rootFileId stands for among the built objects
        bool stable = true;     // ids become the objects' stable ids
        std::string Map(const std::string& fileId) const;
    };
    struct Override {
        nlohmann::json value;
        std::string key;
        bool used = false;
        const Scope* outer = nullptr; // where it was written, for messages
        std::string instance;
    };
    using Overrides = std::map<std::string, Override>;
    struct Pending {
        PendingRef ref;
        const Scope* scope;
        std::string object;
        std::string component;
        Ref<GameObject> self;
    };

    bool BuildObject(const nlohmann::json& source, const Scope& scope, const std::string& parentFileId,
                     const std::string& jsonPath, Transform* parent, Scene* scene, Overrides* overrides, bool hold,
                     const std::string* defaultId, GameObject*& out);
    bool BuildInstance(const nlohmann::json& j, const Scope& scope, const std::string& fileId, const std::string& label,
                       Transform* parent, Scene* scene, bool hold, GameObject*& out);
    bool ApplyObjectKeys(const nlohmann::json& j, const Scope& scope, const std::string& label, GameObject& go,
                         bool held);
    bool AddComponents(const nlohmann::json& j, const Scope& scope, const std::string& label, GameObject& go);
    bool ApplyOverride(nlohmann::json& object, const Override& override);
    bool ReadLayer(const nlohmann::json& value, int& layer, std::string& message);
    bool CheckVersion(const nlohmann::json& document, const std::string& file);
    GameObject* Lookup(const std::string& id) const;

    bool Fail(std::string message) {
        if (error_.empty()) error_ = std::move(message);
        return false;
    }
    // One DataError: "file: object \"label\": key \"key\": message".
    bool FailAt(const Scope& scope, const std::string& label, std::string key, std::string message);
    bool FailFile(const std::string& file, std::string key, std::string message);

    Options options_;
    std::string error_;
    std::deque<Scope> scopes_; // stable addresses: pending references point at their scope
    std::unordered_map<std::string, GameObject*> byId_;
    std::vector<Pending> pending_;
    std::vector<std::string> templateStack_;
    int anonymousInstances_ = 0;
    GameObject* held_ = nullptr;
    bool heldActive_ = true;
    bool layersLoaded_ = false;
    std::vector<std::string> layerNames_;
    std::string layerError_;
};

} // namespace nh
