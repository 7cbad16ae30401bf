#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/data/Resources.h"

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
        entries_.clear();
    }
    bool hasLoader() const { return static_cast<bool>(loader_); }

    std::shared_ptr<T> Get(std::string_view name, std::string* error = nullptr) {
        DropIfRootChanged();
        if (auto it = entries_.find(name); it != entries_.end()) return it->second;
        std::string message;
        std::shared_ptr<T> loaded;
        if (!loader_)
            message = "No loader is registered for resources of this type (\"" + std::string(name) + "\")";
        else
            loaded = loader_(name, message);
        if (!loaded) {
            if (message.empty()) message = "Resource \"" + std::string(name) + "\" couldn't be loaded";
            Log::Error(message);
            if (error) *error = message;
            return nullptr;
        }
        entries_.emplace(std::string(name), loaded);
        return loaded;
    }

    bool Contains(std::string_view name) {
        DropIfRootChanged();
        return entries_.find(name) != entries_.end();
    }
    void Clear() { entries_.clear(); }

private:
    void DropIfRootChanged() {
        if (generation_ == Resources::RootGeneration()) return;
        generation_ = Resources::RootGeneration();
        entries_.clear();
    }

    Loader loader_;
    std::map<std::string, std::shared_ptr<T>, std::less<>> entries_;
    uint64_t generation_ = Resources::RootGeneration();
};

template <class T>
std::shared_ptr<T> Resources::Load(std::string_view name, std::string* error) {
    return ResourceCache<T>::Shared().Get(name, error);
}

} // namespace nh
