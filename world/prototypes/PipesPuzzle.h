#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Vector2.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/tween/Tween.h"

class Delay;

namespace nh {
class Button;
class Image;
class Transform;
struct Sprite;
} // namespace nh

// Pipe sides, indexed UP, RIGHT, DOWN, LEFT; a true side has an opening. A list shorter than four is
// closed where it ends.
using PipeSides = std::vector<bool>;
bool PipeSideOpen(const PipeSides& sides, int side);

// A pipe shape that tiles copy: its look, its openings and whether it is a crossing (water goes straight
// through it).
class PipesPiece : public nh::Component {
public:
    std::string Name;
    std::shared_ptr<nh::Sprite> SpriteMine;
    PipeSides Sides = PipeSides(4, false);
    bool Cross = false;
};

// One tile of the pipe grid, on a user-interface button: a click switches it to its next shape.
class PipeTile : public nh::Component {
public:
    static constexpr int UP = 0;
    static constexpr int RIGHT = 1;
    static constexpr int DOWN = 2;
    static constexpr int LEFT = 3;

    // A shape as this tile uses it: the shape turned by `Rotation` (Euler angles of the tile image),
    // with the openings that turn gives.
    struct Piece {
        nh::Ref<PipesPiece> PieceTemplate;
        std::string Name;
        std::shared_ptr<nh::Sprite> SpriteMine;
        nh::Vector3 Rotation;
        PipeSides Sides = PipeSides(4, false);
        bool Cross = false;
    };

    std::vector<Piece> PiecesMine = std::vector<Piece>(2);
    nh::Ref<nh::Transform> TransformMine;
    nh::Ref<nh::Image> DisplayImage;
    nh::Ref<nh::Button> ButtonMine;
    int indexCurrent = 0;
    PipeSides currentPieceSides = PipeSides(4, false);
    PipeSides temp = PipeSides(4, false);

    // The shape shown, or null for a tile without shapes.
    const Piece* CurrentPiece() const;

    void SwapRandom();
    void Swap();
    // Turns the current shape a quarter clockwise, openings and all (a tool for laying out tiles).
    void RotateClockwise();
    // Fills every unnamed shape from its template (a tool for laying out tiles).
    void CopyPieces();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void ShowCurrent();
    int clickListener_ = 0;
};

// Where water leaves a tile: its direction (x right, y up the screen) and the side it enters the next
// tile through. False when the shape has no way out for that entrance (-1: the water's source).
bool PipeExit(const PipeSides& sides, bool cross, int entrance, nh::Vector2& direction, int& nextEntrance);

// The tile one step from `from` on the 4 x 4 grid (rows from the top), or -1 off the grid or with no
// direction.
int PipeNeighbour(int from, nh::Vector2 direction);

// Water flows from tile 0 through a 4 x 4 grid of pipe tiles, one tile every `MoveSpeed` seconds, while the
// player switches the tiles ahead between their shapes. Water that runs into a wall or a closed side
// starts the puzzle again; water that reaches `SolvedTile` writes "Solved" to the log.
class PipesPuzzle : public nh::Component {
public:
    static constexpr int UP = PipeTile::UP;
    static constexpr int RIGHT = PipeTile::RIGHT;
    static constexpr int DOWN = PipeTile::DOWN;
    static constexpr int LEFT = PipeTile::LEFT;
    static constexpr int Size = 4;

    std::vector<nh::Ref<PipeTile>> PipeGrid;
    nh::Ref<nh::Transform> Water;
    int CurrentSpace = 0;
    int NextTile = 0;
    float MoveSpeed = 4.0f;
    nh::Ref<PipeTile> SolvedTile;
    nh::Vector2 moveDirection;
    int entranceNextTile = -1;
    bool exiting = false;
    bool willHitWall = false;
    nh::Tween currentMove;
    nh::Ref<Delay> delay;

    void Restart();
    void NextMove();
    int GetNextTile(nh::Vector2 direction);
    // Leaves a copy of the water where it is (a tool for marking a flow's path).
    void dropMarker();

protected:
    void Start() override;
    void Update() override;

private:
    PipeTile* Tile(int index) const;
    // Counts restarts, so the wait of an earlier restart never starts a second flow.
    int restarts_ = 0;
};
