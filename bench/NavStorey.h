#pragma once

#include "engine/nav/NavigationSystem.h"

namespace nh::bench {

// The storey the navigation benchmarks walk: a 30 x 20 m floor (or another size in whole rooms) and a
// grid of walls with doorways, rooms 6 x 5 m.
inline NavBuildSource NavStorey(int width = 30, int depth = 20) {
    NavBuildSource src;
    src.AddBox({float(width) / 2, -0.25f, float(depth) / 2}, {float(width), 0.5f, float(depth)});
    for (int x = 6; x < width; x += 6)
        for (int z = 0; z < depth; z += 5) {
            src.AddBox({float(x), 1.25f, float(z) + 0.9f}, {0.2f, 2.5f, 1.8f});
            src.AddBox({float(x), 1.25f, float(z) + 4.1f}, {0.2f, 2.5f, 1.8f});
        }
    for (int z = 5; z < depth; z += 5)
        for (int x = 0; x < width; x += 6) {
            src.AddBox({float(x) + 1.2f, 1.25f, float(z)}, {2.4f, 2.5f, 0.2f});
            src.AddBox({float(x) + 4.8f, 1.25f, float(z)}, {2.4f, 2.5f, 0.2f});
        }
    return src;
}

} // namespace nh::bench
