/*
 * Runs a sliding-marker puzzle on a grid of cells. Update turns a key press into a direction and
 * calls move, which lights the current cell, picks the next one and tweens the marker there; the
 * tween's end calls Arrived, which calls move again with the same direction, so one key press runs
 * until a block, the edge or the goal. Moving and Stop gate the keys: Moving covers a slide, Stop
 * the wait after a restart. A cell's Id must equal its index in Grid, because the step is worked
 * out from Id and looked up by index.
 */
#include "world/prototypes/ConnectPuzzle.h"

#include <functional>

#include "core/toolkit/Delay.h"
#include "engine/base/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Graphic.h"
#include "world/prototypes/PrototypeLayout.h"

NH_REGISTER(ConnectPiece, "ConnectPiece")
    .Field("Id", &ConnectPiece::Id)
    .Field("ImageMine", &ConnectPiece::ImageMine)
    .Field("Block", &ConnectPiece::Block)
    .Field("Lit", &ConnectPiece::Lit)
    .Field("Goal", &ConnectPiece::Goal)
    .Field("BlockSprite", &ConnectPiece::BlockSprite)
    .Field("LitSprite", &ConnectPiece::LitSprite)
    .Op("MakeBlock", &ConnectPiece::MakeBlock)
    .Op("Light", &ConnectPiece::Light);

NH_REGISTER(ConnectPuzzle, "ConnectPuzzle")
    .Field("GridParent", &ConnectPuzzle::GridParent)
    .Field("Grid", &ConnectPuzzle::Grid)
    .Field("Player", &ConnectPuzzle::Player)
    .Field("StartPiece", &ConnectPuzzle::StartPiece)
    .Field("CurrentPiece", &ConnectPuzzle::CurrentPiece)
    .Field("Moving", &ConnectPuzzle::Moving)
    .Field("Stop", &ConnectPuzzle::Stop)
    .Op("Restart", &ConnectPuzzle::Restart)
    .Op("GetGrid", &ConnectPuzzle::GetGrid);

namespace {

// The look of a cell: a sprite in white, or nothing at all (clear). The image is switched off and on
// around the change so that it is drawn afresh.
void Show(nh::Image* image, const std::shared_ptr<nh::Sprite>& sprite) {
    if (!image) return;
    image->SetEnabled(false);
    image->sprite = sprite;
    image->color = sprite ? nh::Color::white() : nh::Color{0, 0, 0, 0};
    image->SetEnabled(true);
}

} // namespace

void ConnectPiece::Found() {
    // Filled on demand, since MakeBlock and Light may be called before Start; references already
    // set are kept.
    if (!TransformMine) TransformMine = &transform();
    if (!ImageMine) ImageMine = GetComponent<nh::Image>();
}

void ConnectPiece::Start() { Found(); }

void ConnectPiece::MakeBlock() {
    Found();
    Block = !Block;
    Show(ImageMine.Get(), Block ? BlockSprite : nullptr);
}

void ConnectPiece::Light(bool toggle) {
    // Leaves before the image or Lit is touched, so Restart's sweep over the grid does not wipe
    // the look of blocks and the goal.
    if (Block || Goal) return;
    Found();
    Show(ImageMine.Get(), toggle ? LitSprite : nullptr);
    Lit = toggle;
}

int ConnectNextCell(int index, int dirX, int dirY) {
    constexpr int columns = ConnectPuzzle::Columns;
    constexpr int cells = ConnectPuzzle::Columns * ConnectPuzzle::Rows;
    if (index < 0 || index >= cells) return -1;
    const int column = index % columns;
    // Row 0 is at the top, so up subtracts a row: from 20 to 4, while 5 has nothing above it and
    // gives -1.
    if (dirY > 0) return index < columns ? -1 : index - columns;
    // The column test stops a step from wrapping into the next row: 15 is in the last column, so
    // right gives -1, not 16.
    if (dirX > 0) return column == columns - 1 ? -1 : index + 1;
    if (dirY < 0) return index >= cells - columns ? -1 : index + columns;
    if (dirX < 0) return column == 0 ? -1 : index - 1;
    return index;
}

