#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/render/RenderWindow.h"
#include "tests/support/Xvfb.h"

namespace nh::bench {

// An OpenGL window of width × height without sync on the private Xvfb server `xvfb` starts, for the window
// benchmarks; none when there is no Xvfb or no OpenGL there, with the benchmark skipped and the reason given.
inline std::unique_ptr<RenderWindow> OpenXvfbWindow(::benchmark::State& state, test::Xvfb& xvfb, int width,
                                                    int height) {
    std::string why;
    if (!xvfb.Start(why, width, height)) {
        state.SkipWithError(("Skipped: " + why).c_str());
        return nullptr;
    }
    setenv("DISPLAY", xvfb.display().c_str(), 1);
    RenderWindow::Options options;
    options.width = width;
    options.height = height;
    options.vSyncCount = 0;
    auto window = RenderWindow::Open(options, why);
    if (!window) state.SkipWithError(("Skipped: no OpenGL window on Xvfb: " + why).c_str());
    return window;
}

} // namespace nh::bench
