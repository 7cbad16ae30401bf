#pragma once

#include <memory>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/tween/Tween.h"

class Delay;

namespace nh {
class Image;
class Transform;
struct Sprite;
} // namespace nh

// One cell of the slide-path grid, on a user-interface image. `Block` and `Goal` are authored; `Lit`
// marks a cell the marker has passed.
class ConnectPiece : public nh::Component {
public:
    nh::Ref<nh::Transform> TransformMine;
    int Id = 0;
    nh::Ref<nh::Image> ImageMine;
    bool Block = false;
    bool Lit = false;
    bool Goal = false;
    std::shared_ptr<nh::Sprite> BlockSprite;
    std::shared_ptr<nh::Sprite> LitSprite;

    // Turns the cell into a block or back into a free cell (a tool for laying out grids).
    void MakeBlock();
    // Shows or clears the lit look; blocks and the goal never light.
    void Light(bool toggle);

protected:
    void Start() override;

private:
    void Found();
};

// The cell a one-cell step leaves `index` for on the 16 x 16 grid (rows from the top), or -1 when the step
// would leave the grid. dirY 1 is up the screen; no direction stays put.
int ConnectNextCell(int index, int dirX, int dirY);

// A marker slides across a 16 x 16 grid in the direction of a key (W A S D or the arrows) until a block
// stops it, lighting each cell it leaves; a slide that reaches the grid's edge starts the puzzle again,
// and reaching the goal cell writes "SOLVED" to the log and holds the puzzle still.
class ConnectPuzzle : public nh::Component {
public:
    static constexpr int Columns = 16;
    static constexpr int Rows = 16;

    nh::Ref<nh::Transform> GridParent;
    std::vector<nh::Ref<ConnectPiece>> Grid;
    nh::Ref<nh::Transform> Player;
    nh::Ref<ConnectPiece> StartPiece;
    nh::Ref<ConnectPiece> CurrentPiece;
    bool Moving = false;
    bool Stop = false;
    nh::Tween moveTween;
    nh::Ref<Delay> delay;

    // The marker back on the start cell, every light out, and input taken again 1 s later.
    void Restart();
    void move(int dirX, int dirY);
    // Fills `Grid` from the cells below `GridParent`, depth first, numbering them as found (a tool for
    // laying out grids).
    void GetGrid();

protected:
    void Start() override;
    void Update() override;

private:
    ConnectPiece* Cell(int index) const;
    void Arrived(int dirX, int dirY);
    // Counts restarts, so a wait of an earlier restart does not free the input of a later one early.
    int restarts_ = 0;
};
