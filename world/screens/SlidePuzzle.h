#pragma once

#include <vector>

#include "core/hub/Event.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/reflect/SceneEvent.h"

namespace nh {
class AudioSource;
class Button;
class Transform;
} // namespace nh

class SlidePiece;

// One cell of the sliding-tile grid, on a user-interface button. A click announces the cell's index to
// whichever puzzle listens; with none listening nothing happens.
class SlideGrid : public nh::Component {
public:
    static inline Event<int> GridClickEvent;

    int Id = 0;
    nh::Ref<SlidePiece> Piece;
    nh::Ref<nh::Transform> TransformMine;
    nh::Ref<nh::Button> ButtonMine;

    void Clicked();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    int clickListener_ = 0;
};

// A picture tile; `Id` is the index of the cell it belongs in.
class SlidePiece : public nh::Component {
public:
    int Id = 0;
    nh::Ref<nh::Transform> TransformMine;

protected:
    void Awake() override;
};

// The cells next to `blank` on a `factor` x `factor` grid, in the order above, right, below, left.
void SlideNeighbours(int blank, int factor, std::vector<int>& out);

// The classic sliding-tile puzzle: a piece next to the blank slides into it when clicked; with every
// piece home `SolvedEvent` is raised, again at every later click while the grid stays solved.
class SlidePuzzle : public nh::Component {
public:
    int Factor = 4;
    std::vector<nh::Ref<SlideGrid>> Grid;
    std::vector<nh::Ref<SlidePiece>> Pieces;
    int BlankSpace = 0;
    std::vector<int> SurroundingTiles;
    int lastPiece = 0;
    nh::Ref<nh::AudioSource> movePieceAudio;
    nh::SceneEvent SolvedEvent;

    // Every piece home, the last cell blank and its piece hidden, then 100 random legal slides.
    void Scramble();
    void GridClick(int idClicked);
    void CheckSolution();
    void getTilesSurroundingBlankSpace();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    // Moves the piece of cell `from` into the blank cell; `from` becomes the blank.
    void SlideIntoBlank(int from);
    SlideGrid* Cell(int index) const;
};
