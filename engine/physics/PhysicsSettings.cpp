#include "engine/physics/PhysicsSettings.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "engine/base/Format.h"

namespace nh {

void PhysicsSettings::SetLayersCollide(int a, int b, bool collide) {
    a &= 31;
    b &= 31;
    if (collide) {
        collisionMatrix[size_t(a)] |= 1u << b;
        collisionMatrix[size_t(b)] |= 1u << a;
    } else {
        collisionMatrix[size_t(a)] &= ~(1u << b);
        collisionMatrix[size_t(b)] &= ~(1u << a);
    }
}

bool PhysicsSettings::LoadFile(const std::string& path, PhysicsSettings& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = Str(path, ": cannot be read");
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path, out, error);
}

bool PhysicsSettings::Parse(const std::string& text, const std::string& fileName, PhysicsSettings& out,
                            std::string& error) {
    using nlohmann::json;
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = Str(fileName, ": not a JSON object (truncated or corrupt?)");
        return false;
    }
    PhysicsSettings s;
    auto fail = [&](std::string_view key, std::string_view why) {
        error = Str(fileName, ": key \"", key, "\" ", why);
        return false;
    };
    if (doc.contains("gravity")) {
        const json& g = doc["gravity"];
        if (!g.is_array() || g.size() != 3 || !g[0].is_number() || !g[1].is_number() || !g[2].is_number())
            return fail("gravity", "must be an array of three numbers");
        s.gravity = {g[0].get<float>(), g[1].get<float>(), g[2].get<float>()};
    }
    if (doc.contains("solverIterations")) {
        const json& n = doc["solverIterations"];
        if (!n.is_number_integer() || n.get<int>() < 1 || n.get<int>() > 255)
            return fail("solverIterations", "must be a whole number from 1 to 255");
        s.solverIterations = n.get<int>();
    }
    if (doc.contains("layers")) {
        const json& l = doc["layers"];
        if (!l.is_array() || l.size() > 32) return fail("layers", "must be an array of at most 32 names");
        for (const json& name : l) {
            if (!name.is_string()) return fail("layers", "must hold only strings");
            s.layerNames.push_back(name.get<std::string>());
        }
    }
    auto layerOf = [&](const json& v, int& layer) {
        if (v.is_number_integer()) {
            layer = v.get<int>();
            return layer >= 0 && layer < 32;
        }
        if (!v.is_string()) return false;
        for (size_t i = 0; i < s.layerNames.size(); ++i)
            if (s.layerNames[i] == v.get<std::string>() && !s.layerNames[i].empty()) {
                layer = int(i);
                return true;
            }
        return false;
    };
    if (doc.contains("ignoreCollisions")) {
        const json& pairs = doc["ignoreCollisions"];
        if (!pairs.is_array()) return fail("ignoreCollisions", "must be an array of layer pairs");
        for (const json& pair : pairs) {
            int a = 0, b = 0;
            if (!pair.is_array() || pair.size() != 2 || !layerOf(pair[0], a) || !layerOf(pair[1], b))
                return fail("ignoreCollisions", Str("holds ", pair.dump(), ", which is not a pair of known layers"));
            s.SetLayersCollide(a, b, false);
        }
    }
    out = std::move(s);
    return true;
}

} // namespace nh
