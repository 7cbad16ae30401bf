/*
 * Runs a sliding-tile puzzle in which the cells stay put and the pieces move between them. A
 * button click goes from SlideGrid::Clicked through the static GridClickEvent to GridClick of the
 * enabled puzzles, which slides the piece if its cell borders the blank and then checks for a
 * solution. Start numbers the cells before anything else, because a click carries the cell's Id
 * and the puzzle uses it as an index into Grid. BlankSpace, the empty Piece of that cell and its
 * disabled button describe one gap, and SlideIntoBlank changes them together.
 */
#include "world/screens/SlidePuzzle.h"

#include "core/hub/Message.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Random.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

NH_REGISTER(SlideGrid, "SlideGrid")
    .Field("Id", &SlideGrid::Id)
    .Field("Piece", &SlideGrid::Piece)
    .Op("Clicked", &SlideGrid::Clicked);

NH_REGISTER(SlidePiece, "SlidePiece").Field("Id", &SlidePiece::Id);

NH_REGISTER(SlidePuzzle, "SlidePuzzle")
    .Field("Factor", &SlidePuzzle::Factor)
    .Field("Grid", &SlidePuzzle::Grid)
    .Field("Pieces", &SlidePuzzle::Pieces)
    .Field("BlankSpace", &SlidePuzzle::BlankSpace)
    .Field("movePieceAudio", &SlidePuzzle::movePieceAudio)
    .Field("SolvedEvent", &SlidePuzzle::SolvedEvent)
    .Op("Scramble", &SlidePuzzle::Scramble)
    .Op("GridClick", &SlidePuzzle::GridClick)
    .Op("CheckSolution", &SlidePuzzle::CheckSolution);

void SlideGrid::Awake() {
    TransformMine = &transform();
    ButtonMine = GetComponent<nh::Button>();
    if (nh::Button* button = ButtonMine.Get()) {
        // The listener captures a reference and not the raw pointer, so it can test whether the
        // cell still exists when the click arrives.
        nh::Ref<SlideGrid> self(this);
        clickListener_ = button->onClick.AddListener([self] {
            if (SlideGrid* cell = self.Get()) cell->Clicked();
        });
    }
}

void SlideGrid::OnDestroy() {
    if (nh::Button* button = ButtonMine.Get()) button->onClick.RemoveListener(clickListener_);
}

void SlideGrid::Clicked() { GridClickEvent.Raise(Id); }

void SlidePiece::Awake() { TransformMine = &transform(); }

void SlideNeighbours(int blank, int factor, std::vector<int>& out) {
    out.clear();
    // Also keeps the division below from dividing by zero; callers then see an empty list.
    if (factor <= 0) return;
    // Cells are numbered row by row, index = row x factor + column. With factor 4, blank 5 is row
    // 1, column 1 and gives 1, 6, 9, 4, while the corner 15 gives 11 and 14. The column tests stop
    // a move from wrapping into a neighbouring row.
    const int row = blank / factor, column = blank % factor;
    if (row > 0) out.push_back((row - 1) * factor + column);
    if (column + 1 < factor) out.push_back(row * factor + column + 1);
    if (row + 1 < factor) out.push_back((row + 1) * factor + column);
    if (column > 0) out.push_back(row * factor + column - 1);
}

namespace {

// Puts a piece where a cell is: by layout when both sit under one parent (the usual grid), else in the world.
void MovePieceTo(SlidePiece& piece, const SlideGrid& cell) {
    auto* pieceRect = piece.GetComponent<nh::RectTransform>();
    const auto* cellRect = cell.GetComponent<nh::RectTransform>();
    // Anchors and anchored position are measured against the parent's rectangle, so the copied
    // values mean the same place only under a shared parent.
    if (pieceRect && cellRect && piece.transform().parent() == cell.transform().parent()) {
        pieceRect->anchorMin = cellRect->anchorMin;
        pieceRect->anchorMax = cellRect->anchorMax;
        pieceRect->anchoredPosition = cellRect->anchoredPosition;
        return;
    }
    piece.transform().SetPosition(cell.transform().position());
}

// The scramble draws from a stream of its own: a puzzle in the house must not shift what the rest of the
// house draws from the run's seed.
nh::RandomGenerator& ScrambleRandom() {
    // Built at the first call and then shared by the puzzles that scramble.
    static nh::RandomStream stream(0x534C4944u);
    return stream.generator();
}

} // namespace

void SlidePuzzle::OnEnable() { SlideGrid::GridClickEvent.Add(this, &SlidePuzzle::GridClick); }

