// The navigation mesh cache, as a build that finds a cache file for its inputs reads it. The input
// is the cache's tile list; the harness supplies the header with the right input hash and checksum
// (which would otherwise hide everything behind them), so the fuzzer reaches what the cache hands to
// Detour. A cache is untrusted: a bad one is ignored and the mesh rebuilt, never a crash.
//
// The file's own checks run first, alone: most inputs fail them, and the rebuild that follows a
// refused cache (milliseconds, the same every time) would be nearly all the fuzzer did. Only a file
// that passes them goes on to a whole build, which hands its tiles to Detour.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/nav/NavMesh.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/nav/internal/NavBuild.h"
#include "engine/object/World.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Two rooms joined by a corridor, small enough to rebuild in a few milliseconds.
nh::NavBuildSource Rooms() {
    nh::NavBuildSource source;
    source.AddBox({-5, -0.25f, 0}, {6, 0.5f, 6});
    source.AddBox({5, -0.25f, 0}, {6, 0.5f, 6});
    source.AddBox({0, -0.25f, 0}, {5, 0.5f, 1.6f});
    return source;
}

template <class T>
void Put(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

struct Setup {
    std::string folder;
    std::string cachePath;
    uint64_t hash = 0;
    nh::detail::BuildConfig config;
};

// One build with the cache on learns where the cache of these inputs goes and its input hash (the
// file's name).
const Setup& TheSetup() {
    static const Setup setup = [] {
        Setup s;
        s.folder = (nh::fuzz::Scratch() / "navcache").string();
        nh::World world;
        auto& nav = nh::NavigationSystem::Of(world);
        nh::NavigationSettings settings = nh::NavigationSettings::Defaults();
        settings.build.cacheFolder = s.folder;
        nav.ApplySettings(settings);
        nav.Build(Rooms(), nh::NavCache::Refresh);
        s.cachePath = nav.lastCachePath();
        s.hash = std::stoull(std::filesystem::path(s.cachePath).stem().string(), nullptr, 16);
        std::string error;
        if (!nh::detail::MakeConfig(Rooms(), settings, s.config, error)) std::abort();
        return s;
    }();
    return setup;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nh::fuzz::Quiet();
    const Setup& setup = TheSetup();
    const std::string_view tiles = nh::fuzz::Text(data, size);
    std::string file;
    Put(file, nh::detail::CacheMagic);
    Put(file, nh::detail::CacheFormat);
    Put(file, setup.hash);
    const size_t checked = tiles.size() >= 4 ? 4 : tiles.size();
    Put(file, nh::detail::Fnv(tiles.data() + checked, tiles.size() - checked));
    file += tiles;
    nh::fuzz::WriteFile(setup.cachePath, file);
    std::vector<nh::detail::Layer> layers;
    std::string why;
    if (!nh::detail::LoadCache(setup.cachePath, setup.hash, setup.config, layers, why)) return 0;

    nh::World world;
    auto& nav = nh::NavigationSystem::Of(world);
    nh::NavigationSettings settings = nh::NavigationSettings::Defaults();
    settings.build.cacheFolder = setup.folder;
    nav.ApplySettings(settings);
    if (nav.Build(Rooms(), nh::NavCache::Use)) {
        nh::NavMeshPath path;
        (void)nh::NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, nh::NavMesh::AllAreas, path);
    }
    return 0;
}
