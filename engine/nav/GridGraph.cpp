/*
 * Rasterises 2D colliders into a grid of walkable cells and answers path queries on it with A*.
 * Graphs join the world's GridPathfinding list while enabled, and that service picks the graph for
 * a query by its starting point. A query maps world points to cells, searches, and maps the cells
 * back to their centres. Queries read the result of the last scan, so collider changes show up
 * only after another one.
 */
#include "engine/nav/GridGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "engine/base/Log.h"
#include "engine/object/Transform.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/TypeRegistry.h"

namespace nh {

// Checks the whole grid when `cell` is blocked. The strict comparison keeps the first of equally
// near cells, which makes the choice repeatable.
GridCell NearestWalkable(const GridCells& cells, GridCell cell) {
    if (cells.Walkable(cell.x, cell.y)) return cell;
    GridCell best = cell;
    long long bestDistance = std::numeric_limits<long long>::max();
    for (int y = 0; y < cells.depth; ++y)
        for (int x = 0; x < cells.width; ++x) {
            if (!cells.Walkable(x, y)) continue;
            const long long dx = x - cell.x, dy = y - cell.y, d = dx * dx + dy * dy;
            if (d < bestDistance) {
                bestDistance = d;
                best = {x, y};
            }
        }
    return best;
}

std::vector<GridCell> FindGridPath(const GridCells& cells, GridCell start, GridCell goal, bool diagonals) {
    start = NearestWalkable(cells, start);
    goal = NearestWalkable(cells, goal);
    // NearestWalkable hands back a blocked cell only when the grid has no walkable one, so there
    // is nothing to search.
    if (!cells.Walkable(start.x, start.y) || !cells.Walkable(goal.x, goal.y)) return {};
    const size_t count = size_t(cells.width) * size_t(cells.depth);
    auto index = [&](int x, int y) { return size_t(y) * size_t(cells.width) + size_t(x); };
    // Costs in tenths: 10 straight, 14 diagonal; the octile distance never overestimates them.
    auto heuristic = [&](int x, int y) {
        const int dx = std::abs(x - goal.x), dy = std::abs(y - goal.y);
        // For dx 5 and dy 2 this gives 50 + 8 = 58, the same as two diagonals (28) plus three
        // straight steps (30).
        return diagonals ? 10 * std::max(dx, dy) + 4 * std::min(dx, dy) : 10 * (dx + dy);
    };
    std::vector<int> cost(count, std::numeric_limits<int>::max());
    std::vector<int> from(count, -1);
    std::vector<uint8_t> closed(count, 0);
    using Entry = std::pair<int, int>; // estimate, cell index; ties by the lower index
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    const size_t startIndex = index(start.x, start.y), goalIndex = index(goal.x, goal.y);
    cost[startIndex] = 0;
    open.push({heuristic(start.x, start.y), int(startIndex)});
    size_t nearest = startIndex;
    int nearestH = heuristic(start.x, start.y);
    while (!open.empty()) {
        const size_t at = size_t(open.top().second);
        open.pop();
        // A cell is pushed again whenever a cheaper way to it turns up, so older entries stay in
        // the queue; the first one popped is the cheapest and the rest are dropped here.
        if (closed[at]) continue;
        closed[at] = 1;
        const int x = int(at % size_t(cells.width)), y = int(at / size_t(cells.width));
        // Remembers the expanded cell with the lowest estimate to the goal, which becomes the
        // path's end if the goal is never closed.
        if (const int h = heuristic(x, y); h < nearestH) {
            nearestH = h;
            nearest = at;
        }
        if (at == goalIndex) break;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dy == 0) continue;
                const bool diagonal = dx != 0 && dy != 0;
                if (diagonal && (!diagonals || !cells.Walkable(x + dx, y) || !cells.Walkable(x, y + dy))) continue;
                if (!cells.Walkable(x + dx, y + dy)) continue;
                const size_t next = index(x + dx, y + dy);
                const int step = cost[at] + (diagonal ? 14 : 10);
                if (closed[next] || step >= cost[next]) continue;
                cost[next] = step;
                from[next] = int(at);
                open.push({step + heuristic(x + dx, y + dy), int(next)});
            }
    }
    const size_t end = closed[goalIndex] ? goalIndex : nearest;
    std::vector<GridCell> path;
    // The start keeps from = -1, which ends this backward walk.
    for (int at = int(end); at >= 0; at = from[size_t(at)]) path.push_back({at % cells.width, at / cells.width});
    std::reverse(path.begin(), path.end());
    return path;
}

Vector2 GridGraph::Origin() const {
    const Vector3 p = transform().position();
    // Half the grid's extent is taken off its centre: 20 cells of size 1 centred on x = 0 start at
    // x = -10.
    return {p.x + center.x - float(width) * nodeSize * 0.5f, p.y + center.y - float(depth) * nodeSize * 0.5f};
}

GridCell GridGraph::CellAt(Vector2 world) const {
    const Vector2 o = Origin();
    const float fx = std::floor((world.x - o.x) / nodeSize), fy = std::floor((world.y - o.y) / nodeSize);
    // Clamps while still a float, because converting an out-of-range float to int is undefined.
    // Non-finite input gives cell 0.
    auto clampTo = [](float v, int n) { return std::isfinite(v) ? int(std::clamp(v, 0.0f, float(n - 1))) : 0; };
    return {clampTo(fx, width), clampTo(fy, depth)};
}

