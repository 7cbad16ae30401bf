/*
 * Runs water through a grid of tiles whose shapes are switched by clicking. Restart shuffles the
 * tiles, puts the water on tile 0 and, after a wait, calls NextMove, which finds the way out of
 * the current tile through PipeExit, picks the neighbour and tweens the water there; the tween's
 * end calls NextMove for that tile. Meanwhile Update judges once per move whether the next tile is
 * open on the side the water will enter, and restarts if not. NextMove must run before that check,
 * since it sets NextTile, entranceNextTile and exiting.
 */
#include "world/prototypes/PipesPuzzle.h"

#include "core/toolkit/Delay.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/data/Instantiate.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "world/prototypes/PrototypeLayout.h"

NH_REGISTER(PipesPiece, "PipesPiece")
    .Field("Name", &PipesPiece::Name)
    .Field("SpriteMine", &PipesPiece::SpriteMine)
    .Field("Sides", &PipesPiece::Sides)
    .Field("Cross", &PipesPiece::Cross);

using PipeTilePiece = PipeTile::Piece;
NH_REGISTER(PipeTilePiece, "PipeTile.Piece")
    .Field("PieceTemplate", &PipeTile::Piece::PieceTemplate)
    .Field("Name", &PipeTile::Piece::Name)
    .Field("SpriteMine", &PipeTile::Piece::SpriteMine)
    .Field("Rotation", &PipeTile::Piece::Rotation)
    .Field("Sides", &PipeTile::Piece::Sides)
    .Field("Cross", &PipeTile::Piece::Cross);

NH_REGISTER(PipeTile, "PipeTile")
    .Field("PiecesMine", &PipeTile::PiecesMine)
    .Field("DisplayImage", &PipeTile::DisplayImage)
    .Field("indexCurrent", &PipeTile::indexCurrent)
    .Op("SwapRandom", &PipeTile::SwapRandom)
    .Op("Swap", &PipeTile::Swap)
    .Op("RotateClockwise", &PipeTile::RotateClockwise)
    .Op("CopyPieces", &PipeTile::CopyPieces);

NH_REGISTER(PipesPuzzle, "PipesPuzzle")
    .Field("PipeGrid", &PipesPuzzle::PipeGrid)
    .Field("Water", &PipesPuzzle::Water)
    .Field("CurrentSpace", &PipesPuzzle::CurrentSpace)
    .Field("NextTile", &PipesPuzzle::NextTile)
    .Field("MoveSpeed", &PipesPuzzle::MoveSpeed)
    .Field("SolvedTile", &PipesPuzzle::SolvedTile)
    .Op("Restart", &PipesPuzzle::Restart)
    .Op("NextMove", &PipesPuzzle::NextMove)
    .Op("dropMarker", &PipesPuzzle::dropMarker);

namespace {

// Water leaving a tile is checked once it is this far from the tile; a move off the grid runs this far on.
constexpr float ExitCheckDistance = 18.0f;
constexpr float OffGridRun = 64.0f;

// The tiles' shapes draw from a stream of their own, so a puzzle does not shift what the rest of the
// game draws from the run's seed.
nh::RandomGenerator& ShapeRandom() {
    static nh::RandomStream stream(0x50495045u);
    return stream.generator();
}

} // namespace

bool PipeSideOpen(const PipeSides& sides, int side) {
    // Out-of-range sides, -1 among them, and sides beyond a short list count as closed.
    return side >= 0 && static_cast<size_t>(side) < sides.size() && sides[static_cast<size_t>(side)];
}

// `entrance` is the side of this tile the water came in by, and `nextEntrance` the side of the
// next tile it will come in by. On false both outputs keep their values.
bool PipeExit(const PipeSides& sides, bool cross, int entrance, nh::Vector2& direction, int& nextEntrance) {
    if (cross) {
        // Straight on, and into the next tile through the same side.
        switch (entrance) {
        // Coming in from the top means flowing down, so the direction points away from the
        // entrance.
        case PipeTile::UP: direction = {0, -1}; break;
        case PipeTile::RIGHT: direction = {-1, 0}; break;
        case PipeTile::DOWN: direction = {0, 1}; break;
        case PipeTile::LEFT: direction = {1, 0}; break;
        default: return false;
        }
        nextEntrance = entrance;
        return true;
    }
    // The first open side other than the entrance wins, tried from UP to LEFT. With LEFT and DOWN
    // open and the water in by LEFT, it leaves by DOWN, direction (0, -1), and enters the tile
    // below through UP. An entrance of -1 rules out no side.
    for (int side = PipeTile::UP; side <= PipeTile::LEFT; ++side) {
        if (side == entrance || !PipeSideOpen(sides, side)) continue;
        switch (side) {
        case PipeTile::UP: direction = {0, 1}, nextEntrance = PipeTile::DOWN; break;
        case PipeTile::RIGHT: direction = {1, 0}, nextEntrance = PipeTile::LEFT; break;
        case PipeTile::DOWN: direction = {0, -1}, nextEntrance = PipeTile::UP; break;
        default: direction = {-1, 0}, nextEntrance = PipeTile::RIGHT; break;
        }
        return true;
    }
    return false;
}

