#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Vector3.h"

namespace nh {

// Per-world physics configuration, usually read from the physics settings file.
struct PhysicsSettings {
    Vector3 gravity{0, -9.81f, 0};
    int solverIterations = 6;
    std::vector<std::string> layerNames;      // up to 32
    std::array<uint32_t, 32> collisionMatrix; // bit b of row a: layers a and b collide

    PhysicsSettings() { collisionMatrix.fill(0xFFFFFFFFu); }
    void SetLayersCollide(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const { return (collisionMatrix[a & 31] >> (b & 31)) & 1u; }

    // Reads {"gravity":[x,y,z], "solverIterations":n, "layers":[names], "ignoreCollisions":[[a,b],...]}
    // (layers in pairs by name or number). On failure returns false, names the file and key in
    // `error` and leaves `out` untouched.
    static bool LoadFile(const std::string& path, PhysicsSettings& out, std::string& error);
    static bool Parse(const std::string& text, const std::string& fileName, PhysicsSettings& out, std::string& error);
};

} // namespace nh