Vector2 GridGraph::PositionOf(GridCell cell) const {
    const Vector2 o = Origin();
    return {o.x + (float(cell.x) + 0.5f) * nodeSize, o.y + (float(cell.y) + 0.5f) * nodeSize};
}

bool GridGraph::Contains(Vector2 world) const {
    const Vector2 o = Origin();
    return world.x >= o.x && world.y >= o.y && world.x < o.x + float(width) * nodeSize &&
           world.y < o.y + float(depth) * nodeSize;
}

void GridGraph::Scan() {
    // The negated comparison also refuses a NaN nodeSize. A refused grid loses its cells, so
    // FindPath falls back to a straight line, and neither scan counter moves.
    if (width <= 0 || depth <= 0 || !(nodeSize > 0) || width * depth > 1 << 20) {
        Log::Warning("GridGraph: ", gameObject().name(), ": a grid of ", width, " x ", depth, " cells of ", nodeSize,
                     " units cannot be scanned");
        cells_ = {};
        return;
    }
    uint32_t mask = LayerMask::All;
    if (!obstacleLayers.empty()) {
        // Starts from no layers and adds the named ones; an unknown name is logged and adds
        // nothing.
        mask = 0;
        for (const std::string& name : obstacleLayers) {
            const int layer = LayerMask::NameToLayer(name);
            if (layer < 0)
                Log::Warning("GridGraph: ", gameObject().name(), ": no layer named \"", name, "\"");
            else
                mask |= LayerMask::Bit(layer);
        }
    }
    cells_.width = width;
    cells_.depth = depth;
    // Turns a diameter in cells into a world radius: 0.9 with nodeSize 1 gives 0.45, which stays
    // just inside the cell so a wall filling the next cell does not block this one.
    const float radius = std::max(1e-3f, collisionDiameter * nodeSize * 0.5f);
    centers_.resize(size_t(width) * size_t(depth));
    for (int y = 0; y < depth; ++y)
        for (int x = 0; x < width; ++x) centers_[size_t(y) * size_t(width) + size_t(x)] = PositionOf({x, y});
    Physics2D::OverlapCircleEach(centers_, radius, mask, cells_.walkable);
    // The overlap query leaves nonzero for a hit, the opposite of what GridCells stores.
    for (uint8_t& cell : cells_.walkable) cell = cell ? 0 : 1;
    ++scanCount_;
    // Followers compare this world-wide count with the one seen at their last path, so any graph's
    // scan makes them ask again.
    ++GridPathfinding::Of(world()).scanCount_;
}

std::vector<Vector2> GridGraph::FindPath(Vector2 from, Vector2 to) const {
    if (cells_.walkable.empty()) return {from, to};
    const GridCell start = CellAt(from), goal = CellAt(to);
    std::vector<GridCell> cells = FindGridPath(cells_, start, goal, diagonals);
    std::vector<Vector2> points;
    points.reserve(cells.size());
    for (GridCell c : cells) points.push_back(PositionOf(c));
    if (points.empty()) return points;
    // Both points lie in one walkable cell; a single point could not hold both ends.
    if (cells.size() == 1 && cells.front() == start && start == goal) return {from, to};
    // The ends of the path sit on the points asked for when their cells are the ones searched from and to.
    if (cells.front() == start) points.front() = from;
    // When the goal was blocked or unreachable, the last cell differs and the path stops at that
    // cell's centre.
    if (cells.back() == goal) points.back() = to;
    return points;
}

void GridGraph::OnEnable() {
    auto& graphs = GridPathfinding::Of(world()).graphs_;
    if (std::find(graphs.begin(), graphs.end(), this) == graphs.end()) graphs.push_back(this);
}

void GridGraph::OnDisable() {
    auto& graphs = GridPathfinding::Of(world()).graphs_;
    graphs.erase(std::remove(graphs.begin(), graphs.end(), this), graphs.end());
}

void GridGraph::Start() {
    // Skipped when a scan has already succeeded, for instance one called from code before Start.
    if (scanOnStart && scanCount_ == 0) Scan();
}

void GridPathfinding::Scan() {
    // Loops over a copy, so a change to the list during a scan cannot invalidate the iteration.
    for (GridGraph* graph : std::vector<GridGraph*>(graphs_)) graph->Scan();
}

GridGraph* GridPathfinding::GraphFor(Vector2 point) const {
    for (GridGraph* graph : graphs_)
        if (graph->Contains(point)) return graph;
    // A point outside all the grids still gets a graph, whose CellAt clamps it to the border.
    return graphs_.empty() ? nullptr : graphs_.front();
}

std::vector<Vector2> GridPathfinding::FindPath(Vector2 from, Vector2 to) const {
    GridGraph* graph = GraphFor(from);
    return graph ? graph->FindPath(from, to) : std::vector<Vector2>{from, to};
}

NH_REGISTER(GridGraph, "GridGraph")
    .Field("center", &GridGraph::center)
    .Field("width", &GridGraph::width)
    .Field("depth", &GridGraph::depth)
    .Field("nodeSize", &GridGraph::nodeSize)
    .Field("collisionDiameter", &GridGraph::collisionDiameter)
    .Field("obstacleLayers", &GridGraph::obstacleLayers)
    .Field("diagonals", &GridGraph::diagonals)
    .Field("scanOnStart", &GridGraph::scanOnStart)
    .Op("Scan", &GridGraph::Scan);

} // namespace nh
