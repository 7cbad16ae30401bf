#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/object/World.h"

namespace nh::test {

// Scenes held as JSON text, built as scene files are (templates and layers from `assetsRoot`).
class JsonScenes : public SceneSource {
public:
    explicit JsonScenes(std::string assetsRoot);
    std::map<std::string, std::string, std::less<>> texts;
    bool Exists(std::string_view name) const override;
    bool Build(std::string_view name, Scene& scene, std::string& error) override;

private:
    std::string assetsRoot_;
};

// Makes `json` the scene `name` of the world's scene source and loads it (single mode). Templates and
// layer names come from the resource root.
bool LoadSceneFromJson(World& world, std::string_view json, std::string* error = nullptr,
                       std::string_view name = "Test");

} // namespace nh::test
