#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/data/Resources.h"
#include "engine/reflect/ResourceKind.h"

namespace nh {

// Loaded resources of one type by name, each loaded once through the type's loader. A failed load
// is logged (the loader's error names the file and key) and not remembered, so a fixed file loads
// on the next try. Changing the resource root empties the cache.
//
//   ResourceCache<AnimatorController>::Shared().SetLoader(LoadController);
//   auto controller = Resources::Load<AnimatorController>("Walker");
template <class T>
class ResourceCache {
public:
    using Loader = std::function<std::shared_ptr<T>(std::string_view name, std::string& error)>;

    ResourceCache() = default;
    explicit ResourceCache(Loader loader) : loader_(std::move(loader)) {}

    // The cache that Resources::Load<T> uses.
    static ResourceCache& Shared() {
        static ResourceCache cache;
        return cache;
    }

    void SetLoader(Loader loader) {
        loader_ = std::move(loader);
        entries_ = made_;
        if constexpr (NamedResource<T>)
            Resources::RegisterKindLoader(ResourceKindOf<std::remove_const_t<T>>::Name,
                                          [](std::string_view name, std::string& error) -> std::shared_ptr<const void> {
                                              return Shared().TryGet(name, error);
                                          });
    }
    bool hasLoader() const { return static_cast<bool>(loader_); }

    std::shared_ptr<T> Get(std::string_view name, std::string* error = nullptr) {
        std::string message;
        std::shared_ptr<T> loaded = TryGet(name, message);
        if (!loaded) {
            Log::Error(message);
            if (error) *error = message;
        }
        return loaded;
    }

    // Get without the log line, for callers that report the error themselves (a scene load).
    std::shared_ptr<T> TryGet(std::string_view name, std::string& error) {
        DropIfRootChanged();
        if (auto it = entries_.find(name); it != entries_.end()) return it->second;
        std::shared_ptr<T> loaded;
        error.clear();
        if (!loader_)
            error = "No loader is registered for resources of this type (\"" + std::string(name) + "\")";
        else
            loaded = loader_(name, error);
        if (!loaded) {
            if (error.empty()) error = "Resource \"" + std::string(name) + "\" couldn't be loaded";
            return nullptr;
        }
        entries_.emplace(std::string(name), loaded);
        return loaded;
    }

    // Makes a resource made in code (a generated sound) available by name, in place of the loader.
    // Kept across root changes: it comes from no file.
    void Add(std::string name, std::shared_ptr<T> resource) {
        DropIfRootChanged();
        made_[name] = resource;
        entries_[std::move(name)] = std::move(resource);
    }

    // The name the resource was loaded or added by; empty for one made elsewhere.
    std::string NameOf(const T* resource) {
        if (!resource) return {};
        DropIfRootChanged();
        for (const auto& [name, entry] : entries_)
            if (entry.get() == resource) return name;
        return {};
    }

    bool Contains(std::string_view name) {
        DropIfRootChanged();
        return entries_.find(name) != entries_.end();
    }
    void Clear() {
        entries_.clear();
        made_.clear();
    }

private:
    void DropIfRootChanged() {
        if (generation_ == Resources::RootGeneration()) return;
        generation_ = Resources::RootGeneration();
        entries_ = made_;
    }

    Loader loader_;
    std::map<std::string, std::shared_ptr<T>, std::less<>> entries_;
    std::map<std::string, std::shared_ptr<T>, std::less<>> made_;
    uint64_t generation_ = Resources::RootGeneration();
};

template <class T>
std::shared_ptr<T> Resources::Load(std::string_view name, std::string* error) {
    return ResourceCache<T>::Shared().Get(name, error);
}

} // namespace nh
