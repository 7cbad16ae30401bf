#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace nh {

// A named kind of ground; its index is its place in the table and its mask bit is 1 << index.
struct NavArea {
    std::string name;
    float cost = 1.0f; // multiplies the length of path that crosses the area
};

struct NavAgentSettings {
    float radius = 0.26f;
    float height = 1.8f;
    float maxClimb = 0.4f;  // tallest step walked up, m
    float maxSlope = 45.0f; // steepest walkable ground, degrees
};

struct NavBuildSettings {
    float cellSize = 0.1f;
    float cellHeight = 0.05f;
    int tileSize = 48;   // cells along a tile's side
    int maxNodes = 2048; // search node pool of a path query: an unreachable target ends there, partially
    int maxAgents = 128;
    int maxObstacles = 128;
    std::string cacheFolder; // empty: NavigationSystem::SetDefaultCacheFolder's folder
};

// Areas, agent size and build resolution, read from assets/navigation.json.
struct NavigationSettings {
    static constexpr int MaxAreas = 16; // one bit each in the mesh's polygon flags

    std::vector<NavArea> areas;
    NavAgentSettings agent;
    NavBuildSettings build;

    // "Walkable" 0, "Not Walkable" 1, "Jump" 2, "Crawl" 3, "Crouch" 4, default agent and resolution.
    static NavigationSettings Defaults();
    // Errors name the file label and the key; `out` is untouched on failure.
    static bool FromJson(const nlohmann::json& json, std::string_view fileLabel, NavigationSettings& out,
                         std::string& error);
    // Reads a file under the resources root.
    static bool Load(std::string_view relativePath, NavigationSettings& out, std::string& error);

    int AreaIndex(std::string_view name) const; // -1 when no area has that name
    // The area whose ground is taken out of the mesh ("Not Walkable"), or -1.
    int notWalkableArea() const { return AreaIndex("Not Walkable"); }
};

} // namespace nh
