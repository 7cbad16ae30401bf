/*
 * Checks a sliding puzzle on a 16 by 16 grid, first through the plain function that steps from
 * cell to cell, then through injected key presses in a stepped world. The fixture builds the grid
 * with the puzzle inactive; a test marks blocks or a goal, calls Begin, presses keys and reads the
 * current piece, the marker's position and the lit cells. Moving and Stop show whether the puzzle
 * takes keys, so they are read after the different endings of a slide: a block, the grid's edge
 * and the goal.
 */
#include "world/prototypes/ConnectPuzzle.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

constexpr float Frame = 1.0f / 30.0f;

// Cells are numbered row by row from the top, so At(15, 0) is 240, the bottom left corner.
int At(int row, int column) { return row * 16 + column; }

// Up is +y while rows count downwards, so a step up takes 16 off the index: 85 becomes 69. The
// edge cases guard against wrapping: 63 plus one is 64, the first cell of the next row, and must
// give -1 instead. Indexes outside 0 to 255 also give -1, and a zero step gives the cell itself.
TEST(ConnectNextCellTest, StepsMoveOneCellAndTheGridsEdgesAreOffTheGrid) {
    struct Case {
        int index, dirX, dirY, expected;
    } cases[] = {
        {At(5, 5), 0, 1, At(4, 5)},
        {At(5, 5), 1, 0, At(5, 6)},
        {At(5, 5), 0, -1, At(6, 5)},
        {At(5, 5), -1, 0, At(5, 4)},
        {At(0, 7), 0, 1, -1},
        {At(3, 15), 1, 0, -1},
        {At(15, 2), 0, -1, -1},
        {At(240 / 16, 0), 0, -1, -1},
        {At(9, 0), -1, 0, -1},
        {At(9, 15), -1, 0, At(9, 14)},
        {At(9, 0), 1, 0, At(9, 1)},
        {At(5, 5), 0, 0, At(5, 5)},
        {256, 1, 0, -1},
        {-1, 1, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConnectNextCell(c.index, c.dirX, c.dirY), c.expected)
            << "from " << c.index << " by (" << c.dirX << ", " << c.dirY << ")";
}

// A 16 x 16 grid of cells 10 units apart on a canvas, the marker on the start cell at the bottom left.
class ConnectPuzzleTest : public WorldFixture {
protected:
    ConnectPuzzleTest() {
        GameObject& canvas = Make("Canvas");
        canvas.AddComponent<RectTransform>();
        canvas.AddComponent<Canvas>();
        GameObject& grid = Make("Grid", &canvas.transform());
        grid.AddComponent<RectTransform>().sizeDelta = {160, 160};
        GameObject& holder = Make("Puzzle");
        // Stays inactive until Begin, so the grid, the marker and the start piece are set before
        // the puzzle starts.
        holder.SetActive(false);
        puzzle = &holder.AddComponent<ConnectPuzzle>();
        puzzle->GridParent = &grid.transform();
        for (int i = 0; i < 256; ++i) {
            GameObject& go = Make("Cell" + std::to_string(i), &grid.transform());
            // Columns run from -75 to 75 and rows from 75 down to -75, which puts cell 240 at
            // (-75, -75).
            go.AddComponent<RectTransform>().anchoredPosition = {float(i % 16) * 10 - 75, 75 - float(i / 16) * 10};
            go.AddComponent<Image>().color = {0, 0, 0, 0};
            ConnectPiece& cell = go.AddComponent<ConnectPiece>();
            cell.BlockSprite = block;
            cell.LitSprite = lit;
            // Filled in index order, so that Grid[At(row, column)] is the cell drawn at that
            // place.
            puzzle->Grid.emplace_back(&cell);
        }
        GameObject& marker = Make("Marker", &grid.transform());
        marker.AddComponent<RectTransform>();
        puzzle->Player = &marker.transform();
        puzzle->StartPiece = puzzle->Grid[size_t(At(15, 0))];
    }
    ConnectPiece& Cell(int index) { return *puzzle->Grid[size_t(index)]; }
    void Begin() {
        puzzle->gameObject().SetActive(true);
        StepSeconds(1.1f, Frame); // input is taken a second after the start
    }
    // Holds the key for one frame, then lets go. The longest slide is 15 cells, so the 20 further
    // frames let it finish before the test looks.
    void Press(const char* key) {
        keys().KeyDown(key);
        Step(Frame);
        keys().KeyUp(key);
        StepFrames(20, Frame); // a cell a frame: long enough for any slide
    }
    InjectedInputBackend& keys() { return *InputSystem::Of(world()).injected(); }
    // How far the marker stands from the cell.
    float Off(int index) { return (puzzle->Player->position() - Cell(index).transform().position()).magnitude(); }
    std::set<int> LitCells() {
        std::set<int> litCells;
        for (int i = 0; i < 256; ++i)
            if (Cell(i).Lit) litCells.insert(i);
        return litCells;
    }

    // Two separate sprites, so comparing pointers tells which look a cell has. Both are
    // initialized before the constructor body runs, which hands them to the cells.
    std::shared_ptr<Sprite> block = std::make_shared<Sprite>();
    std::shared_ptr<Sprite> lit = std::make_shared<Sprite>();
    ConnectPuzzle* puzzle = nullptr;
};

TEST_F(ConnectPuzzleTest, ASlideRunsOnUntilABlockAndLightsTheCellsItLeaves) {
    Cell(At(15, 6)).Block = true;
    Begin();
    Press("Right Arrow");
    EXPECT_EQ(puzzle->CurrentPiece.Get(), &Cell(At(15, 5)));
    // Rounding a coordinate to a whole unit moves it by at most 0.5, hence the limit of 0.51.
    EXPECT_LT(Off(At(15, 5)), 0.51f) << "the marker stands on the last free cell (snapped to whole units)";
    EXPECT_EQ(LitCells(), (std::set<int>{At(15, 0), At(15, 1), At(15, 2), At(15, 3), At(15, 4), At(15, 5)}))
        << "the start, every cell passed and the cell before the block are lit";
    EXPECT_FALSE(puzzle->Moving);
    Image* litImage = Cell(At(15, 0)).GetComponent<Image>();
    EXPECT_EQ(litImage->sprite, lit);
    EXPECT_EQ(litImage->color, Color::white());
    EXPECT_FALSE(Cell(At(15, 6)).Lit) << "a block never lights";

    Cell(At(3, 5)).Block = true;
    Press("W"); // W goes up as the arrow does
    EXPECT_EQ(puzzle->CurrentPiece.Get(), &Cell(At(4, 5)));
    // Rows 14 to 4 of column 5 add 11 cells; the corner at (15, 5) was already among the first
    // six.
    EXPECT_EQ(LitCells().size(), 6u + 11u);
}

TEST_F(ConnectPuzzleTest, ASlideIntoABlockEndsAtOnceWithTheCurrentCellLit) {
    Cell(At(14, 0)).Block = true;
    Begin();
    Press("Up Arrow");
    EXPECT_EQ(puzzle->CurrentPiece.Get(), &Cell(At(15, 0)));
    EXPECT_FALSE(puzzle->Moving) << "the next key is taken";
    EXPECT_EQ(LitCells(), (std::set<int>{At(15, 0)}));
    // The second key proves that a slide of no length does not leave the puzzle stuck in Moving.
    Cell(At(15, 9)).Block = true;
    Press("Right Arrow");
    EXPECT_EQ(puzzle->CurrentPiece.Get(), &Cell(At(15, 8))) << "the slide ran along the bottom row";
}

TEST_F(ConnectPuzzleTest, ASlideOffTheGridRestartsWithTheLightsOutAndTakesKeysASecondLater) {
    Cell(At(15, 6)).Block = true;
    Begin();
    Press("D");
    ASSERT_EQ(puzzle->CurrentPiece.Get(), &Cell(At(15, 5)));
    // The key is driven by hand because the 20 extra frames in Press would use up most of the
    // second during which keys are refused.
    keys().KeyDown("S"); // down from the bottom row: off the grid
    Step(Frame);
    keys().KeyUp("S");
    Step(Frame);
    EXPECT_EQ(puzzle->CurrentPiece.Get(), &Cell(At(15, 0))) << "back on the start";
    Step(Frame);
    EXPECT_LT(Off(At(15, 0)), 0.51f);
    EXPECT_TRUE(LitCells().empty());
    EXPECT_TRUE(puzzle->Stop);

    // Press takes 21 frames, which with the few before it still fit inside the second. Nothing
    // blocks the way up, so an accepted key would have moved the marker.
    Press("Up Arrow");
    EXPECT_EQ(puzzle->CurrentPiece.Get(), &Cell(At(15, 0))) << "keys before the second is up do nothing";
    StepSeconds(1.0f, Frame);
    EXPECT_FALSE(puzzle->Stop);
    EXPECT_FALSE(puzzle->Moving);
    // Stopping at column 5 again shows that the restart put out the lights but kept the block.
    Press("Right Arrow");
    EXPECT_EQ(puzzle->CurrentPiece.Get(), &Cell(At(15, 5)));
}

TEST_F(ConnectPuzzleTest, ReachingTheGoalLogsSolvedNeverLightsItAndHoldsThePuzzleStill) {
    Cell(At(15, 3)).Goal = true;
    Begin();
    Press("Right Arrow");
    EXPECT_EQ(puzzle->CurrentPiece.Get(), &Cell(At(15, 3))) << "the goal stops the slide";
    EXPECT_TRUE(log.Contains(LogLevel::Info, "SOLVED"));
    EXPECT_FALSE(Cell(At(15, 3)).Lit);
    // Unlike a stop at a block, reaching the goal leaves Moving set, and the key that follows is
    // ignored.
    EXPECT_TRUE(puzzle->Moving);
    Press("Up Arrow");
    EXPECT_EQ(puzzle->CurrentPiece.Get(), &Cell(At(15, 3))) << "no key is taken once solved";
}

TEST_F(ConnectPuzzleTest, EscapeLeavesTheApplicationRunning) {
    Begin();
    // The key stays down for all three frames, so the press and the hold are both covered.
    keys().KeyDown("Escape");
    StepFrames(3, Frame);
    EXPECT_FALSE(Application::quitRequested());
}

TEST_F(ConnectPuzzleTest, MakeBlockTogglesTheCellsLookAndGetGridNumbersTheCellsInOrder) {
    // The puzzle is not started in this test; MakeBlock and GetGrid are called directly and must
    // work without it running.
    ConnectPiece& cell = Cell(At(2, 2));
    cell.MakeBlock();
    EXPECT_TRUE(cell.Block);
    EXPECT_EQ(cell.GetComponent<Image>()->sprite, block);
    EXPECT_EQ(cell.GetComponent<Image>()->color, Color::white());
    cell.MakeBlock();
    EXPECT_FALSE(cell.Block);
    EXPECT_EQ(cell.GetComponent<Image>()->sprite, nullptr);
    EXPECT_EQ(cell.GetComponent<Image>()->color, (Color{0, 0, 0, 0}));

    Cell(3).gameObject().SetActive(false);
    // The old list is replaced and not added to: 256 cells less the inactive one. Ids follow the
    // new places, so Cell4 moves up to place 3 and gets Id 3.
    puzzle->GetGrid();
    ASSERT_EQ(puzzle->Grid.size(), 255u) << "inactive cells and the marker are left out";
    EXPECT_EQ(puzzle->Grid[3]->gameObject().name(), "Cell4");
    EXPECT_EQ(puzzle->Grid[3]->Id, 3);
}

} // namespace
} // namespace nh::test
