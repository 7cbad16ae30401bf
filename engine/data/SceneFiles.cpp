/*
 * Turns scene, build-list and layer-name files under an assets root into engine data. A scene name
 * becomes a checked path, the file becomes a JSON document, and a SceneBuilder fills the Scene
 * from it; text already in memory joins at the parsing step. Failures come back as false with a
 * message in error. The list loaders gather values in locals first, so a file that fails halfway
 * never hands over a partial list.
 */
#include "engine/data/SceneFiles.h"

#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/base/Format.h"
#include "engine/data/DataReader.h"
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

bool BuildDocument(const json& document, const std::string& file, Scene& scene, std::string_view assetsRoot,
                   std::string& error) {
    // The builder needs the assets root even when the document came from memory.
    SceneBuilder builder({std::string(assetsRoot), false});
    // References are resolved only after the whole scene has been built, and not at all if
    // building failed. Either step leaves its message in the builder, which is why one error read
    // below serves both.
    if (builder.BuildScene(document, file, scene) && builder.ResolveReferences()) return true;
    error = builder.error();
    return false;
}

} // namespace

FileSceneSource::FileSceneSource() : FileSceneSource(Resources::Root()) {}

FileSceneSource::FileSceneSource(std::string assetsRoot) : assetsRoot_(std::move(assetsRoot)) {}

std::string FileSceneSource::ScenePath(std::string_view name) const {
    const std::string relative = Str("scenes/", name, ".scene.json");
    // The check runs on the composed path, not the bare name. An empty name is tested separately
    // because it would otherwise give "scenes/.scene.json", which is a well-formed relative path.
    if (name.empty() || !Resources::IsSafeRelativePath(relative)) return {};
    return Str(assetsRoot_, "/", relative);
}

bool FileSceneSource::Exists(std::string_view name) const {
    const std::string path = ScenePath(name);
    std::error_code ec;
    // The error_code overload reports a file system problem as false instead of throwing. A
    // refused name has an empty path and counts as absent.
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool FileSceneSource::Build(std::string_view name, Scene& scene, std::string& error) {
    const std::string file = ScenePath(name);
    // An empty path means the name was refused; stopping here gives an error about the name, not
    // about a file.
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
    const FileSceneSource scenes{std::string(assetsRoot)};
    std::vector<std::string> names;
    std::string start;
    const bool read = ReadJsonFile(
        file,
        [&](const JsonReader& document) {
            // The version is checked before any other key is read.
            CheckDocumentVersion(document);
            document.OnlyKeys({"version", "scenes", "startScene"});
            const JsonReader list = document["scenes"];
            if (!list.IsArray() || list.Size() == 0) list.Fail("expected a list of scene names");
            std::set<std::string> seen;
            list.ForEach([&](size_t, const JsonReader& item) {
                if (!item.IsString()) item.Fail(Str("expected a scene name, got ", DescribeJson(item.value())));
                std::string name = item.String();
                // The set rejects repeats and later answers whether startScene is listed, while
                // the vector keeps the file's order.
                if (!seen.insert(name).second) item.Fail(Str("\"", name, "\" is listed twice"));
                // This must come before the move below, which empties name.
                if (!scenes.Exists(name)) item.Fail(Str("no scene file for \"", name, "\""));
                names.push_back(std::move(name));
            });
            // The first listed scene is the default: ["Menu", "House"] without startScene starts
            // in Menu. front() needs a non-empty list, which the size check above ensures.
            start = names.front();
            if (auto given = document.Find("startScene")) {
                if (!given->IsString() || !seen.count(given->String()))
                    given->Fail(Str("expected one of the listed scenes, got ", given->value().dump()));
                start = given->String();
            }
        },
        error);
    // The world and startScene change only from here on, so a failed read leaves both as they
    // were.
    if (!read) return false;
    world.SetBuildList(std::move(names));
    startScene = std::move(start);
    return true;
}

bool LoadBuildList(World& world, std::string& startScene, std::string& error) {
    return LoadBuildList(world, Resources::Root(), startScene, error);
}

bool LoadLayerNames(std::string_view assetsRoot, std::vector<std::string>& names, std::string& error) {
    // The caller's list is reset before reading, so after a failure it holds 32 empty names, not
    // its old content.
    names.assign(32, std::string());
    std::vector<std::string> read(32);
    if (!ReadJsonFile(
            Str(assetsRoot, "/layers.json"),
            [&](const JsonReader& document) {
                CheckDocumentVersion(document);
                const JsonReader list = document["layers"];
                // The upper limit also keeps the index into read within its 32 slots.
                if (!list.IsArray() || list.Size() > 32) list.Fail("expected a list of at most 32 names");
                list.ForEach([&](size_t i, const JsonReader& item) {
                    if (!item.IsString()) item.Fail(Str("expected a name, got ", DescribeJson(item.value())));
                    // Position decides the layer: a list of three names fills 0 to 2 and leaves 3
                    // to 31 empty.
                    read[i] = item.String();
                });
            },
            error))
        return false;
    names = std::move(read);
    return true;
}

} // namespace nh