void SlidePuzzle::OnDisable() { SlideGrid::GridClickEvent.Remove(this, &SlidePuzzle::GridClick); }

void SlidePuzzle::Start() {
    for (size_t i = 0; i < Grid.size(); ++i)
        if (SlideGrid* cell = Grid[i].Get()) cell->Id = static_cast<int>(i);
    // Serves CheckSolution as the number of pieces that must be home: 15 for a factor of 4.
    lastPiece = Factor * Factor - 1;
    Scramble();
}

SlideGrid* SlidePuzzle::Cell(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= Grid.size()) return nullptr;
    return Grid[static_cast<size_t>(index)].Get();
}

void SlidePuzzle::getTilesSurroundingBlankSpace() { SlideNeighbours(BlankSpace, Factor, SurroundingTiles); }

void SlidePuzzle::SlideIntoBlank(int from) {
    SlideGrid* blank = Cell(BlankSpace);
    SlideGrid* source = Cell(from);
    // With either cell missing nothing changes, so the blank stays where it was.
    if (!blank || !source) return;
    // The piece is handed over before the source cell is emptied, and BlankSpace changes last.
    // Sliding from 14 into 15 puts the piece in 15 and leaves 14 blank, with its button off.
    blank->Piece = source->Piece;
    if (SlidePiece* piece = blank->Piece.Get()) MovePieceTo(*piece, *blank);
    if (nh::Button* button = blank->ButtonMine.Get()) button->SetInteractable(true);
    if (nh::Button* button = source->ButtonMine.Get()) button->SetInteractable(false);
    source->Piece = nullptr;
    BlankSpace = from;
}

void SlidePuzzle::Scramble() {
    for (size_t i = 0; i < Grid.size(); ++i) {
        SlideGrid* cell = Grid[i].Get();
        if (!cell) continue;
        // A cell beyond the end of Pieces gets an empty reference, which also clears what an
        // earlier round left there.
        cell->Piece = i < Pieces.size() ? Pieces[i] : nh::Ref<SlidePiece>();
        if (SlidePiece* piece = cell->Piece.Get()) MovePieceTo(*piece, *cell);
    }
    BlankSpace = Factor * Factor - 1;
    if (SlideGrid* blank = Cell(BlankSpace)) {
        if (SlidePiece* hidden = blank->Piece.Get()) hidden->gameObject().SetActive(false);
        blank->Piece = nullptr;
        if (nh::Button* button = blank->ButtonMine.Get()) button->SetInteractable(false);
    }
    // Legal slides from the solved order keep the puzzle solvable, whereas half of all random
    // arrangements of the tiles could never be solved. Slides may undo one another, so 100 moves
    // do not mean 100 steps to the solution.
    for (int move = 0; move < 100; ++move) {
        getTilesSurroundingBlankSpace();
        if (SurroundingTiles.empty()) break;
        SlideIntoBlank(SurroundingTiles[static_cast<size_t>(
            ScrambleRandom().Range(0, static_cast<int>(SurroundingTiles.size())))]);
    }
}

void SlidePuzzle::GridClick(int idClicked) {
    // Worked out anew at each click because the last slide moved the blank. The blank itself is
    // not among its neighbours, so a click on it slides nothing.
    getTilesSurroundingBlankSpace();
    if (std::find(SurroundingTiles.begin(), SurroundingTiles.end(), idClicked) != SurroundingTiles.end()) {
        SlideIntoBlank(idClicked);
        if (nh::AudioSource* audio = movePieceAudio.Get()) audio->Play();
        // BlankSpace is by now the cell the piece came from, so the event carries the object that
        // was just clicked.
        if (SlideGrid* blank = Cell(BlankSpace)) Message::Input::UiOnSelectDefault.Raise(&blank->gameObject());
    }
    CheckSolution();
}

void SlidePuzzle::CheckSolution() {
    // The blank cell is skipped. With factor 4 and visible pieces whose Ids are 0 to 14, a count
    // of 15 also means that the blank is back in cell 15.
    int home = 0;
    for (size_t i = 0; i < Grid.size(); ++i) {
        if (static_cast<int>(i) == BlankSpace) continue;
        const SlideGrid* cell = Grid[i].Get();
        const SlidePiece* piece = cell ? cell->Piece.Get() : nullptr;
        if (piece && piece->Id == static_cast<int>(i)) ++home;
    }
    if (home == lastPiece) SolvedEvent.Invoke();
}
