/*
 * Turns the JSON text of a maze into a ZuvMazeLayout and refuses one that breaks the maze's rules.
 * LoadZuvMazeLayout resolves a name to a path and reads the file, ParseZuvMazeLayout runs the JSON
 * reader over the text, and ReadLayout fills in the settings first and then the rooms. Problems
 * found in ReadLayout are reported on the reader of the offending value; the caller gets null and
 * the message in `error`.
 */
#include "world/maze/ZuvMazeLayout.h"

#include "engine/data/DataReader.h"
#include "engine/data/Resources.h"

namespace {

// The initialiser runs for its side effects: it registers the resource kind and gives the shared
// cache its loader. The value itself is not read.
[[maybe_unused]] const bool registeredKind = [] {
    nh::Resources::RegisterKind("maze", "mazes", ".maze.json");
    nh::ResourceCache<ZuvMazeLayout>::Shared().SetLoader(LoadZuvMazeLayout);
    return true;
}();

// A missing key found through Find leaves the struct's own default in place. The other settings
// repeat that default here as a fallback, so a changed default has to change in both places.
void ReadLayout(const nh::JsonReader& document, ZuvMazeLayout& layout) {
    nh::CheckDocumentVersion(document);
    document.OnlyKeys({"version", "color", "betweenLevelsText", "turnOffSpritesEachLife", "chaseTime", "chaseSpeed",
                       "safeTime", "scareChance", "spawnChance", "winddown", "healthLives", "fogDistance", "rooms"});
    if (auto color = document.Find("color")) layout.color = color->ToColor();
    layout.betweenLevelsText = document.String("betweenLevelsText", "");
    layout.turnOffSpritesEachLife = document.Bool("turnOffSpritesEachLife", false);
    if (auto chase = document.Find("chaseTime")) layout.chaseTime = chase->ToVector2();
    layout.chaseSpeed = document.Float("chaseSpeed", 3, 0, 1000);
    layout.safeTime = document.Float("safeTime", 5, 0, 1e6f);
    if (auto chance = document.Find("scareChance")) layout.scareChance = chance->Enum<Probability::Type>();
    if (auto chance = document.Find("spawnChance")) layout.spawnChance = chance->Enum<Probability::Type>();
    layout.winddown = document.Float("winddown", 3, 0, 1e6f);
    layout.healthLives = document.Int("healthLives", 1, 0, 99);
    layout.fogDistance = document.Float("fogDistance", 2, 0, 1000);

    const nh::JsonReader rooms = document["rooms"];
    if (rooms.Size() == 0) rooms.Fail("a maze needs at least one room");
    // Counted over all rooms and checked after the last one, so the start, keys and exits may lie
    // in different rooms.
    int starts = 0, keys = 0, exits = 0;
    rooms.ForEach([&](size_t index, const nh::JsonReader& entry) {
        entry.OnlyKeys({"origin", "rows"});
        ZuvMazeLayout::Room room;
        if (auto origin = entry.Find("origin")) {
            origin->ExpectArray();
            if (origin->Size() != 2) origin->Fail("expected [column, row]");
            room.originX = (*origin)[size_t(0)].Int(-10000, 10000);
            room.originY = (*origin)[size_t(1)].Int(-10000, 10000);
        } else if (!layout.rooms.empty()) {
            // Without an origin a room lies to the right of the one before it.
            const ZuvMazeLayout::Room& before = layout.rooms.back();
            // A room at column 4 with rows of 10 tiles puts the next one at column 14, level with
            // its top row. A first room without an origin stays at 0, 0.
            room.originX = before.originX + before.width();
            room.originY = before.originY;
        }
        const nh::JsonReader rows = entry["rows"];
        if (rows.Size() == 0) rows.Fail("a room needs at least one row");
        // Starts afresh for each room, so an 'o' in another room does not serve this room's '*'.
        bool hasSpawn = false, hasSpawnOut = false;
        rows.ForEach([&](size_t r, const nh::JsonReader& line) {
            std::string text = line.String();
            // The first row sets the width, which width() later reads from that row alone. The `r
            // > 0` test also keeps front() from being called while no row is stored.
            if (r > 0 && text.size() != room.rows.front().size())
                line.Fail("expected " + std::to_string(room.rows.front().size()) + " tiles like the first row, got " +
                          std::to_string(text.size()));
            for (size_t column = 0; column < text.size(); ++column) {
                const char tile = text[column];
                if (ZuvMazeLayout::Tiles.find(tile) == std::string_view::npos)
                    line.Fail("column " + std::to_string(column) + ": unknown tile '" + std::string(1, tile) + "'");
                if (tile == 'S') {
                    ++starts;
                    // Each 'S' overwrites this; the check for exactly one start below makes the
                    // result unambiguous.
                    layout.startingRoom = static_cast<int>(index);
                }
                keys += tile == 'K';
                exits += tile == 'E';
                hasSpawn |= tile == '*';
                hasSpawnOut |= tile == 'o';
            }
            room.rows.push_back(std::move(text));
        });
        // The reverse is accepted: an 'o' in a room without '*' is no error.
        if (hasSpawn && !hasSpawnOut)
            rows.Fail("a room with a spawn tile '*' needs a tile 'o' for the killer to come out at");
        layout.rooms.push_back(std::move(room));
    });
    if (starts != 1) rooms.Fail("expected one start tile 'S', found " + std::to_string(starts));
    // The controller places three keys and one exit in every maze.
    if (keys < 3) rooms.Fail("expected at least 3 key tiles 'K', found " + std::to_string(keys));
    if (exits < 1) rooms.Fail("expected at least one exit tile 'E'");
}

} // namespace

// Rows count downwards while y points up, hence the negation. With origin (4, 2), column 1 of row
// 3 gives x = 5 + 0.5 = 5.5 and y = -5 - 0.5 = -5.5.
nh::Vector2 ZuvMazeLayout::TileCentre(const Room& room, int column, int row) const {
    return {static_cast<float>(room.originX + column) + 0.5f, -static_cast<float>(room.originY + row) - 0.5f};
}

std::shared_ptr<ZuvMazeLayout> ParseZuvMazeLayout(std::string_view text, std::string_view file, std::string& error) {
    auto layout = std::make_shared<ZuvMazeLayout>();
    // On failure the partly filled layout is dropped, so a caller never sees half a maze.
    if (!nh::ReadJsonDocument(
            text, file, [&](const nh::JsonReader& document) { ReadLayout(document, *layout); }, error))
        return nullptr;
    return layout;
}

std::shared_ptr<ZuvMazeLayout> LoadZuvMazeLayout(std::string_view name, std::string& error) {
    const std::string relative = nh::Resources::RelativePath("maze", name);
    if (relative.empty()) {
        error = "Maze \"" + std::string(name) + "\": not a valid resource name";
        return nullptr;
    }
    std::string text;
    const std::string path = nh::Resources::FullPath(relative);
    if (!nh::Resources::ReadFile(path, text, error)) return nullptr;
    return ParseZuvMazeLayout(text, path, error);
}
