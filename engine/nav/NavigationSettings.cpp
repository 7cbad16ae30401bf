#include "engine/nav/NavigationSettings.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/base/Format.h"
#include "engine/data/Resources.h"

namespace nh {

NavigationSettings NavigationSettings::Defaults() {
    NavigationSettings s;
    s.areas = {{"Walkable", 1.0f}, {"Not Walkable", 1.0f}, {"Jump", 2.0f}, {"Crawl", 1.0f}, {"Crouch", 1.0f}};
    return s;
}

int NavigationSettings::AreaIndex(std::string_view name) const {
    for (size_t i = 0; i < areas.size(); ++i)
        if (areas[i].name == name) return int(i);
    return -1;
}

namespace {

struct Reader {
    std::string_view file;
    std::string& error;

    bool Fail(const std::string& key, std::string_view what) {
        error = Str(file, ": ", key, ": ", what);
        return false;
    }
    bool Number(const nlohmann::json& obj, const char* name, const std::string& path, float& out, float min,
                float max) {
        auto it = obj.find(name);
        if (it == obj.end()) return true;
        const std::string key = path + "." + name;
        if (!it->is_number()) return Fail(key, "expected a number");
        const double v = it->get<double>();
        if (!std::isfinite(v) || v < min || v > max) return Fail(key, Str("out of range (", min, " to ", max, ")"));
        out = float(v);
        return true;
    }
    bool Integer(const nlohmann::json& obj, const char* name, const std::string& path, int& out, int min, int max) {
        auto it = obj.find(name);
        if (it == obj.end()) return true;
        const std::string key = path + "." + name;
        if (!it->is_number_integer()) return Fail(key, "expected an integer");
        const long long v = it->get<long long>();
        if (v < min || v > max) return Fail(key, Str("out of range (", min, " to ", max, ")"));
        out = int(v);
        return true;
    }
    bool Object(const nlohmann::json& obj, const char* name, const nlohmann::json*& out) {
        out = nullptr;
        auto it = obj.find(name);
        if (it == obj.end()) return true;
        if (!it->is_object()) return Fail(name, "expected an object");
        out = &*it;
        return true;
    }
};

} // namespace

bool NavigationSettings::FromJson(const nlohmann::json& json, std::string_view fileLabel, NavigationSettings& out,
                                  std::string& error) {
    Reader r{fileLabel, error};
    if (!json.is_object()) return r.Fail("(root)", "expected an object");
    NavigationSettings s = Defaults();

    if (auto it = json.find("areas"); it != json.end()) {
        if (!it->is_array()) return r.Fail("areas", "expected a list");
        if (it->empty()) return r.Fail("areas", "needs at least one area");
        if (it->size() > size_t(MaxAreas)) return r.Fail("areas", Str("at most ", MaxAreas, " areas"));
        s.areas.clear();
        for (size_t i = 0; i < it->size(); ++i) {
            const auto& a = (*it)[i];
            const std::string path = Str("areas[", i, "]");
            if (!a.is_object()) return r.Fail(path, "expected an object");
            auto name = a.find("name");
            if (name == a.end() || !name->is_string() || name->get<std::string>().empty())
                return r.Fail(path + ".name", "expected a non-empty string");
            NavArea area{name->get<std::string>(), 1.0f};
            if (s.AreaIndex(area.name) >= 0) return r.Fail(path + ".name", Str("\"", area.name, "\" is listed twice"));
            if (!r.Number(a, "cost", path, area.cost, 1.0f, 1e6f)) return false;
            s.areas.push_back(std::move(area));
        }
    }
    const nlohmann::json* agent = nullptr;
    if (!r.Object(json, "agent", agent)) return false;
    if (agent) {
        if (!r.Number(*agent, "radius", "agent", s.agent.radius, 0.01f, 10.0f) ||
            !r.Number(*agent, "height", "agent", s.agent.height, 0.05f, 20.0f) ||
            !r.Number(*agent, "maxClimb", "agent", s.agent.maxClimb, 0.0f, 10.0f) ||
            !r.Number(*agent, "maxSlope", "agent", s.agent.maxSlope, 0.0f, 89.0f))
            return false;
    }
    const nlohmann::json* build = nullptr;
    if (!r.Object(json, "build", build)) return false;
    if (build) {
        if (!r.Number(*build, "cellSize", "build", s.build.cellSize, 0.01f, 5.0f) ||
            !r.Number(*build, "cellHeight", "build", s.build.cellHeight, 0.01f, 5.0f) ||
            !r.Integer(*build, "tileSize", "build", s.build.tileSize, 8, 200) ||
            !r.Integer(*build, "maxNodes", "build", s.build.maxNodes, 16, 65535) ||
            !r.Integer(*build, "maxAgents", "build", s.build.maxAgents, 1, 4096) ||
            !r.Integer(*build, "maxObstacles", "build", s.build.maxObstacles, 1, 4096))
            return false;
        if (auto it = build->find("cacheFolder"); it != build->end()) {
            if (!it->is_string()) return r.Fail("build.cacheFolder", "expected a string");
            s.build.cacheFolder = it->get<std::string>();
        }
    }
    out = std::move(s);
    return true;
}

bool NavigationSettings::Load(std::string_view relativePath, NavigationSettings& out, std::string& error) {
    nlohmann::json json;
    if (!Resources::LoadJson(relativePath, json, error)) return false;
    return FromJson(json, relativePath, out, error);
}

} // namespace nh
