#pragma once

#include "engine/nav/NavigationSystem.h"

namespace nh::bench {

// The storey the navigation benchmarks walk: a 30 x 20 m floor and a grid of walls with doorways, rooms 6 x 5 m.
inline NavBuildSource NavStorey() {
    NavBuildSource src;
    src.AddBox({15, -0.25f, 10}, {30, 0.5f, 20});
    for (int x = 6; x < 30; x += 6)
        for (int z = 0; z < 20; z += 5) {
            src.AddBox({float(x), 1.25f, float(z) + 0.9f}, {0.2f, 2.5f, 1.8f});
            src.AddBox({float(x), 1.25f, float(z) + 4.1f}, {0.2f, 2.5f, 1.8f});
        }
    for (int z = 5; z < 20; z += 5)
        for (int x = 0; x < 30; x += 6) {
            src.AddBox({float(x) + 1.2f, 1.25f, float(z)}, {2.4f, 2.5f, 0.2f});
            src.AddBox({float(x) + 4.8f, 1.25f, float(z)}, {2.4f, 2.5f, 0.2f});
        }
    return src;
}

} // namespace nh::bench
