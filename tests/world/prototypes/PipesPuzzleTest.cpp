/*
 * Checks a pipe puzzle on a 4 by 4 grid: two plain functions decide where water leaves a tile and
 * which tile comes next, and the fixture tests follow the water through a stepped world. A test
 * sets the shapes on offer, calls Begin, uses Lay to choose the shapes that show, and lets time
 * pass. Water waits two seconds at tile 0, then takes four seconds a tile, and the step lengths
 * depend on these times. A wall, a closed side or a dead end sends it back to the start; tile 15
 * is the goal.
 */
#include "world/prototypes/PipesPuzzle.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

constexpr float Frame = 1.0f / 30.0f;
// The sides count clockwise from the top and serve as indexes into PipeSides, so LEFT is the side
// 3 named in the dead-end message.
constexpr int UP = PipeTile::UP, RIGHT = PipeTile::RIGHT, DOWN = PipeTile::DOWN, LEFT = PipeTile::LEFT;

// The entries tell whether a side is open, in the order up, right, down, left.
const PipeSides Straight{false, true, false, true};
const PipeSides Upright{true, false, true, false};
const PipeSides UpAndRight{true, true, false, false};
const PipeSides DownAndLeft{false, false, true, true};
const PipeSides All{true, true, true, true};

// The side by which water enters the next tile is the opposite of the one it left by: going right
// means entering by LEFT. An entrance of -1 marks the source, where the first opening in side
// order wins, so a straight tile flows right and one open all round flows up. A crossing goes
// straight through, and therefore has no exit without an entrance.
TEST(PipeExitTest, WaterLeavesByTheFirstOtherOpeningOrStraightThroughACrossing) {
    struct Case {
        const char* shape;
        PipeSides sides;
        bool cross;
        int entrance;
        bool leaves;
        Vector2 direction;
        int nextEntrance;
    } cases[] = {
        {"straight from the left", Straight, false, LEFT, true, {1, 0}, LEFT},
        {"straight from the right", Straight, false, RIGHT, true, {-1, 0}, RIGHT},
        {"corner up-right from above", UpAndRight, false, UP, true, {1, 0}, LEFT},
        {"corner up-right from the right", UpAndRight, false, RIGHT, true, {0, 1}, DOWN},
        {"corner down-left from the left", DownAndLeft, false, LEFT, true, {0, -1}, UP},
        {"upright from above", Upright, false, UP, true, {0, -1}, UP},
        {"the source tile, straight", Straight, false, -1, true, {1, 0}, LEFT},
        {"the source tile, open all round", All, false, -1, true, {0, 1}, DOWN},
        {"crossing from above", All, true, UP, true, {0, -1}, UP},
        {"crossing from the right", All, true, RIGHT, true, {-1, 0}, RIGHT},
        {"crossing from below", All, true, DOWN, true, {0, 1}, DOWN},
        {"crossing from the left", All, true, LEFT, true, {1, 0}, LEFT},
        {"crossing as the source", All, true, -1, false, {}, -1},
        {"a dead end", PipeSides{false, false, false, true}, false, LEFT, false, {}, -1},
        {"no sides listed", PipeSides{}, false, -1, false, {}, -1},
    };
    for (const Case& c : cases) {
        Vector2 direction;
        int next = -1;
        EXPECT_EQ(PipeExit(c.sides, c.cross, c.entrance, direction, next), c.leaves) << c.shape;
        // Without an exit the two outputs carry no meaning, so they are not compared.
        if (!c.leaves) continue;
        EXPECT_EQ(direction, c.direction) << c.shape;
        EXPECT_EQ(next, c.nextEntrance) << c.shape;
    }
}

