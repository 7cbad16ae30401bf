#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/object/World.h"

namespace nh {

// Scenes read from <assets>/scenes/<Name>.scene.json (format: docs/scene-format.md). Templates the
// scenes use come from <assets>/templates and layer names from <assets>/layers.json. A scene that
// cannot be built fails with one error naming the file, the object and the key, and leaves nothing.
class FileSceneSource : public SceneSource {
public:
    FileSceneSource(); // the resource root
    explicit FileSceneSource(std::string assetsRoot);

    bool Exists(std::string_view name) const override;
    bool Build(std::string_view name, Scene& scene, std::string& error) override;

    const std::string& assetsRoot() const { return assetsRoot_; }
    // Empty for a name that would leave the scenes folder.
    std::string ScenePath(std::string_view name) const;

private:
    std::string assetsRoot_;
};

// Builds a scene document held in memory; `fileLabel` names it in errors. Call it from a SceneSource.
bool BuildSceneFromText(std::string_view text, std::string_view fileLabel, Scene& scene, std::string_view assetsRoot,
                        std::string& error);

// Reads <assets>/build.json ({"version": 1, "scenes": [...], "startScene": "..."}) into the world's
// build list; every listed scene must have a file. `startScene` receives the scene to load first.
bool LoadBuildList(World& world, std::string_view assetsRoot, std::string& startScene, std::string& error);
bool LoadBuildList(World& world, std::string& startScene, std::string& error);

// The 32 layer names of <assets>/layers.json ({"version": 1, "layers": [...]}: index = position;
// missing entries are empty).
bool LoadLayerNames(std::string_view assetsRoot, std::vector<std::string>& names, std::string& error);

} // namespace nh