int PipeNeighbour(int from, nh::Vector2 direction) {
    constexpr int size = PipesPuzzle::Size;
    if (from < 0 || from >= size * size) return -1;
    const int column = from % size;
    // Tiles are numbered row by row from the top, so up subtracts a row and the top row has no
    // tile above.
    if (direction.y > 0) return from < size ? -1 : from - size;
    if (direction.x > 0) return column == size - 1 ? -1 : from + 1;
    if (direction.y < 0) return from >= size * (size - 1) ? -1 : from + size;
    if (direction.x < 0) return column == 0 ? -1 : from - 1;
    // A zero direction has no neighbour.
    return -1;
}

const PipeTile::Piece* PipeTile::CurrentPiece() const {
    if (indexCurrent < 0 || static_cast<size_t>(indexCurrent) >= PiecesMine.size()) return nullptr;
    // Points into PiecesMine, so it holds only until that list is resized.
    return &PiecesMine[static_cast<size_t>(indexCurrent)];
}

void PipeTile::Start() {
    TransformMine = &transform();
    ButtonMine = GetComponent<nh::Button>();
    SwapRandom();
    if (nh::Button* button = ButtonMine.Get())
        clickListener_ = button->onClick.AddListener([self = nh::Ref<PipeTile>(this)] {
            if (PipeTile* tile = self.Get()) tile->Swap();
        });
}

void PipeTile::OnDestroy() {
    if (nh::Button* button = ButtonMine.Get()) button->onClick.RemoveListener(clickListener_);
}

void PipeTile::ShowCurrent() {
    const Piece* piece = CurrentPiece();
    if (!piece) return;
    if (nh::Image* image = DisplayImage.Get()) {
        image->transform().SetLocalEulerAngles(piece->Rotation);
        image->sprite = piece->SpriteMine;
        image->SetEnabled(false);
        image->SetEnabled(true);
    }
    // A copy only: the water's checks read the piece's own Sides.
    currentPieceSides = piece->Sides;
}

void PipeTile::SwapRandom() {
    // With fewer than two pieces nothing is drawn from the stream; an empty list gets index 0,
    // which ShowCurrent ignores.
    indexCurrent = PiecesMine.size() > 1 ? ShapeRandom().Range(0, 2) : 0;
    ShowCurrent();
}

void PipeTile::Swap() {
    if (PiecesMine.empty()) return;
    // Wraps round: with two pieces the index goes 0, 1, 0.
    indexCurrent = (indexCurrent + 1) % static_cast<int>(PiecesMine.size());
    ShowCurrent();
}

void PipeTile::RotateClockwise() {
    if (PiecesMine.empty()) return;
    if (indexCurrent < 0 || static_cast<size_t>(indexCurrent) >= PiecesMine.size()) indexCurrent = 0;
    Piece& piece = PiecesMine[static_cast<size_t>(indexCurrent)];
    nh::Vector3 euler = piece.Rotation;
    euler.z -= 90.0f;
    // Keeps z above -360: a fourth turn takes -270 to -360, which becomes 0.
    if (euler.z <= -360.0f) euler.z += 360.0f;
    piece.Rotation = euler;
    if (nh::Image* image = DisplayImage.Get()) image->transform().SetLocalEulerAngles(euler);
    // Each side takes the opening of its neighbour a quarter turn back, so what was open at LEFT
    // is now open at UP, matching the turned image.
    temp = {PipeSideOpen(piece.Sides, LEFT), PipeSideOpen(piece.Sides, UP), PipeSideOpen(piece.Sides, RIGHT),
            PipeSideOpen(piece.Sides, DOWN)};
    piece.Sides = temp;
    currentPieceSides = temp;
}

void PipeTile::CopyPieces() {
    for (Piece& piece : PiecesMine) {
        const PipesPiece* shape = piece.PieceTemplate.Get();
        // A piece that already has a name is left alone, so a repeated call keeps its turned
        // rotation and sides.
        if (!piece.Name.empty() || !shape) continue;
        piece.Rotation = {};
        piece.Sides = shape->Sides;
        piece.Cross = shape->Cross;
        piece.SpriteMine = shape->SpriteMine;
        piece.Name = shape->Name;
    }
    if (nh::Image* image = DisplayImage.Get()) image->transform().SetLocalEulerAngles({});
}

void PipesPuzzle::Start() {
    if (!delay) delay = GetComponent<Delay>();
    Restart();
}

PipeTile* PipesPuzzle::Tile(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= PipeGrid.size()) return nullptr;
    return PipeGrid[static_cast<size_t>(index)].Get();
}

