/*
 * Turns the built tile layers of a navigation mesh into one byte string on disk and reads them
 * back. WriteCache lays out magic, format, input hash, checksum and tile count, then each tile
 * behind its size, and LoadCache reads the same fields in the same order, so a change to one must
 * be made in the other. Loading goes from cheap to detailed: header, checksum, tile header, then
 * the cells, and stops at the first mismatch with the reason in why. Numbers are copied in the
 * machine's own byte layout.
 */
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <tuple>

#include "engine/base/AtomicFile.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/data/Resources.h"
#include "engine/nav/internal/NavBuild.h"

namespace nh::detail {

namespace {

void PutBytes(std::string& out, const void* data, size_t size) { out.append(static_cast<const char*>(data), size); }
template <class T>
void Put(std::string& out, const T& v) {
    PutBytes(out, &v, sizeof(T));
}
struct ByteReader {
    const std::string& in;
    size_t at = 0;
    template <class T>
    bool Get(T& v) {
        // Subtracting at from the size cannot wrap, because at moves forward only after a check
        // that enough bytes remain.
        if (in.size() - at < sizeof(T)) return false;
        std::memcpy(&v, in.data() + at, sizeof(T));
        at += sizeof(T);
        return true;
    }
};

// What the tile builder takes on trust, checked before a tile from the file reaches it: the layer's
// grid fits the tile, its bounds are numbers, its areas are ones a build makes, and every connection
// leads to a cell with ground inside the grid that connects back. (The builder's contour walk reads
// a connected neighbour unchecked; a region that seems to have no edge ends in a division by zero.)
bool TileIsSound(const dtTileCacheLayerHeader& h, const unsigned char* grids, const BuildConfig& expect,
                 std::string& why) {
    const int w = h.width, ht = h.height;
    if (w < 1 || ht < 1 || w > expect.tc.width || ht > expect.tc.height || h.minx > h.maxx || h.maxx >= w ||
        h.miny > h.maxy || h.maxy >= ht || h.hmin > h.hmax)
        return why = "its grid does not fit the tile", false;
    // How far a tile may stick out of the mesh: its own width plus the border on both sides. With
    // tileSize 48, borderSize 4 and cs 0.3 that is 56 * 0.3 = 16.8.
    const float reach = float(expect.cfg.tileSize + 2 * expect.cfg.borderSize) * expect.cfg.cs;
    for (int k = 0; k < 3; ++k) {
        if (!std::isfinite(h.bmin[k]) || !std::isfinite(h.bmax[k]) || h.bmin[k] > h.bmax[k])
            return why = "its bounds are not numbers", false;
        // Height (k == 1) is left out of this comparison, so vertical bounds must be finite and
        // ordered but may differ from the mesh's.
        if (k != 1 && (h.bmin[k] < expect.cfg.bmin[k] - reach || h.bmax[k] > expect.cfg.bmax[k] + reach))
            return why = "its bounds lie outside the mesh", false;
    }
    const int grid = w * ht;
    const unsigned char* areas = grids + grid;
    const unsigned char* cons = grids + 2 * grid;
    for (int y = 0, i = 0; y < ht; ++y)
        for (int x = 0; x < w; ++x, ++i) {
            const unsigned char area = areas[i];
            if (area > NavigationSettings::MaxAreas && area != DT_TILECACHE_WALKABLE_AREA)
                return why = Str("area ", int(area), " is not one a build makes"), false;
            // The low four bits are the links to neighbours within this tile; Detour keeps portals
            // to other tiles in the high four.
            const unsigned char links = cons[i] & 0xf;
            if (!links) continue;
            // Detour's directions: 0 is -x, 1 is +y, 2 is +x, 3 is -y.
            if (((links & 1) && x == 0) || ((links & 2) && y == ht - 1) || ((links & 4) && x == w - 1) ||
                ((links & 8) && y == 0))
                return why = "a connection leads out of the grid", false;
            if (area == DT_TILECACHE_NULL_AREA) return why = "a connection joins a cell without ground", false;
            // For w = 10 and cell (3, 2), i is 23 and the neighbours are 22, 33, 24 and 13. An
            // entry can lie outside the grid, but its link was rejected above, so it is not read.
            const int neighbour[4] = {i - 1, i + w, i + 1, i - w};
            for (int dir = 0; dir < 4; ++dir) {
                if (!(links & (1 << dir))) continue;
                const int n = neighbour[dir];
                if (areas[n] == DT_TILECACHE_NULL_AREA) return why = "a connection joins a cell without ground", false;
                // Adding 2 modulo 4 gives the opposite direction: 0 pairs with 2, and 3 with 1.
                if (!(cons[n] & (1 << ((dir + 2) & 3)))) return why = "a connection is one-sided", false;
            }
        }
    return true;
}

} // namespace

// Appends to layers as it goes, so after a false return the vector may hold the tiles accepted
// before the failure.
bool LoadCache(const std::string& path, uint64_t hash, const BuildConfig& expect, std::vector<Layer>& layers,
               std::string& why) {
    std::string bytes, error;
    if (!Resources::ReadFile(path, bytes, error)) {
        why = error;
        return false;
    }
    ByteReader r{bytes};
    uint32_t magic = 0, format = 0;
    uint64_t fileHash = 0, check = 0;
    uint32_t count = 0;
    if (!r.Get(magic) || !r.Get(format) || !r.Get(fileHash) || !r.Get(check) || !r.Get(count))
        return why = "truncated header", false;
    if (magic != CacheMagic || format != CacheFormat) return why = "not a navigation cache of this version", false;
    if (fileHash != hash) return why = "made from other inputs", false;
    // The count has been read by now and lies outside the checksum. A wrong one still fails: too
    // high runs into "truncated tile", too low leaves "trailing bytes".
    if (Fnv(bytes.data() + r.at, bytes.size() - r.at) != check) return why = "checksum mismatch", false;
    if (count > uint32_t(expect.tc.maxTiles)) return why = "too many tiles", false;
    std::set<std::tuple<int, int, int>> places;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t size = 0;
        // Comparing with the bytes left, instead of adding size to the position, keeps a huge size
        // from overflowing. The minimum makes the header copy below stay inside the tile.
        if (!r.Get(size) || size < sizeof(dtTileCacheLayerHeader) || bytes.size() - r.at < size)
            return why = "truncated tile", false;
        Layer layer{std::vector<unsigned char>(bytes.begin() + std::ptrdiff_t(r.at),
                                               bytes.begin() + std::ptrdiff_t(r.at + size))};
        r.at += size;
        dtTileCacheLayerHeader h;
        std::memcpy(&h, layer.data.data(), sizeof h);
        const size_t grid = size_t(h.width) * h.height;
        // The last test demands exactly three bytes per cell after the aligned header (heights,
        // areas, connections), which is what lets TileIsSound index the three grids without
        // checking lengths.
        if (h.magic != DT_TILECACHE_MAGIC || h.version != DT_TILECACHE_VERSION || h.tx < 0 || h.ty < 0 ||
            h.tx >= expect.tilesW || h.ty >= expect.tilesH || h.tlayer < 0 || h.tlayer >= LayersPerTile ||
            h.width > expect.cfg.width || h.height > expect.cfg.height ||
            size - dtAlign4(sizeof(dtTileCacheLayerHeader)) != grid * 3)
            return why = Str("tile ", i, " is malformed"), false;
        std::string fault;
        if (!TileIsSound(h, layer.data.data() + dtAlign4(sizeof(dtTileCacheLayerHeader)), expect, fault))
            return why = Str("tile ", i, ": ", fault), false;
        // Two tiles with the same tx, ty and tlayer would claim one slot in the mesh.
        if (!places.insert({h.tx, h.ty, h.tlayer}).second) return why = Str("tile ", i, " repeats a place"), false;
        layers.push_back(std::move(layer));
    }
    if (r.at != bytes.size()) return why = "trailing bytes", false;
    return true;
}

void WriteCache(const std::string& folder, const std::string& path, uint64_t hash, const std::vector<Layer>& layers) {
    std::string payload;
    Put(payload, uint32_t(layers.size()));
    for (const Layer& l : layers) {
        Put(payload, uint32_t(l.data.size()));
        PutBytes(payload, l.data.data(), l.data.size());
    }
    std::string file;
    Put(file, CacheMagic);
    Put(file, CacheFormat);
    Put(file, hash);
    // Skips the leading count, since LoadCache computes its checksum from the byte after it.
    Put(file, Fnv(payload.data() + sizeof(uint32_t), payload.size() - sizeof(uint32_t)));
    file += payload;
    std::error_code ec;
    // A failure is put in ec instead of being thrown; the outcome reported is that of ReplaceFile.
    std::filesystem::create_directories(folder, ec);
    // A fresh temporary file of its own, renamed into place: a link planted in the folder is never
    // followed, and two games building the same mesh never share a temporary file.
    std::string error;
    if (!ReplaceFile(path, file, false, error))
        Log::Warning("Navigation: could not write the mesh cache ", path, ": ", error);
}

} // namespace nh::detail
