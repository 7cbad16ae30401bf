/*
 * Turns navigation JSON into a NavigationSettings value. Load fetches the document and hands it to
 * FromJson, which starts from Defaults and overwrites what the file gives. Problems found by the
 * reader are thrown as DataError and come back as false with an error text.
 */
#include "engine/nav/NavigationSettings.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/base/Format.h"
#include "engine/data/DataReader.h"
#include "engine/data/Resources.h"

namespace nh {

NavigationSettings NavigationSettings::Defaults() {
    NavigationSettings s;
    // Order matters: an area's place here is its index in masks and costs, and index 0 is what
    // plain walkable ground becomes.
    s.areas = {{"Walkable", 1.0f}, {"Not Walkable", 1.0f}, {"Jump", 2.0f}, {"Crawl", 1.0f}, {"Crouch", 1.0f}};
    return s;
}

int NavigationSettings::AreaIndex(std::string_view name) const {
    for (size_t i = 0; i < areas.size(); ++i)
        if (areas[i].name == name) return int(i);
    return -1;
}

bool NavigationSettings::FromJson(const nlohmann::json& json, std::string_view fileLabel, NavigationSettings& out,
                                  std::string& error) {
    NavigationSettings s = Defaults();
    try {
        const JsonReader root(json, std::string(fileLabel));
        root.ExpectObject();
        if (auto areas = root.Find("areas")) {
            if (areas->Size() == 0) areas->Fail("needs at least one area");
            if (areas->Size() > size_t(MaxAreas)) areas->Fail(Str("at most ", MaxAreas, " areas"));
            // A listed table replaces the default areas as a whole. A file naming only "Walkable"
            // has no "Not Walkable" area, so notWalkableArea() gives -1.
            s.areas.clear();
            areas->ForEach([&](size_t, const JsonReader& a) {
                a.ExpectObject();
                const JsonReader name = a["name"];
                NavArea area{name.NonEmptyString(), 1.0f};
                // The search covers the areas read so far, so the second use of a name is the one
                // reported.
                if (s.AreaIndex(area.name) >= 0) name.Fail(Str("\"", area.name, "\" is listed twice"));
                // Costs start at 1 because Detour's search estimates the remaining way by straight
                // distance; cheaper ground would make that estimate too high.
                area.cost = a.Float("cost", 1.0f, 1.0f, 1e6f);
                s.areas.push_back(std::move(area));
            });
        }
        if (auto agent = root.Find("agent")) {
            agent->ExpectObject();
            s.agent.radius = agent->Float("radius", s.agent.radius, 0.01f, 10.0f);
            s.agent.height = agent->Float("height", s.agent.height, 0.05f, 20.0f);
            s.agent.maxClimb = agent->Float("maxClimb", s.agent.maxClimb, 0.0f, 10.0f);
            s.agent.maxSlope = agent->Float("maxSlope", s.agent.maxSlope, 0.0f, 89.0f);
        }
        if (auto build = root.Find("build")) {
            build->ExpectObject();
            s.build.cellSize = build->Float("cellSize", s.build.cellSize, 0.01f, 5.0f);
            s.build.cellHeight = build->Float("cellHeight", s.build.cellHeight, 0.01f, 5.0f);
            s.build.tileSize = build->Int("tileSize", s.build.tileSize, 8, 200);
            s.build.maxNodes = build->Int("maxNodes", s.build.maxNodes, 16, 65535);
            s.build.maxAgents = build->Int("maxAgents", s.build.maxAgents, 1, 4096);
            s.build.maxObstacles = build->Int("maxObstacles", s.build.maxObstacles, 1, 4096);
            s.build.cacheFolder = build->String("cacheFolder", s.build.cacheFolder);
        }
    } catch (const DataError& e) {
        error = e.ToString();
        return false;
    }
    // Reached only when every section was read, so a failure halfway never leaves out partly
    // filled.
    out = std::move(s);
    return true;
}

bool NavigationSettings::Load(std::string_view relativePath, NavigationSettings& out, std::string& error) {
    nlohmann::json json;
    if (!Resources::LoadJson(relativePath, json, error)) return false;
    return FromJson(json, relativePath, out, error);
}

} // namespace nh
