/*
 * Checks when a navigation mesh is loaded from its cache file and when it is built anew. Tests
 * build from the two-room source, ask lastBuildOrigin() which of the two happened, and change the
 * inputs or the file between builds. CraftedCache reads a cache file into memory, hands out
 * pointers to its tiles for editing in place, and writes it back with a matching checksum, so the
 * order is Tiles(), edit, Save(), then build.
 */
#include <gtest/gtest.h>
#include <recastnavigation/DetourTileCacheBuilder.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/engine/nav/NavFixture.h"

namespace nh::test {

using NavCacheTest = NavFixture;
using Origin = NavigationSystem::BuildOrigin;

TEST_F(NavCacheTest, ASecondBuildFromTheSameInputsLoadsTheCacheFile) {
    const NavBuildSource src = TwoRooms(true);
    ASSERT_TRUE(nav().Build(src, NavCache::Use));
    EXPECT_EQ(nav().lastBuildOrigin(), Origin::Built);
    const std::string file = nav().lastCachePath();
    // Searching backwards from position 0 can match at the very start or not at all, so a result
    // of 0 means that the path begins with the cache folder.
    EXPECT_EQ(file.rfind(cacheFolder(), 0), 0u);
    ASSERT_TRUE(std::filesystem::exists(file));

    ASSERT_TRUE(nav().Build(src, NavCache::Use));
    EXPECT_EQ(nav().lastBuildOrigin(), Origin::Cache);
    // A path from one room to the other shows that the loaded mesh is usable, not merely that a
    // file was read.
    NavMeshPath path;
    EXPECT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::PathComplete);

    ASSERT_TRUE(nav().Build(src, NavCache::Refresh));
    EXPECT_EQ(nav().lastBuildOrigin(), Origin::Built) << "a rebuild on demand ignores the file";

    // One more box changes the inputs, which must lead to a different file name as well as a new
    // build.
    NavBuildSource changed = src;
    changed.AddBox({0, 1, 0}, {1, 2, 1});
    ASSERT_TRUE(nav().Build(changed, NavCache::Use));
    EXPECT_EQ(nav().lastBuildOrigin(), Origin::Built);
    EXPECT_NE(nav().lastCachePath(), file);
}

TEST_F(NavCacheTest, ACorruptCacheIsIgnoredWithALogLineAndRebuilt) {
    const NavBuildSource src = TwoRooms(true);
    ASSERT_TRUE(nav().Build(src, NavCache::Use));
    const std::string file = nav().lastCachePath();
    // Measured once and used by every case: each pass ends with the file rewritten from the same
    // source, so the next case damages a whole file again.
    const auto size = std::filesystem::file_size(file);
    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"truncated", [&] { std::filesystem::resize_file(file, size / 2); }},
        {"flipped byte",
         [&] {
             // Opening for both reading and writing keeps the contents. One byte near the end is
             // replaced and the length stays the same, so the damage has to be noticed from the
             // contents.
             std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(std::streamoff(size - 10));
             f.put('\x5a');
         }},
        {"empty", [&] { std::filesystem::resize_file(file, 0); }},
        {"wrong kind", [&] { std::ofstream(file, std::ios::trunc) << "{\"not\": \"a mesh\"}"; }},
    };
    for (const Case& c : cases) {
        c.damage();
        // Cleared after the damage, so the warning found below must come from this build and not
        // from an earlier case.
        log.Clear();
        ASSERT_TRUE(nav().Build(src, NavCache::Use)) << c.what;
        EXPECT_EQ(nav().lastBuildOrigin(), Origin::Built) << c.what;
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "ignoring the mesh cache")) << c.what;
        EXPECT_TRUE(log.Contains(file)) << c.what;
        ASSERT_TRUE(nav().Build(src, NavCache::Use));
        EXPECT_EQ(nav().lastBuildOrigin(), Origin::Cache) << "rewritten after the rebuild: " << c.what;
    }
}

