#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Vector2.h"
#include "engine/object/Component.h"
#include "engine/object/World.h"

namespace nh {

// Walkable cells of a grid, row by row (x fastest). Kept apart from the component so the search
// is tested on a grid written by hand.
struct GridCells {
    int width = 0;
    int depth = 0;
    std::vector<uint8_t> walkable; // 1: walkable

    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < depth; }
    bool Walkable(int x, int y) const { return Inside(x, y) && walkable[size_t(y) * size_t(width) + size_t(x)] != 0; }
};

struct GridCell {
    int x = 0;
    int y = 0;
    friend bool operator==(GridCell, GridCell) = default;
};

// A* over the eight neighbours of each cell (a diagonal step only where both cells beside it are
// walkable, so a path never cuts a wall's corner; with `diagonals` off, four neighbours). A start or
// goal in a wall is moved to the nearest walkable cell first. Returns the cells from start to goal,
// both included; when the goal cannot be reached, the path to the reachable cell nearest it; empty
// when no cell is walkable.
std::vector<GridCell> FindGridPath(const GridCells& cells, GridCell start, GridCell goal, bool diagonals = true);
// The walkable cell nearest `cell` (by straight distance, ties in row order), or `cell` when none is.
GridCell NearestWalkable(const GridCells& cells, GridCell cell);

// A grid in the world's x-y plane, centred on its transform plus `center`. A scan marks every cell
// whose circle of `collisionDiameter` (in cells) overlaps an enabled, non-trigger 2D collider on
// `obstacleLayers` as a wall, so colliders of inactive objects are no obstacles: what a scan sees
// is what is shown when it runs.
class GridGraph : public Component {
public:
    Vector2 center;
    int width = 20;
    int depth = 20;
    float nodeSize = 1.0f;
    float collisionDiameter = 0.9f;
    std::vector<std::string> obstacleLayers; // layer names; empty: every layer
    bool diagonals = true;
    bool scanOnStart = true;

    void Scan();
    const GridCells& cells() const { return cells_; }
    uint64_t scanCount() const { return scanCount_; }
    // The cell holding a world point (clamped to the grid), and a cell's centre.
    GridCell CellAt(Vector2 world) const;
    Vector2 PositionOf(GridCell cell) const;
    bool Contains(Vector2 world) const;
    // World points from `from` to `to` along walkable cells: the path's cell centres, with the first
    // replaced by `from` and the last by `to` when that cell is walkable.
    std::vector<Vector2> FindPath(Vector2 from, Vector2 to) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    Vector2 Origin() const; // world position of cell (0, 0)'s lower-left corner
    GridCells cells_;
    std::vector<Vector2> centers_; // kept between scans
    uint64_t scanCount_ = 0;
};

// The world's grid graphs: rescans and the choice of graph for a query.
class GridPathfinding final : public WorldService {
public:
    static GridPathfinding& Of(World& world) { return world.Service<GridPathfinding>(); }
    explicit GridPathfinding(World&) {}

    // Rescans every enabled graph.
    void Scan();
    // The first enabled graph (in enabling order) containing the point, else the first enabled one.
    GridGraph* GraphFor(Vector2 point) const;
    std::vector<Vector2> FindPath(Vector2 from, Vector2 to) const;
    const std::vector<GridGraph*>& graphs() const { return graphs_; }
    // Bumped by every graph's scan: followers ask for new paths after one.
    uint64_t scanCount() const { return scanCount_; }

private:
    friend class GridGraph;
    std::vector<GridGraph*> graphs_;
    uint64_t scanCount_ = 0;
};

} // namespace nh
