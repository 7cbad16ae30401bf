/*
 * Registers, during static initialization, the loader that checks a graph file when the resource
 * cache first needs it.
 */
#include "engine/graph/GraphAsset.h"

#include "engine/data/ResourceCache.h"
#include "engine/graph/GraphLoader.h"

namespace nh {

// Reads and builds the file anew on each call; null if it has errors by then.
std::unique_ptr<Graph> GraphAsset::Instantiate() const { return LoadGraphAsset(name).graph; }

namespace {

[[maybe_unused]] const bool graphLoader = [] {
    ResourceCache<GraphAsset>::Shared().SetLoader(
        [](std::string_view name, std::string& error) -> std::shared_ptr<GraphAsset> {
            // The graph built here serves only as a check; the asset keeps just the name.
            GraphLoadResult result = LoadGraphAsset(name);
            if (!result.errors.empty()) {
                error = result.errors.front().ToString();
                if (result.errors.size() > 1) error += Str(" (and ", result.errors.size() - 1, " more)");
                return nullptr;
            }
            auto asset = std::make_shared<GraphAsset>();
            asset->name = std::string(name);
            return asset;
        });
    return true;
}();

} // namespace
} // namespace nh
