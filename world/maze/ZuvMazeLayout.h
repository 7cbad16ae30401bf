#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/Probability.h"
#include "engine/base/Color.h"
#include "engine/base/Vector2.h"
#include "engine/data/ResourceCache.h"

// An authored maze of the arcade mini-game: assets/mazes/<name>.maze.json (docs/maze-format.md).
// Rooms are grids of one-unit tiles drawn as text rows, top row first; a room's `origin` is its
// top-left tile in the maze's tile grid (x to the right, y down the rows), so rooms side by side
// join at their doorways.
struct ZuvMazeLayout {
    struct Room {
        int originX = 0, originY = 0;
        std::vector<std::string> rows;
        int width() const { return rows.empty() ? 0 : static_cast<int>(rows.front().size()); }
        int height() const { return static_cast<int>(rows.size()); }
    };

    nh::Color color = nh::Color::white();
    std::string betweenLevelsText; // empty: the maze starts without the text
    bool turnOffSpritesEachLife = false;
    nh::Vector2 chaseTime{5, 10};
    float chaseSpeed = 3;
    float safeTime = 5;
    Probability::Type scareChance = Probability::Type::Low5;
    Probability::Type spawnChance = Probability::Type::Mid10;
    float winddown = 3;
    int healthLives = 1;
    float fogDistance = 2;
    std::vector<Room> rooms;
    int startingRoom = 0; // the room holding the start tile

    // What a tile character stands for.
    static constexpr std::string_view Tiles = "#f. SKEH?Do*+X";

    // The centre of a tile of a room, in the maze's local units (y up).
    nh::Vector2 TileCentre(const Room& room, int column, int row) const;
};

namespace nh {
NH_RESOURCE_KIND(::ZuvMazeLayout, "maze layout");
}

// Reads a maze; errors name the file and the key ("rooms[1].rows[3]: column 7: unknown tile 'Q'").
std::shared_ptr<ZuvMazeLayout> LoadZuvMazeLayout(std::string_view name, std::string& error);
// The same over a document already read (tests use it); `file` names it in errors.
std::shared_ptr<ZuvMazeLayout> ParseZuvMazeLayout(std::string_view text, std::string_view file, std::string& error);
