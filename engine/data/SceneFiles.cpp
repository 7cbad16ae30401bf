#include "engine/data/SceneFiles.h"

#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/base/Format.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneBuilder.h"

namespace nh {

using nlohmann::json;

namespace {

bool ReadDocument(const std::string& file, json& document, std::string& error) {
    std::string text;
    if (!Resources::ReadFile(file, text, error)) return false;
    return Resources::ParseJson(text, file, document, error);
}

bool CheckVersion(const json& document, const std::string& file, std::string& error) {
    if (!document.is_object()) {
        error = Str(file, ": expected an object at the top, got ", DescribeJson(document));
        return false;
    }
    if (!document.contains("version")) {
        error = Str(file, ": key \"version\": missing");
        return false;
    }
    if (!document["version"].is_number_integer() || document["version"].get<int64_t>() != 1) {
        error = Str(file, ": key \"version\": unsupported version ", document["version"].dump(), " (expected 1)");
        return false;
    }
    return true;
}

bool BuildDocument(const json& document, const std::string& file, Scene& scene, std::string_view assetsRoot,
                   std::string& error) {
    SceneBuilder builder({std::string(assetsRoot), false});
    if (builder.BuildScene(document, file, scene) && builder.ResolveReferences()) return true;
    error = builder.error();
    return false;
}

} // namespace

FileSceneSource::FileSceneSource() : FileSceneSource(Resources::Root()) {}

FileSceneSource::FileSceneSource(std::string assetsRoot) : assetsRoot_(std::move(assetsRoot)) {}

std::string FileSceneSource::ScenePath(std::string_view name) const {
    const std::string relative = Str("scenes/", name, ".scene.json");
    if (name.empty() || !Resources::IsSafeRelativePath(relative)) return {};
    return Str(assetsRoot_, "/", relative);
}

bool FileSceneSource::Exists(std::string_view name) const {
    const std::string path = ScenePath(name);
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool FileSceneSource::Build(std::string_view name, Scene& scene, std::string& error) {
    const std::string file = ScenePath(name);
    if (file.empty()) {
        error = Str("Scene \"", name, "\": refused name");
        return false;
    }
    json document;
    if (!ReadDocument(file, document, error)) return false;
    return BuildDocument(document, file, scene, assetsRoot_, error);
}

bool BuildSceneFromText(std::string_view text, std::string_view fileLabel, Scene& scene, std::string_view assetsRoot,
                        std::string& error) {
    json document;
    if (!Resources::ParseJson(text, fileLabel, document, error)) return false;
    return BuildDocument(document, std::string(fileLabel), scene, assetsRoot, error);
}

bool LoadBuildList(World& world, std::string_view assetsRoot, std::string& startScene, std::string& error) {
    const std::string file = Str(assetsRoot, "/build.json");
    json document;
    if (!ReadDocument(file, document, error) || !CheckVersion(document, file, error)) return false;
    for (const auto& [key, value] : document.items())
        if (key != "version" && key != "scenes" && key != "startScene") {
            error = Str(file, ": key \"", key, "\": unknown key");
            return false;
        }
    if (!document.contains("scenes") || !document["scenes"].is_array() || document["scenes"].empty()) {
        error = Str(file, ": key \"scenes\": expected a list of scene names");
        return false;
    }
    const FileSceneSource scenes{std::string(assetsRoot)};
    std::vector<std::string> names;
    std::set<std::string> seen;
    const json& list = document["scenes"];
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_string()) {
            error = Str(file, ": key \"scenes[", i, "]\": expected a scene name, got ", DescribeJson(list[i]));
            return false;
        }
        const std::string name = list[i].get<std::string>();
        if (!seen.insert(name).second) {
            error = Str(file, ": key \"scenes[", i, "]\": \"", name, "\" is listed twice");
            return false;
        }
        if (!scenes.Exists(name)) {
            error = Str(file, ": key \"scenes[", i, "]\": no scene file for \"", name, "\"");
            return false;
        }
        names.push_back(name);
    }
    std::string start = names.front();
    if (document.contains("startScene")) {
        const json& value = document["startScene"];
        if (!value.is_string() || !seen.count(value.get<std::string>())) {
            error = Str(file, ": key \"startScene\": expected one of the listed scenes, got ", value.dump());
            return false;
        }
        start = value.get<std::string>();
    }
    world.SetBuildList(std::move(names));
    startScene = std::move(start);
    return true;
}

bool LoadBuildList(World& world, std::string& startScene, std::string& error) {
    return LoadBuildList(world, Resources::Root(), startScene, error);
}

bool LoadLayerNames(std::string_view assetsRoot, std::vector<std::string>& names, std::string& error) {
    const std::string file = Str(assetsRoot, "/layers.json");
    names.assign(32, std::string());
    json document;
    if (!ReadDocument(file, document, error) || !CheckVersion(document, file, error)) return false;
    if (!document.contains("layers") || !document["layers"].is_array() || document["layers"].size() > 32) {
        error = Str(file, ": key \"layers\": expected a list of at most 32 names");
        return false;
    }
    const json& list = document["layers"];
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_string()) {
            error = Str(file, ": key \"layers[", i, "]\": expected a name, got ", DescribeJson(list[i]));
            return false;
        }
        names[i] = list[i].get<std::string>();
    }
    return true;
}

} // namespace nh