// Plain index arithmetic would wrap at the side walls: 7 plus one is 8, the first tile of the next
// row, and must give -1 instead. A step up takes 4 off, from 5 to 1. A zero direction also gives
// -1, not the tile itself.
TEST(PipeNeighbourTest, StepsOnTheFourByFourGridAndItsWalls) {
    struct Case {
        int from;
        Vector2 direction;
        int expected;
    } cases[] = {
        {5, {0, 1}, 1},  {5, {1, 0}, 6},    {5, {0, -1}, 9},  {5, {-1, 0}, 4},   {2, {0, 1}, -1},
        {7, {1, 0}, -1}, {13, {0, -1}, -1}, {8, {-1, 0}, -1}, {11, {0, -1}, 15}, {0, {0, 0}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PipeNeighbour(c.from, c.direction), c.expected)
            << "from " << c.from << " by (" << c.direction.x << ", " << c.direction.y << ")";
}

// A 4 x 4 grid of tiles 64 units apart; each tile offers the shapes given, and the tests pick one.
class PipesPuzzleTest : public WorldFixture {
protected:
    PipesPuzzleTest() {
        GameObject& canvas = Make("Canvas");
        canvas.AddComponent<RectTransform>();
        canvas.AddComponent<Canvas>();
        grid = &Make("Grid", &canvas.transform());
        grid->AddComponent<RectTransform>().sizeDelta = {256, 256};
        GameObject& holder = Make("Puzzle");
        // The puzzle sleeps until Begin, so tests can still change the shapes on offer before it
        // starts.
        holder.SetActive(false);
        puzzle = &holder.AddComponent<PipesPuzzle>();
        for (int i = 0; i < 16; ++i) {
            GameObject& go = Make("Tile" + std::to_string(i), &grid->transform());
            // Columns run from -96 to 96 and rows from 96 down to -96, which puts tile 15 at the
            // bottom right.
            go.AddComponent<RectTransform>().anchoredPosition = {float(i % 4) * 64 - 96, 96 - float(i / 4) * 64};
            // The source and the goal are locked from the outset. Later checks rely on this: a
            // restart must not unlock them.
            go.AddComponent<Button>().interactable = i != 0 && i != 15;
            GameObject& picture = Make("Pipe", &go.transform());
            picture.AddComponent<RectTransform>();
            PipeTile& tile = go.AddComponent<PipeTile>();
            tile.DisplayImage = &picture.AddComponent<Image>();
            // The order matters: Lay falls back on the first shape, and tests replace the second
            // to offer another.
            tile.PiecesMine = {Shape("Straight", Straight), Shape("Upright", Upright, -90)};
            puzzle->PipeGrid.emplace_back(&tile);
        }
        GameObject& water = Make("Water", &grid->transform());
        water.AddComponent<RectTransform>();
        puzzle->Water = &water.transform();
        puzzle->SolvedTile = puzzle->PipeGrid[15];
    }
    static PipeTile::Piece Shape(std::string name, PipeSides sides, float turn = 0, bool cross = false) {
        PipeTile::Piece piece;
        piece.Name = std::move(name);
        piece.Sides = std::move(sides);
        piece.Rotation = {0, 0, turn};
        piece.Cross = cross;
        return piece;
    }
    PipeTile& Tile(int i) { return *puzzle->PipeGrid[size_t(i)]; }
    // Makes every tile show the shape named for it (tiles not named show their first), by clicks where a
    // tile takes them.
    void Lay(const std::map<int, std::string>& shapes) {
        // Makes no assumption about the shape now showing. Swap moves on by one and wraps, so as
        // many swaps as there are shapes reach each of them. A failed ASSERT leaves this function
        // but not the calling test.
        for (int i = 0; i < 16; ++i) {
            const auto named = shapes.find(i);
            const std::string want = named == shapes.end() ? Tile(i).PiecesMine[0].Name : named->second;
            for (size_t n = 0; n < Tile(i).PiecesMine.size() && Tile(i).CurrentPiece()->Name != want; ++n)
                Tile(i).Swap();
            ASSERT_EQ(Tile(i).CurrentPiece()->Name, want) << "tile " << i;
        }
    }
    void Begin() {
        puzzle->gameObject().SetActive(true);
        Step(Frame);
    }
    bool Switchable(int i) { return Tile(i).GetComponent<Button>()->interactable; }
    float WaterOff(int i) { return (puzzle->Water->position() - Tile(i).transform().position()).magnitude(); }

    GameObject* grid = nullptr;
    PipesPuzzle* puzzle = nullptr;
};

TEST_F(PipesPuzzleTest, WaterFollowsTheLaidPipesToTheGoalAndFreezesEveryTileItReaches) {
    // 0 -> 1 -> 2 -> 6 (crossing) -> 10 -> 11 -> 15.
    for (int i : {2, 11}) Tile(i).PiecesMine[1] = Shape("DownLeft", DownAndLeft, -180);
    Tile(6).PiecesMine[1] = Shape("Cross", All, 0, true);
    Tile(10).PiecesMine[1] = Shape("UpRight", UpAndRight);
    Begin();
    Lay({{0, "Straight"},
         {1, "Straight"},
         {2, "DownLeft"},
         {6, "Cross"},
         {10, "UpRight"},
         {11, "DownLeft"},
         {15, "Upright"}});
    EXPECT_LT(WaterOff(0), 0.51f) << "the water starts on tile 0";
    StepSeconds(1.9f, Frame);
    EXPECT_EQ(puzzle->CurrentSpace, 0);
    EXPECT_LT(WaterOff(0), 0.51f) << "and waits two seconds";
    // At 3.4 seconds the water is past its wait and into tile 1, but still short of tile 2.
    StepSeconds(1.5f, Frame);
    EXPECT_FALSE(Switchable(1)) << "the tile the water reaches can no longer be switched";
    EXPECT_TRUE(Switchable(2));
    // A press on the frozen tile must not change its shape, or the pipe could be altered under the
    // water.
    Tile(1).GetComponent<Button>()->Press();
    EXPECT_EQ(Tile(1).CurrentPiece()->Name, "Straight");
    // Six moves of four seconds end 26 seconds after the start; 3.4 + 24 = 27.4 goes past that.
    StepSeconds(6 * 4.0f, Frame);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Solved"));
    EXPECT_EQ(puzzle->CurrentSpace, 15);
    for (int i : {1, 2, 6, 10, 11}) EXPECT_FALSE(Switchable(i)) << "tile " << i;
    // Tiles beside the path stay switchable, so freezing must not spread to neighbours.
    for (int i : {3, 4, 5, 7}) EXPECT_TRUE(Switchable(i)) << "tile " << i;
    EXPECT_FALSE(log.Contains("Gonna hit wall"));
}

TEST_F(PipesPuzzleTest, WaterRunningIntoTheWallRestartsThePuzzleWithTheTilesSwitchableAgain) {
    Begin();
    Lay({{0, "Straight"}, {1, "Straight"}, {2, "Straight"}, {3, "Straight"}});
    // Two seconds of waiting and three moves bring the water to tile 3 at 14 seconds.
    StepSeconds(2.0f + 3 * 4.0f + 0.2f, Frame); // on tile 3, about to leave
    ASSERT_EQ(puzzle->CurrentSpace, 3);
    EXPECT_FALSE(Switchable(3));
    StepSeconds(1.0f, Frame);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Gonna hit wall"));
    EXPECT_EQ(puzzle->CurrentSpace, 0);
    EXPECT_LT(WaterOff(0), 0.51f);
    for (int i = 1; i < 15; ++i) EXPECT_TRUE(Switchable(i)) << "tile " << i;
    EXPECT_FALSE(Switchable(0));
    EXPECT_FALSE(Switchable(15)) << "the puzzle never makes the source or the goal switchable";
    EXPECT_FALSE(puzzle->willHitWall);
}

TEST_F(PipesPuzzleTest, WaterMeetingAClosedSideRestartsBeforeItEntersTheTile) {
    Begin();
    Lay({{0, "Straight"}, {1, "Upright"}});
    // Tile 1 is upright, so its left side is closed to water coming from tile 0. By 2.7 seconds
    // the water has left, met that side and been sent back.
    StepSeconds(2.0f + 0.7f, Frame);
    EXPECT_EQ(puzzle->CurrentSpace, 0);
    EXPECT_TRUE(Switchable(1));
    EXPECT_LT(WaterOff(0), 0.51f) << "back on the start";
    EXPECT_FALSE(puzzle->exiting);
    EXPECT_FALSE(log.Contains("Gonna hit wall")) << "a closed side is not a wall";
    // The checks 1.9 and 2.1 seconds after the first look bracket the end of the new wait.
    StepSeconds(1.9f, Frame);
    EXPECT_FALSE(puzzle->exiting);
    StepSeconds(0.2f, Frame);
    EXPECT_TRUE(puzzle->exiting) << "the flow starts again two seconds after the restart";
}

TEST_F(PipesPuzzleTest, WaterInADeadEndLogsAnErrorAndStartsAgainRatherThanRunningOnThroughTheWall) {
    Tile(1).PiecesMine[1] = Shape("DeadEnd", PipeSides{false, false, false, true});
    Begin();
    // Tile 2 is laid open to the left, so water wrongly running on through tile 1 would find a way
    // in and show up in CurrentSpace.
    Lay({{0, "Straight"}, {1, "DeadEnd"}, {2, "Straight"}});
    // Tile 1 is entered by its left side, which is also its sole opening, so PipeExit finds no way
    // out and the error names side 3.
    StepSeconds(2.0f + 4.0f + 0.2f, Frame);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "tile 1 entered through side 3 has no other opening"));
    EXPECT_EQ(puzzle->CurrentSpace, 0) << "back at the source";
    EXPECT_LT(WaterOff(0), 0.51f);
    EXPECT_TRUE(Switchable(1));
}

