#pragma once

#include <string>
#include <string_view>

#include "app/GameData.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputSystem.h"
#include "engine/object/World.h"

namespace nh::bench {

// The shipped data connected as the app connects it, the shipped input maps on input player 0 and `scene`
// loaded: what a benchmark of the real house starts from. False with `error` when any of it fails.
inline bool LoadShippedScene(World& world, std::string_view scene, std::string& error) {
    std::string start;
    InputConfig config;
    if (!GameData::Connect(world, GameData::AssetsRoot(), start, error) ||
        !InputConfig::LoadDirectory((GameData::AssetsRoot() / "input").string(), config, error))
        return false;
    InputSystem::Of(world).SetConfig(std::move(config));
    return world.LoadSceneNow(std::string(scene), LoadSceneMode::Single, &error);
}

} // namespace nh::bench
