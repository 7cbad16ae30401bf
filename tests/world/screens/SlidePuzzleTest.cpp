/*
 * Tests a sliding puzzle on a 4 x 4 grid, and the function that lists the cells next to the blank.
 * MakePuzzle builds a scrambled board, and Solve puts it into a known arrangement so that the
 * following clicks can be worked out by hand. Clicks reach the puzzle through a cell's button, the
 * shared grid event or a direct call to GridClick, and the tests then follow the blank, the
 * sounds, the solved count and the announced selection.
 */
#include "world/screens/SlidePuzzle.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/hub/Message.h"
#include "engine/base/Random.h"
#include "tests/world/screens/ScreenPuzzleFixture.h"

namespace nh::test {
namespace {

// A 4 x 4 grid of cell buttons with their pieces, as the house's screen lays it out.
class SlidePuzzleTest : public ScreenPuzzleFixture {
protected:
    SlidePuzzleTest() { Message::Input::UiOnSelectDefault.Add(this, &SlidePuzzleTest::OnSelectDefault); }
    ~SlidePuzzleTest() override { Message::Input::UiOnSelectDefault.Remove(this, &SlidePuzzleTest::OnSelectDefault); }
    void OnSelectDefault(GameObject* go) { announced.push_back(go); }

    SlidePuzzle& MakePuzzle() {
        GameObject& holder = Make("Puzzle");
        // Inactive until the grid, the pieces and the sound are in place, because the puzzle sets
        // up and scrambles its board when it starts.
        holder.SetActive(false);
        SlidePuzzle& p = holder.AddComponent<SlidePuzzle>();
        for (int i = 0; i < 16; ++i) {
            Button& cell = MakeButton("Cell" + std::to_string(i));
            cell.GetComponent<RectTransform>()->anchoredPosition = {float(i % 4) * 100, float(-(i / 4)) * 100};
            p.Grid.push_back(&cell.gameObject().AddComponent<SlideGrid>());
            GameObject& piece = Make("Piece" + std::to_string(i), &canvas->transform());
            piece.AddComponent<RectTransform>();
            SlidePiece& sp = piece.AddComponent<SlidePiece>();
            sp.Id = i;
            p.Pieces.push_back(&sp);
        }
        p.movePieceAudio = &MakeSound("Slide");
        p.SolvedEvent.AddListener([this] { ++solved; });
        holder.SetActive(true);
        Step();
        return p;
    }
    // Back to the solved arrangement with the last cell blank, as if the scramble had made no move.
    static void Solve(SlidePuzzle& p) {
        // Changes the cells' contents and buttons only; the pieces keep the screen positions the
        // scramble gave them. Piece 15 is left out, since its cell is the blank.
        for (int i = 0; i < 16; ++i) {
            SlideGrid& cell = *p.Grid[size_t(i)];
            cell.Piece = i < 15 ? p.Pieces[size_t(i)] : Ref<SlidePiece>();
            cell.ButtonMine->SetInteractable(i < 15);
        }
        p.BlankSpace = 15;
    }
    static void Click(SlidePuzzle& p, int cell) { p.Grid[size_t(cell)]->ButtonMine->Press(); }

