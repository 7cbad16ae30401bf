/*
 * Turns resource kinds and names into file paths under one root folder, then reads or parses those
 * files, with all settings kept in a single process-wide state object. A kind and name pass
 * through RelativePath, which adds the folder and extension and checks the result, before FullPath
 * joins the root. LoadText and LoadJson start from a relative path instead and check it
 * themselves. A separate table maps kinds to typed loaders for callers that know a kind only as a
 * string.
 */
#include "engine/data/Resources.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/base/Format.h"
#include "engine/data/DataReader.h"

namespace nh {

namespace {

struct Kind {
    std::string folder;
    std::string extension;
};

// Both maps compare with std::less<>, so a string_view can be looked up without building a
// std::string. They are filled independently: RelativePath consults kinds, while LoadOfKind and
// IsResourceKind consult loaders.
struct State {
    std::string root;
    bool rootSet = false;
    std::string generatedRoot;
    uint64_t generation = 1;
    std::map<std::string, Kind, std::less<>> kinds{{"scene", {"scenes", ".scene.json"}},
                                                   {"template", {"templates", ".template.json"}}};
    std::map<std::string, Resources::AnyLoader, std::less<>> loaders;
};

// A function-local static is built on first use, so kinds and loaders can be registered during
// static initialisation of other source files.
State& GetState() {
    static State state;
    return state;
}

} // namespace

void Resources::SetRoot(std::string path) {
    State& s = GetState();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    s.root = std::move(path);
    s.rootSet = true;
    ++s.generation;
}

const std::string& Resources::Root() {
    State& s = GetState();
    // Resolved once and then kept, so later changes to the environment have no effect. An empty
    // variable counts as unset. The generation stays as it was, since no earlier root is being
    // replaced.
    if (!s.rootSet) {
        const char* fromEnvironment = std::getenv("NH_ASSETS");
        s.root = fromEnvironment && *fromEnvironment ? fromEnvironment : "assets";
        while (s.root.size() > 1 && s.root.back() == '/') s.root.pop_back();
        s.rootSet = true;
    }
    return s.root;
}

uint64_t Resources::RootGeneration() { return GetState().generation; }

void Resources::SetGeneratedRoot(std::string path) {
    State& s = GetState();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    s.generatedRoot = std::move(path);
    // FindFile may now give a different answer for the same path, so this counts as a change of
    // root too.
    ++s.generation;
}

const std::string& Resources::GeneratedRoot() { return GetState().generatedRoot; }

std::string Resources::FindFile(std::string_view relativePath) {
    std::string shipped = FullPath(relativePath);
    const std::string& generated = GetState().generatedRoot;
    if (generated.empty()) return shipped;
    std::error_code code;
    // The error_code overload doesn't throw; a failed query simply counts as a missing file. The
    // root is asked first, so its file wins when both folders have one.
    if (std::filesystem::exists(shipped, code)) return shipped;
    std::string made = Str(generated, "/", relativePath);
    return std::filesystem::exists(made, code) ? made : shipped;
}

void Resources::RegisterKindLoader(std::string_view kind, AnyLoader loader) {
    // The first type marked with a kind answers for it (a base and its one subclass may share one).
    GetState().loaders.emplace(std::string(kind), loader);
}

bool Resources::IsResourceKind(std::string_view kind) { return GetState().loaders.count(kind) > 0; }

std::shared_ptr<const void> Resources::LoadOfKind(std::string_view kind, std::string_view name, std::string& error) {
    const State& s = GetState();
    auto it = s.loaders.find(kind);
    if (it == s.loaders.end()) {
        error = Str("no resources of kind \"", kind, "\"");
        return nullptr;
    }
    return it->second(name, error);
}

void Resources::RegisterKind(std::string kind, std::string folder, std::string extension) {
    // Registering a kind again replaces its folder and extension, unlike RegisterKindLoader, which
    // keeps the first entry.
    GetState().kinds[std::move(kind)] = {std::move(folder), std::move(extension)};
}

bool Resources::IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view segment = path.substr(start, end - start);
        // Only a whole segment counts: "a/../b" is refused, while "a..b/c" passes.
        if (segment == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string Resources::RelativePath(std::string_view kind, std::string_view name) {
    const State& s = GetState();
    auto it = s.kinds.find(kind);
    if (it == s.kinds.end()) return {};
    std::string relative = Str(it->second.folder, "/", name, it->second.extension);
    // The name is tested separately because an empty one would still give a well-formed path,
    // "scenes/.scene.json". Checking the joined path catches a name such as "../x", which becomes
    // "scenes/../x.scene.json".
    if (name.empty() || !IsSafeRelativePath(relative)) return {};
    return relative;
}

std::string Resources::FullPath(std::string_view relativePath) { return Str(Root(), "/", relativePath); }

std::string Resources::Path(std::string_view kind, std::string_view name) {
    std::string relative = RelativePath(kind, name);
    return relative.empty() ? std::string() : FullPath(relative);
}

bool Resources::Exists(std::string_view kind, std::string_view name) {
    const std::string path = Path(kind, name);
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool Resources::ReadFile(const std::string& path, std::string& out, std::string& error) {
    return ReadDataFile(path, out, error);
}

bool Resources::LoadText(std::string_view relativePath, std::string& out, std::string& error) {
    if (!IsSafeRelativePath(relativePath)) {
        error = Str(Root(), "/", relativePath, ": refused: the path leaves the resource folder");
        return false;
    }
    return ReadFile(FullPath(relativePath), out, error);
}

bool Resources::ParseJson(std::string_view text, std::string_view fileLabel, nlohmann::json& out, std::string& error) {
    return ParseDataJson(text, fileLabel, out, error);
}

bool Resources::LoadJson(std::string_view relativePath, nlohmann::json& out, std::string& error) {
    std::string text;
    if (!LoadText(relativePath, text, error)) return false;
    return ParseJson(text, FullPath(relativePath), out, error);
}

} // namespace nh
