#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace nh {

// Authored files by name and kind, under one overridable root folder. The default root is the folder
// named by the environment variable NH_ASSETS, else ./assets in the working directory.
//
// Names and relative paths come from data, so anything that would step outside the root (an
// absolute path, a ".." segment, a backslash or a NUL) is refused rather than opened.
class Resources {
public:
    static void SetRoot(std::string path);
    static const std::string& Root();
    // Bumped by SetRoot: caches drop what they loaded from the previous root.
    static uint64_t RootGeneration();

    // Where resources of a kind live: "scene" -> scenes/<name>.scene.json and "template" ->
    // templates/<name>.template.json are built in; later modules add theirs.
    static void RegisterKind(std::string kind, std::string folder, std::string extension);
    // Path relative to the root, or empty for an unknown kind or an unsafe name.
    static std::string RelativePath(std::string_view kind, std::string_view name);
    // Full path (root joined with the relative path), or empty as above.
    static std::string Path(std::string_view kind, std::string_view name);
    static bool Exists(std::string_view kind, std::string_view name);

    static bool IsSafeRelativePath(std::string_view relativePath);
    static std::string FullPath(std::string_view relativePath);

    // A second folder for resources made at build time (not shipped in the source tree, but installed
    // beside the others): FindFile looks there for a file the root lacks. Empty (the default): none.
    static void SetGeneratedRoot(std::string path);
    static const std::string& GeneratedRoot();
    // The full path of a file under the root, or under the generated root when only it has the file;
    // the root's path when neither has it.
    static std::string FindFile(std::string_view relativePath);

    // Reads a file under the root; errors name the file.
    static bool LoadText(std::string_view relativePath, std::string& out, std::string& error);
    static bool LoadJson(std::string_view relativePath, nlohmann::json& out, std::string& error);

    // A resource of a kind named in data ("clip"), through the cache of the type marked with that
    // kind (NH_RESOURCE_KIND); null with `error` for an unknown kind or a name that cannot be loaded.
    // Graph values use it, which know the kind only by name.
    using AnyLoader = std::shared_ptr<const void> (*)(std::string_view name, std::string& error);
    static void RegisterKindLoader(std::string_view kind, AnyLoader loader);
    static bool IsResourceKind(std::string_view kind);
    static std::shared_ptr<const void> LoadOfKind(std::string_view kind, std::string_view name, std::string& error);

    // A typed resource by name through ResourceCache<T>::Shared() (include ResourceCache.h).
    template <class T>
    static std::shared_ptr<T> Load(std::string_view name, std::string* error = nullptr);

    // Reads any file by full path (no root, no path check): for callers that built the path.
    // The same as ReadDataFile (engine/data/DataReader.h): size-checked, errors name the file.
    static bool ReadFile(const std::string& path, std::string& out, std::string& error);
    // Parses JSON text (ParseDataJson); an error reads "<file>: invalid JSON at line L, column C: ...".
    static bool ParseJson(std::string_view text, std::string_view fileLabel, nlohmann::json& out, std::string& error);
};

} // namespace nh