void ConnectPuzzle::Start() {
    if (!delay) delay = GetComponent<Delay>();
    // A cell's number is its place in the grid, whatever the scene says.
    for (size_t i = 0; i < Grid.size(); ++i)
        if (ConnectPiece* cell = Grid[i].Get()) cell->Id = static_cast<int>(i);
    Restart();
}

void ConnectPuzzle::Update() {
    // Escape is not the puzzle's: the scene it stands in decides what leaving means.
    if (Moving || Stop) return;
    const nh::InputSystem& input = nh::InputSystem::Of(world());
    if (input.GetKeyDown("W") || input.GetKeyDown("Up Arrow"))
        move(0, 1);
    else if (input.GetKeyDown("D") || input.GetKeyDown("Right Arrow"))
        move(1, 0);
    else if (input.GetKeyDown("S") || input.GetKeyDown("Down Arrow"))
        move(0, -1);
    else if (input.GetKeyDown("A") || input.GetKeyDown("Left Arrow"))
        move(-1, 0);
}

ConnectPiece* ConnectPuzzle::Cell(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= Grid.size()) return nullptr;
    return Grid[static_cast<size_t>(index)].Get();
}

void ConnectPuzzle::Restart() {
    // Killed first, or a slide under way could still carry the marker off the start cell.
    moveTween.Kill();
    for (const auto& cell : Grid)
        if (ConnectPiece* piece = cell.Get()) piece->Light(false);
    if (ConnectPiece* start = StartPiece.Get())
        if (nh::Transform* marker = Player.Get()) Prototypes::PlaceAt(*marker, start->transform());
    CurrentPiece = StartPiece;
    // Moving is left as it is; the delayed callback clears both flags together.
    Stop = true;
    const int restart = ++restarts_;
    Prototypes::DelayOf(delay.Get()).Seconds(1.0f, [self = nh::Ref<ConnectPuzzle>(this), restart] {
        ConnectPuzzle* puzzle = self.Get();
        if (!puzzle || puzzle->restarts_ != restart) return;
        puzzle->Moving = false;
        puzzle->Stop = false;
    });
}

void ConnectPuzzle::move(int dirX, int dirY) {
    if (Stop) return;
    ConnectPiece* current = CurrentPiece.Get();
    if (!current) return;
    Moving = true;
    // Lit before the next cell is judged, so the cell where a slide comes to rest is lit as well.
    current->Light(true);
    const int next = ConnectNextCell(current->Id, dirX, dirY);
    if (next < 0) {
        Restart();
        return;
    }
    // A block, or a hole in the authored grid, is not entered.
    ConnectPiece* cell = Cell(next);
    if (!cell || cell->Block) {
        Moving = false;
        return;
    }
    // Advanced before the tween ends; Arrived relies on it to judge the cell being entered.
    CurrentPiece = cell;
    nh::Transform* marker = Player.Get();
    if (!marker) {
        // Without a marker the slide still runs, as direct calls instead of tweens.
        Arrived(dirX, dirY);
        return;
    }
    moveTween = nh::TweenMove(*marker, cell->transform().position(), 0.01f, true)
                    .OnComplete([self = nh::Ref<ConnectPuzzle>(this), dirX, dirY] {
                        if (ConnectPuzzle* puzzle = self.Get()) puzzle->Arrived(dirX, dirY);
                    });
}

void ConnectPuzzle::Arrived(int dirX, int dirY) {
    const ConnectPiece* cell = CurrentPiece.Get();
    if (cell && cell->Goal) {
        // Held still: Moving stays set, so no key is taken again.
        nh::Log::Info("SOLVED");
        return;
    }
    move(dirX, dirY);
}

void ConnectPuzzle::GetGrid() {
    Grid.clear();
    nh::Transform* parent = GridParent.Get();
    if (!parent) return;
    std::function<void(nh::Transform&)> walk = [&](nh::Transform& node) {
        for (nh::Transform* child : node.children()) {
            // An inactive child is skipped with everything below it.
            if (!child->gameObject().activeInHierarchy()) continue;
            if (auto* cell = child->gameObject().GetComponent<ConnectPiece>()) {
                // The size before the append is the index the cell is about to get.
                cell->Id = static_cast<int>(Grid.size());
                Grid.emplace_back(cell);
            }
            walk(*child);
        }
    };
    walk(*parent);
}