    std::vector<GameObject*> announced;
    int solved = 0;
};

TEST(SlideNeighboursTest, NeighboursOfTheBlankComeAboveRightBelowLeft) {
    struct Case {
        int blank, factor;
        std::vector<int> expected;
    } cases[] = {
        {0, 4, {1, 4}},   {5, 4, {1, 6, 9, 4}}, {15, 4, {11, 14}}, {3, 4, {7, 2}},
        {12, 4, {8, 13}}, {4, 3, {1, 5, 7, 3}}, {0, 1, {}},        {7, 4, {3, 11, 6}},
    };
    // One vector serves every case, so the function has to empty it before adding; leftovers would
    // break the comparison. Cell 7 on a width of 4 ends its row, so 8 is not its neighbour, and a
    // 1 x 1 grid has none.
    std::vector<int> found;
    for (const Case& c : cases) {
        SlideNeighbours(c.blank, c.factor, found);
        EXPECT_EQ(found, c.expected) << "blank " << c.blank << " on " << c.factor;
    }
}

TEST_F(SlidePuzzleTest, ScrambleLeavesEveryPieceInACellAndOnlyTheBlankButtonOff) {
    // Seeded before the puzzle is made, as the scramble draws its random moves during MakePuzzle.
    Random::InitState(7);
    SlidePuzzle& p = MakePuzzle();
    EXPECT_EQ(p.lastPiece, 15);
    EXPECT_FALSE(p.Pieces[15]->gameObject().activeSelf()) << "the last cell's piece is hidden for good";
    std::vector<int> seen;
    int off = 0;
    for (int i = 0; i < 16; ++i) {
        SlideGrid& cell = *p.Grid[size_t(i)];
        EXPECT_EQ(cell.Id, i);
        if (!cell.ButtonMine->interactable) {
            ++off;
            EXPECT_EQ(i, p.BlankSpace);
        }
        if (i == p.BlankSpace) {
            EXPECT_FALSE(cell.Piece) << "the blank holds no piece";
            continue;
        }
        ASSERT_TRUE(cell.Piece);
        seen.push_back(cell.Piece->Id);
        EXPECT_EQ(cell.Piece->GetComponent<RectTransform>()->anchoredPosition,
                  cell.GetComponent<RectTransform>()->anchoredPosition)
            << "a piece sits on its cell";
    }
    EXPECT_EQ(off, 1);
    // Sorted, the 15 ids have to be 0 to 14, so no piece is lost or held twice.
    std::sort(seen.begin(), seen.end());
    for (int i = 0; i < 15; ++i) EXPECT_EQ(seen[size_t(i)], i);
    EXPECT_EQ(Plays(*p.movePieceAudio), 0) << "the scramble is silent";
}

TEST_F(SlidePuzzleTest, OnlyAPieceNextToTheBlankSlidesAndSoundsAndNavigationFollowsTheBlank) {
    SlidePuzzle& p = MakePuzzle();
    Solve(p);
    struct Case {
        int click;
        bool slides;
    } cases[] = {{0, false}, {15, false}, {10, false}, {14, true}, {15, true}, {3, false}};
    for (const Case& c : cases) {
        const int blankBefore = p.BlankSpace;
        const int plays = Plays(*p.movePieceAudio);
        announced.clear();
        // Called directly, so even the blank's disabled button can be tried. With the blank at 15,
        // cell 10 touches it only at a corner; 14 slides and becomes the blank, and then 15 slides
        // back.
        p.GridClick(c.click);
        EXPECT_EQ(p.BlankSpace, c.slides ? c.click : blankBefore) << "click " << c.click;
        EXPECT_EQ(Plays(*p.movePieceAudio) - plays, c.slides ? 1 : 0) << "click " << c.click;
        ASSERT_EQ(announced.size(), c.slides ? 1u : 0u) << "click " << c.click;
        if (c.slides) EXPECT_EQ(announced[0], &p.Grid[size_t(c.click)]->gameObject());
    }
}

TEST_F(SlidePuzzleTest, SolvedIsRaisedWhenEveryPieceIsBackHomeAndAgainAtLaterClicks) {
    SlidePuzzle& p = MakePuzzle();
    Solve(p);
    // Drops whatever was counted while the board was set up.
    solved = 0;
    Click(p, 14); // out of the solved arrangement
    EXPECT_EQ(solved, 0);
    Click(p, 13);
    EXPECT_EQ(solved, 0);
    Click(p, 14); // 13's piece back
    Click(p, 15); // and 14's: solved
    EXPECT_EQ(solved, 1);
    Click(p, 0); // moves nothing; the grid is still solved
    EXPECT_EQ(solved, 2);
}

TEST_F(SlidePuzzleTest, AClickIsHeardOnlyByAnEnabledPuzzle) {
    SlidePuzzle& p = MakePuzzle();
    Solve(p);
    p.SetEnabled(false);
    SlideGrid::GridClickEvent.Raise(14);
    EXPECT_EQ(p.BlankSpace, 15);
    p.SetEnabled(true);
    // The blank is still at 15 after switching off and on, so 14 can slide into it.
    SlideGrid::GridClickEvent.Raise(14);
    EXPECT_EQ(p.BlankSpace, 14);
}

} // namespace
} // namespace nh::test