void PipesPuzzle::Restart() {
    // A flow still running (a restart from outside) ends with it.
    currentMove.Kill();
    if (nh::Transform* water = Water.Get())
        if (PipeTile* first = Tile(0)) Prototypes::PlaceAt(*water, first->transform());
    CurrentSpace = 0;
    // No side was entered yet, so the first tile may let the water out by whichever opening comes
    // first.
    entranceNextTile = -1;
    moveDirection = {};
    exiting = false;
    willHitWall = false;
    const int last = Size * Size - 1;
    for (size_t i = 0; i < PipeGrid.size(); ++i) {
        PipeTile* tile = PipeGrid[i].Get();
        if (!tile) continue;
        tile->SwapRandom();
        const int index = static_cast<int>(i);
        // Undoes the locking that Update did as the water passed; the first and last tiles keep
        // whatever state their buttons have.
        if (index != 0 && index != last)
            if (nh::Button* button = tile->GetComponent<nh::Button>()) button->SetInteractable(true);
    }
    const int restart = ++restarts_;
    Prototypes::DelayOf(delay.Get()).Seconds(2.0f, [self = nh::Ref<PipesPuzzle>(this), restart] {
        PipesPuzzle* puzzle = self.Get();
        // Only the latest restart may start the flow, or two overlapping waits would each set the
        // water going.
        if (puzzle && puzzle->restarts_ == restart) puzzle->NextMove();
    });
}

void PipesPuzzle::NextMove() {
    PipeTile* current = Tile(CurrentSpace);
    if (current && current == SolvedTile.Get()) {
        nh::Log::Info("Solved");
        return;
    }
    const PipeTile::Piece* piece = current ? current->CurrentPiece() : nullptr;
    const bool cross = piece && piece->Cross;
    // entranceNextTile goes in by value and comes back by reference; on failure it is unchanged,
    // so the message names the side actually entered.
    if (!PipeExit(piece ? piece->Sides : PipeSides(), cross, entranceNextTile, moveDirection, entranceNextTile)) {
        if (cross)
            nh::Log::Error("PipesPuzzle: a crossing on tile ", CurrentSpace, " entered through side ", entranceNextTile,
                           " has no way on");
        else
            nh::Log::Error("PipesPuzzle: tile ", CurrentSpace, " entered through side ", entranceNextTile,
                           " has no other opening");
        // The water cannot go on: it starts again, as water that meets a closed pipe does.
        Restart();
        return;
    }
    // May set willHitWall, so it has to come before the target is chosen.
    NextTile = GetNextTile(moveDirection);
    exiting = true;
    nh::Transform* water = Water.Get();
    if (!water) return;
    nh::Vector3 target = water->position() + nh::Vector3{moveDirection.x, moveDirection.y, 0} * OffGridRun;
    if (!willHitWall)
        if (PipeTile* next = Tile(NextTile)) target = next->transform().position();
    currentMove = nh::TweenMove(*water, target, MoveSpeed, true).OnComplete([self = nh::Ref<PipesPuzzle>(this)] {
        PipesPuzzle* puzzle = self.Get();
        if (!puzzle) return;
        puzzle->CurrentSpace = puzzle->NextTile;
        puzzle->NextMove();
    });
}

int PipesPuzzle::GetNextTile(nh::Vector2 direction) {
    if (direction.x == 0 && direction.y == 0) return 0;
    const int next = PipeNeighbour(CurrentSpace, direction);
    if (next >= 0) return next;
    // The flag is what marks the edge; the 0 returned with it is not used to choose the target.
    willHitWall = true;
    nh::Log::Info("Gonna hit wall");
    return 0;
}

void PipesPuzzle::Update() {
    if (!exiting) return;
    const nh::Transform* water = Water.Get();
    const PipeTile* current = Tile(CurrentSpace);
    if (!water || !current) return;
    if ((water->position() - current->transform().position()).magnitude() <= ExitCheckDistance) return;
    // Disarmed so that each move is judged once; NextMove arms it again.
    exiting = false;
    PipeTile* next = Tile(NextTile);
    const PipeTile::Piece* piece = next ? next->CurrentPiece() : nullptr;
    // Crossings are judged by Sides here too, so a crossing needs its entry side marked open
    // although PipeExit ignores Sides for it.
    if (!willHitWall && piece && PipeSideOpen(piece->Sides, entranceNextTile)) {
        // The water has reached the tile: it can no longer be switched.
        if (nh::Button* button = next->GetComponent<nh::Button>()) button->SetInteractable(false);
        return;
    }
    currentMove.Kill();
    Restart();
}

void PipesPuzzle::dropMarker() {
    const nh::Transform* water = Water.Get();
    if (!water) return;
    if (nh::GameObject* copy = nh::Instantiate(water->gameObject(), water->parent())) {
        // Position and scale are set outright, so the copy marks where the water is now, at local
        // scale 1.
        copy->transform().SetPosition(water->position());
        copy->transform().SetLocalScale({1, 1, 1});
    }
}
