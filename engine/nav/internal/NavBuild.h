#pragma once

// What the mesh build and the mesh cache file share; never included outside engine/nav.

#include <Recast.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/nav/internal/NavImpl.h"

namespace nh::detail {

constexpr uint32_t CacheMagic = 0x43564E4E; // "NNVC"
constexpr uint32_t CacheFormat = 1;
constexpr int LayersPerTile = 4;

// A checksum gives a fuzzer nothing to learn, and its per-byte loop traced by coverage cost more than
// everything else a cache file's reading does: it is left out of coverage builds' tracing.
#if defined(__clang__)
#define NH_NOT_TRACED __attribute__((no_sanitize("coverage")))
#else
#define NH_NOT_TRACED
#endif
NH_NOT_TRACED inline uint64_t Fnv(const void* data, size_t size, uint64_t h = 1469598103934665603ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Recast marks ground with area id = area index + 1 (0 is Recast's "no ground").
constexpr unsigned char RecastArea(int areaIndex, int notWalkable) {
    return areaIndex == notWalkable ? RC_NULL_AREA : static_cast<unsigned char>(areaIndex + 1);
}

struct Layer {
    std::vector<unsigned char> data;
};

struct BuildConfig {
    rcConfig cfg{};
    dtTileCacheParams tc{};
    dtNavMeshParams nm{};
    int tilesW = 0, tilesH = 0;
};

// The build's configuration for these inputs and settings (what a cache file must match).
bool MakeConfig(const NavBuildSource& src, const NavigationSettings& s, BuildConfig& out, std::string& error);
// Reads a cache file made from inputs with `hash`; false with the reason when it is not usable.
bool LoadCache(const std::string& path, uint64_t hash, const BuildConfig& expect, std::vector<Layer>& layers,
               std::string& why);
void WriteCache(const std::string& folder, const std::string& path, uint64_t hash, const std::vector<Layer>& layers);

template <class T>
void Forget(std::vector<Ref<T>>& list, T& item) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Ref<T>& r) { return !r.Get() || r.Get() == &item; }),
               list.end());
}

} // namespace nh::detail
