#include <cstring>
#include <filesystem>
#include <fstream>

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
        if (in.size() - at < sizeof(T)) return false;
        std::memcpy(&v, in.data() + at, sizeof(T));
        at += sizeof(T);
        return true;
    }
};

} // namespace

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
    if (Fnv(bytes.data() + r.at, bytes.size() - r.at) != check) return why = "checksum mismatch", false;
    if (count > uint32_t(expect.tc.maxTiles)) return why = "too many tiles", false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t size = 0;
        if (!r.Get(size) || size < sizeof(dtTileCacheLayerHeader) || bytes.size() - r.at < size)
            return why = "truncated tile", false;
        Layer layer{std::vector<unsigned char>(bytes.begin() + std::ptrdiff_t(r.at),
                                               bytes.begin() + std::ptrdiff_t(r.at + size))};
        r.at += size;
        dtTileCacheLayerHeader h;
        std::memcpy(&h, layer.data.data(), sizeof h);
        const size_t grid = size_t(h.width) * h.height;
        if (h.magic != DT_TILECACHE_MAGIC || h.version != DT_TILECACHE_VERSION || h.tx < 0 || h.ty < 0 ||
            h.tx >= expect.tilesW || h.ty >= expect.tilesH || h.tlayer < 0 || h.tlayer >= LayersPerTile ||
            h.width > expect.cfg.width || h.height > expect.cfg.height ||
            size - dtAlign4(sizeof(dtTileCacheLayerHeader)) != grid * 3)
            return why = Str("tile ", i, " is malformed"), false;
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
    Put(file, Fnv(payload.data() + sizeof(uint32_t), payload.size() - sizeof(uint32_t)));
    file += payload;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(file.data(), std::streamsize(file.size()));
        if (!out) {
            Log::Warning("Navigation: could not write the mesh cache ", temp);
            return;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) Log::Warning("Navigation: could not write the mesh cache ", path, ": ", ec.message());
}

} // namespace nh::detail