TEST_F(PipesPuzzleTest, ARestartDuringTheWaitStartsOneFlowTwoSecondsAfterIt) {
    Begin();
    Lay({{0, "Straight"}, {1, "Straight"}});
    StepSeconds(1.0f, Frame);
    puzzle->Restart();
    // The shapes are laid again so that the path stays open whatever the restart leaves showing.
    Lay({{0, "Straight"}, {1, "Straight"}});
    // This is 2.2 seconds after the first start but 1.2 after the restart, so a wait left over
    // from the first start would already have set the water going.
    StepSeconds(1.2f, Frame);
    EXPECT_FALSE(puzzle->exiting) << "the first start's wait no longer counts";
    StepSeconds(1.0f, Frame);
    EXPECT_TRUE(puzzle->exiting);
    // At 6.2 seconds after the restart a single flow has made one move. A second flow running
    // beside it could carry the water further.
    StepSeconds(4.0f, Frame);
    EXPECT_EQ(puzzle->CurrentSpace, 1) << "one flow, one tile on";
}

TEST_F(PipesPuzzleTest, AClickSwitchesToTheNextShapeAndATileOfOneShapeStaysPut) {
    Begin();
    PipeTile& tile = Tile(5);
    // The shape showing may be either of the two, so 1 - before names the other one.
    const int before = tile.indexCurrent;
    tile.GetComponent<Button>()->Press();
    EXPECT_EQ(tile.indexCurrent, 1 - before);
    EXPECT_EQ(tile.currentPieceSides, tile.PiecesMine[size_t(1 - before)].Sides);
    // Straight has a turn of 0 and Upright one of -90, so the angle is zero exactly when the first
    // shape shows.
    EXPECT_EQ(tile.DisplayImage->transform().localEulerAngles().z == 0, 1 - before == 0) << "the picture turns";
    // The index may still be 1 here, past the end of the shortened list, and SwapRandom has to
    // bring it back to 0. With one shape left it must also settle for the same shape, since a
    // search for a different one would have no end.
    tile.PiecesMine.resize(1);
    for (int i = 0; i < 5; ++i) {
        tile.SwapRandom();
        EXPECT_EQ(tile.indexCurrent, 0);
    }
    tile.Swap();
    EXPECT_EQ(tile.indexCurrent, 0);
}

