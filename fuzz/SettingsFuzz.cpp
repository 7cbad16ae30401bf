// The settings files of the engine parts, read at start: the first byte chooses physics.json,
// navigation.json, layers.json or build.json; the rest is the file. Errors name the file and key.
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/Resources.h"
#include "engine/data/SceneFiles.h"
#include "engine/nav/NavigationSettings.h"
#include "engine/object/World.h"
#include "engine/physics/PhysicsSettings.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nh::fuzz::Quiet();
    if (size == 0) return 0;
    const std::string_view text = nh::fuzz::Text(data + 1, size - 1);
    const auto root = nh::fuzz::Scratch() / "settings";
    std::string error;
    switch (data[0] % 4) {
    case 0: {
        nh::PhysicsSettings settings;
        (void)nh::PhysicsSettings::Parse(std::string(text), "physics.json", settings, error);
        break;
    }
    case 1: {
        nlohmann::json json;
        nh::NavigationSettings settings = nh::NavigationSettings::Defaults();
        if (nh::Resources::ParseJson(text, "navigation.json", json, error))
            (void)nh::NavigationSettings::FromJson(json, "navigation.json", settings, error);
        break;
    }
    case 2: {
        nh::fuzz::WriteFile(root / "layers.json", text);
        std::vector<std::string> names;
        (void)nh::LoadLayerNames(root.string(), names, error);
        break;
    }
    default: {
        // The build list checks that each scene it names has a file; one is there to be found.
        nh::fuzz::WriteFile(root / "build.json", text);
        nh::fuzz::WriteFile(root / "scenes" / "StartUp.scene.json", R"({"version": 1, "objects": []})");
        nh::World world;
        std::string start;
        (void)nh::LoadBuildList(world, root.string(), start, error);
        break;
    }
    }
    return 0;
}