// A cache file edited the way an attacker would: the header, the input hash and the checksum stay
// right, so only the checks of what the mesh builder trusts in each tile stand between the edit and it.
class CraftedCache {
public:
    explicit CraftedCache(std::string path) : path_(std::move(path)) {
        std::ifstream in(path_, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The file's tiles: a size, then the tile's header, heights, areas and connections.
    struct Tile {
        // These pointers lead into the bytes held by CraftedCache. An edit through them changes
        // what Save() writes, and they are valid for as long as that object lives and its buffer
        // is not resized.
        dtTileCacheLayerHeader* header;
        unsigned char *heights, *areas, *cons;
        int width, height;
    };
    // Walks the file from the tile count at byte 24. The first tile's size is at byte 28 and its
    // data at 32; each further tile starts 4 + size bytes after the one before. Sizes are taken as
    // they stand, so the file must be well formed when this is called.
    std::vector<Tile> Tiles() {
        std::vector<Tile> tiles;
        uint32_t count = 0;
        std::memcpy(&count, &bytes_[Payload], 4);
        size_t at = Payload + 4;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t size = 0;
            std::memcpy(&size, &bytes_[at], 4);
            auto* data = reinterpret_cast<unsigned char*>(&bytes_[at + 4]);
            auto* header = reinterpret_cast<dtTileCacheLayerHeader*>(data);
            const int grid = header->width * header->height;
            // The arrays start after the header's length rounded up to a multiple of 4, so 54
            // would become 56. Heights, areas and connections then follow one another, one byte
            // for each grid cell.
            unsigned char* heights = data + ((sizeof(dtTileCacheLayerHeader) + 3) & ~size_t(3));
            tiles.push_back({header, heights, heights + grid, heights + 2 * grid, header->width, header->height});
            at += 4 + size;
        }
        return tiles;
    }
    void Save() {
        // The checksum is the same FNV-1a over the tiles as the writer's.
        uint64_t h = 1469598103934665603ull;
        // Starts at byte 28, past the tile count. The cast to uint8_t matters where char is
        // signed: a byte such as 0x80 would otherwise be sign-extended and change the upper bits
        // of the hash.
        for (size_t i = Payload + 4; i < bytes_.size(); ++i) h = (h ^ uint8_t(bytes_[i])) * 1099511628211ull;
        std::memcpy(&bytes_[16], &h, 8);
        std::ofstream(path_, std::ios::binary | std::ios::trunc).write(bytes_.data(), std::streamsize(bytes_.size()));
    }

private:
    // The fields take 4 + 4 + 8 + 8 bytes, which puts the checksum at byte 16, where Save() writes
    // it.
    static constexpr size_t Payload = 24; // magic, format, input hash, checksum
    std::string path_;
    std::vector<char> bytes_;
};

TEST_F(NavCacheTest, ACraftedCacheWithRightChecksumsIsRebuiltNeverTrusted) {
    const NavBuildSource src = TwoRooms(true);
    ASSERT_TRUE(nav().Build(src, NavCache::Refresh));
    const std::string file = nav().lastCachePath();
    // Kept in memory so that every case starts from the same good file and edits do not add up.
    const std::string original = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // Each edit touches one tile that has walkable ground.
    using Tile = CraftedCache::Tile;
    // Gives the index of the first cell with ground, or -1 if the tile has none.
    auto firstWalkable = [](const Tile& t) {
        for (int i = 0; i < t.width * t.height; ++i)
            if (t.areas[i] != DT_TILECACHE_NULL_AREA) return i;
        return -1;
    };
    struct Case {
        const char* what;
        std::function<void(Tile&)> edit;
    };
    const Case cases[] = {
        {"a corner cell connected out of the grid (the contour walk's division by zero)",
         [&](Tile& t) {
             const int ground = firstWalkable(t);
             // Cells 0, 1 and width are the corner and its neighbours in +x and +y. They get
             // ground at one shared height, so the corner counts as walkable and its outward
             // connections are what is left to object to.
             for (int i : {0, 1, t.width}) t.areas[i] = t.areas[ground], t.heights[i] = t.heights[ground];
             t.cons[0] = 0x0f; // -x and -y lead out of the grid, onto bytes of the tile's own arrays
         }},
        {"a connection along the last row out of the grid", [&](Tile& t) { t.cons[t.width * t.height - 1] |= 0x02; }},
        {"a connection into a cell without ground",
         [&](Tile& t) {
             const int ground = firstWalkable(t);
             // Bit 0x04 is the +x direction, so the connection leads to the next cell, which then
             // loses its ground.
             t.cons[ground] |= 0x04;
             t.areas[ground + 1] = DT_TILECACHE_NULL_AREA;
         }},
        {"an area number no build makes", [&](Tile& t) { t.areas[firstWalkable(t)] = 200; }},
        {"a layer grid larger than its tile", [&](Tile& t) { t.header->maxx = 255; }},
        {"bounds that are not numbers", [&](Tile& t) { t.header->bmin[1] = std::nanf(""); }},
        {"a tile named twice", [&](Tile& t) { t.header->tlayer = 1; }},
    };
    for (const Case& c : cases) {
        { std::ofstream(file, std::ios::binary | std::ios::trunc) << original; }
        // The block above closes its stream before this line, so the restored bytes are in the
        // file when it is read back.
        CraftedCache crafted(file);
        std::vector<Tile> tiles = crafted.Tiles();
        ASSERT_FALSE(tiles.empty());
        // Ends up as the last tile whose first ground cell is not cell 0. The test for more than 0
        // leaves out tiles without ground, which give -1, and tiles whose corner already has
        // ground.
        Tile* target = nullptr;
        for (Tile& t : tiles)
            if (firstWalkable(t) > 0) target = &t;
        ASSERT_NE(target, nullptr);
        // This case needs two tiles while edit receives one, so it is carried out here.
        if (std::string(c.what) == "a tile named twice") {
            // Give a second tile the first one's place.
            ASSERT_GE(tiles.size(), 2u);
            tiles[1].header->tx = tiles[0].header->tx;
            tiles[1].header->ty = tiles[0].header->ty;
            tiles[1].header->tlayer = tiles[0].header->tlayer;
        } else {
            c.edit(*target);
        }
        crafted.Save();
        log.Clear();
        ASSERT_TRUE(nav().Build(src, NavCache::Use)) << c.what;
        EXPECT_EQ(nav().lastBuildOrigin(), Origin::Built) << c.what;
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "ignoring the mesh cache")) << c.what;
        // The rebuilt mesh must still join the rooms, so nothing of the edited file may have
        // reached it.
        NavMeshPath path;
        EXPECT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, NavMesh::AllAreas, path)) << c.what;
    }
}

} // namespace nh::test