// A clockwise turn hands each opening on to the next side, the last passing to the first: up and
// right become right and down. The angle falls by 90 each time, and -360 is stored as 0. The
// listed shape and currentPieceSides hold the openings separately, so both are checked after each
// turn.
TEST_F(PipesPuzzleTest, RotatingClockwiseTurnsThePictureAndTheOpeningsAQuarterAtATime) {
    PipeTile& tile = Tile(5);
    tile.PiecesMine = {Shape("Corner", UpAndRight)};
    tile.indexCurrent = 0;
    const PipeSides turns[] = {
        {false, true, true, false}, {false, false, true, true}, {true, false, false, true}, UpAndRight};
    const float angles[] = {-90, -180, -270, 0};
    for (int i = 0; i < 4; ++i) {
        tile.RotateClockwise();
        EXPECT_EQ(tile.PiecesMine[0].Sides, turns[i]) << "turn " << i + 1;
        EXPECT_EQ(tile.currentPieceSides, turns[i]);
        EXPECT_EQ(tile.PiecesMine[0].Rotation.z, angles[i]) << "a whole turn comes back to 0";
    }
}

TEST_F(PipesPuzzleTest, CopyPiecesFillsOnlyUnnamedShapesFromTheirTemplates) {
    PipesPiece& shape = Make("Shape").AddComponent<PipesPiece>();
    shape.Name = "Cross";
    shape.Sides = All;
    shape.Cross = true;
    PipeTile& tile = Tile(5);
    tile.PiecesMine = {Shape("", {}, -90), Shape("Straight", Straight)};
    // Both shapes get the template, so the second is kept because it has a name and not for want
    // of something to copy.
    for (PipeTile::Piece& piece : tile.PiecesMine) piece.PieceTemplate = &shape;
    tile.CopyPieces();
    EXPECT_EQ(tile.PiecesMine[0].Name, "Cross");
    EXPECT_EQ(tile.PiecesMine[0].Sides, All);
    EXPECT_TRUE(tile.PiecesMine[0].Cross);
    // The rotation of -90 is replaced along with the rest, so the copied shape starts unturned.
    EXPECT_EQ(tile.PiecesMine[0].Rotation.z, 0);
    EXPECT_EQ(tile.PiecesMine[1].Name, "Straight") << "a named shape is kept";
    EXPECT_EQ(tile.PiecesMine[1].Sides, Straight);
}

TEST_F(PipesPuzzleTest, DropMarkerLeavesACopyOfTheWaterWhereItIsAtFullSize) {
    Begin();
    // The water is given a scale and a place unlike the defaults, so the test can tell what the
    // copy takes over: the position, but not the scale.
    puzzle->Water->SetLocalScale({2, 2, 2});
    puzzle->Water->SetPosition({30, 40, 0});
    const size_t before = grid->transform().children().size();
    puzzle->dropMarker();
    ASSERT_EQ(grid->transform().children().size(), before + 1) << "under the water's own parent";
    // The newest child comes last, so the copy is found at the back of the list.
    const Transform* copy = grid->transform().children().back();
    EXPECT_NE(copy, puzzle->Water.Get());
    EXPECT_EQ(copy->position(), (Vector3{30, 40, 0}));
    EXPECT_EQ(copy->localScale(), (Vector3{1, 1, 1}));
}

} // namespace
} // namespace nh::test
