/*
 * Builds mazes from a small two-room layout and checks the objects that result, then tests fog
 * tiles on their own. Build creates the rooms, cameras, points and triggers; SetReferences, called
 * afterwards as on each load of the maze, collects the keys and exits, tints the walls and wakes
 * the scare triggers. Fog tiles find the avatar through a static request event, so a test that
 * wants one to appear must create the avatar and its responder before it resets the tile.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Renderer.h"
#include "engine/time/Scheduler.h"
#include "tests/support/WorldFixture.h"
#include "world/maze/EventTrigger2d.h"
#include "world/maze/MessageZuv.h"
#include "world/maze/Mirel.h"
#include "world/maze/RoomChangeZuv.h"
#include "world/maze/ScareSoundTriggerZuv.h"
#include "world/maze/TileVisibleWhenPlayerClose.h"
#include "world/maze/ZuvMaze.h"
#include "world/maze/ZuvMazeLayout.h"

namespace {

using nh::GameObject;
using nh::Vector3;

// Two rooms side by side: a doorway tile on each side, fog on one wall, a killer door.
const char* TwoRooms = R"({"version": 1, "color": "#FF0000", "chaseTime": [2, 4], "chaseSpeed": 5, "safeTime": 3,
  "turnOffSpritesEachLife": true, "betweenLevelsText": "LEVEL 2", "rooms": [
  {"rows": ["#####",
            "#S.K+",
            "#f?E#",
            "##D##"]},
  {"rows": ["#####",
            "+KKH#",
            "#.oX#",
            "#####"]}]})";

std::shared_ptr<ZuvMazeLayout> Parse(const char* text, std::string* errorOut = nullptr) {
    std::string error;
    auto layout = ParseZuvMazeLayout(text, "test.maze.json", error);
    if (errorOut) *errorOut = error;
    return layout;
}

class ZuvMazeTest : public nh::test::WorldFixture {
protected:
    // Layer names are static state shared by the whole process, so they are set before a test body
    // can build a maze and cleared again in the destructor. Slot 17 is the only one given a name.
    ZuvMazeTest() {
        std::vector<std::string> names(32);
        names[17] = "ScenarioCollision";
        nh::LayerMask::SetNames(names);
    }

    // Stops after Build, leaving SetReferences to the tests, so that they can check or change the
    // maze between the two steps. The local pointer to the layout ends here, so the maze must not
    // depend on it afterwards.
    ZuvMaze& BuildMaze(const char* text = TwoRooms) {
        auto layout = Parse(text);
        EXPECT_NE(layout, nullptr);
        GameObject& root = Make("Maze");
        auto& maze = root.AddComponent<ZuvMaze>();
        maze.Build(*layout);
        return maze;
    }

    // Answers the fog tiles' request for the avatar, as the controller does.
    struct Responder : nh::Component {
        // Must be set before a request is raised, because Answer dereferences it without a check.
        Mirel* avatar = nullptr;
        void Answer(const MessageZuv::PlayerCallback& callback) { callback(*avatar); }
    };
    Mirel& Avatar(Vector3 at) {
        GameObject& object = Make("Avatar");
        object.SetTag("PlayerZuv");
        object.transform().SetPosition(at);
        auto& avatar = object.AddComponent<Mirel>();
        auto& responder = Make("Controller").AddComponent<Responder>();
        responder.avatar = &avatar;
        // From here on a tile's request is answered within the same call, which is how a tile can
        // know the avatar as soon as its Reset returns.
        MessageZuv::RequestPlayerReferenceEvent.Add(&responder, &Responder::Answer);
        return avatar;
    }
    ~ZuvMazeTest() override { nh::LayerMask::SetNames({}); }
};

TEST_F(ZuvMazeTest, ALayoutBuildsItsRoomsCamerasAndTaggedPoints) {
    ZuvMaze& maze = BuildMaze();
    ASSERT_EQ(maze.Rooms.size(), 2u);
    EXPECT_EQ(maze.StartingRoom, 0);
    EXPECT_EQ(maze.ChaseTime, (nh::Vector2{2, 4}));
    EXPECT_FLOAT_EQ(maze.ChaseSpeed, 5);
    EXPECT_FLOAT_EQ(maze.SafeTime, 3);
    EXPECT_TRUE(maze.TurnOffSpritesEachLife);
    ASSERT_TRUE(maze.StartPt);
    // Tiles are one unit wide and rows run downwards: 'S' at column 1, row 1 has its centre at 1 +
    // 0.5 and -(1 + 0.5).
    EXPECT_EQ(maze.StartPt->position(), (Vector3{1.5f, -1.5f, 0}));
    // The second room lies to the right of the first; its camera looks at its middle.
    EXPECT_EQ(maze.Rooms[1].CameraPt->position(), (Vector3{7.5f, -1.0f, -ZuvMaze::CameraDistance}));
    ASSERT_TRUE(maze.TextDisplayBetweenLevels);
    EXPECT_FALSE(maze.TextDisplayBetweenLevels->activeSelf());

    maze.SetReferences();
    // The layout has one 'K' in the first room and two in the second; the single 'E' gives the one
    // exit.
    EXPECT_EQ(maze.KeyPts.size(), 3u);
    EXPECT_EQ(maze.ExitPts.size(), 1u);
    // Doorways stay live under the maze and each names the room on its own side.
    std::vector<int> doorways;
    for (RoomChangeZuv* doorway : maze.gameObject().GetComponentsInChildren<RoomChangeZuv>(true)) {
        EXPECT_EQ(doorway->transform().parent(), &maze.transform());
        doorways.push_back(doorway->roomNext);
    }
    EXPECT_EQ(doorways, (std::vector<int>{0, 1}));
}

TEST_F(ZuvMazeTest, TheWayOutCallsWhatTheMazeBindsToItsEnd) {
    auto layout = Parse(TwoRooms);
    GameObject& root = Make("Maze");
    auto& maze = root.AddComponent<ZuvMaze>();
    int endings = 0;
    // Bound before Build on purpose: the trigger that Build creates has to reach listeners the
    // maze already had.
    maze.EndTriggerEvent.AddListener([&] { ++endings; });
    maze.Build(*layout);
    auto* way = root.GetComponentInChildren<EventTrigger2d>(true);
    ASSERT_NE(way, nullptr);
    GameObject& avatar = Make("Avatar");
    avatar.SetTag("PlayerZuv");
    // Calls the handler directly, so neither collider needs a position or a physics step.
    way->OnTriggerEnter2D(avatar.AddComponent<nh::CircleCollider2D>());
    EXPECT_EQ(endings, 1);
}

TEST_F(ZuvMazeTest, LoadingTheSameMazeTwiceKeepsItsPointsOnce) {
    ZuvMaze& maze = BuildMaze();
    maze.SetReferences();
    const auto keys = maze.KeyPts;
    const auto exits = maze.ExitPts;
    // The second pass has to start its lists afresh. If it appended, the 3 keys and 1 exit would
    // become 6 and 2.
    maze.SetReferences();
    EXPECT_EQ(maze.KeyPts, keys);
    EXPECT_EQ(maze.ExitPts, exits);
}

TEST_F(ZuvMazeTest, WallsTakeTheMazeColourAndKillerDoorsKeepTheirs) {
    ZuvMaze& maze = BuildMaze();
    maze.Rooms[1].room->SetActive(false); // inactive walls are tinted too
    maze.SetReferences();
    int walls = 0, doors = 0;
    // The argument true includes inactive objects; without it the walls of the room switched off
    // above would be missing from the count.
    for (nh::SpriteRenderer* sprite : maze.gameObject().GetComponentsInChildren<nh::SpriteRenderer>(true)) {
        if (sprite->gameObject().CompareTag("KillerDoorZuv")) {
            ++doors;
            EXPECT_EQ(sprite->color, nh::Color::white());
        } else if (sprite->gameObject().name() == "Wall") {
            ++walls;
            EXPECT_EQ(sprite->color, (nh::Color{1, 0, 0, 1}));
        }
    }
    EXPECT_EQ(doors, 1);
    // The layout has 25 '#' characters, 12 in the first room and 13 in the second, so the total
    // also takes in Wall sprites placed by other tiles. Changing TwoRooms changes this number.
    EXPECT_EQ(walls, 27);
}

TEST_F(ZuvMazeTest, ScareTriggersHideTheirSpriteAndWakeWithTheirMaze) {
    ZuvMaze& maze = BuildMaze();
    ScareSoundTriggerZuv* scare = maze.gameObject().GetComponentInChildren<ScareSoundTriggerZuv>(true);
    ASSERT_NE(scare, nullptr);
    EXPECT_FALSE(scare->gameObject().GetComponent<nh::SpriteRenderer>()->enabled());
    auto* collider = scare->gameObject().GetComponent<nh::Collider2D>();
    // Switched off first, since a collider that was still on would pass the check below even if
    // SetReferences did nothing.
    collider->SetEnabled(false);
    maze.SetReferences();
    EXPECT_TRUE(collider->enabled());
}

struct FogCase {
    const char* name;
    Vector3 avatar; // the tile stands at the origin
    bool shown;
};

TEST_F(ZuvMazeTest, AFogTileShowsOnlyWithinItsDistanceInThePlane) {
    // The limit is the tile's default distance, and it is exclusive: 2.0 stays hidden. The
    // diagonal case is sqrt(1.4² + 1.4²), about 1.98, so it shows. With z counted, the depth case
    // would be about 40 units away and stay hidden.
    const FogCase cases[] = {
        {"just inside", {1.99f, 0, 0}, true},
        {"on the edge", {2.0f, 0, 0}, false},
        {"diagonal inside", {1.4f, 1.4f, 0}, true},
        {"depth does not count", {0, 1.99f, 40}, true},
        {"far", {0, -5, 0}, false},
    };
    for (const FogCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a world of its own, or the avatar and controller of the case before
        // could still answer the tile's request.
        ResetWorld();
        Mirel& avatar = Avatar(c.avatar);
        GameObject& tileObject = Make("Fog");
        tileObject.AddComponent<nh::SpriteRenderer>();
        auto& tile = tileObject.AddComponent<TileVisibleWhenPlayerClose>();
        tile.Reset();
        // A reset with the avatar already near shows the tile in the same frame.
        EXPECT_EQ(tile.shown(), c.shown);
        EXPECT_EQ(tile.player.Get(), &avatar.transform());
        // Later frames must neither hide a tile that was shown at once nor reveal one that is out
        // of range.
        StepFrames(3);
        EXPECT_EQ(tile.shown(), c.shown);
    }
}

TEST_F(ZuvMazeTest, AFogTileShowsOnceTheAvatarWalksNearAndHidesAgainOnReset) {
    Mirel& avatar = Avatar({10, 0, 0});
    GameObject& tileObject = Make("Fog");
    tileObject.AddComponent<nh::SpriteRenderer>();
    auto& tile = tileObject.AddComponent<TileVisibleWhenPlayerClose>();
    tile.Reset();
    StepFrames(2);
    EXPECT_FALSE(tile.shown());
    // About 1.41 units from the tile, inside the limit of 2. No new Reset follows, so the tile has
    // to notice the move during the step.
    avatar.transform().SetPosition({1, 1, 0});
    Step();
    EXPECT_TRUE(tile.shown());
    // The avatar leaves before the Reset, because a Reset with it still near would show the tile
    // again at once.
    avatar.transform().SetPosition({10, 0, 0});
    tile.Reset();
    Step();
    EXPECT_FALSE(tile.shown());
}

TEST_F(ZuvMazeTest, AFogTileWithNoAvatarToAskForStaysHidden) {
    GameObject& tileObject = Make("Fog");
    tileObject.AddComponent<nh::SpriteRenderer>();
    auto& tile = tileObject.AddComponent<TileVisibleWhenPlayerClose>();
    tile.Reset();
    StepFrames(3);
    EXPECT_FALSE(tile.shown());
    // With no responder the request goes unanswered, so the reference stays empty and the frames
    // above must run without it.
    EXPECT_FALSE(tile.player);
}

TEST_F(ZuvMazeTest, ResetSpritesHidesEveryFogTileOfTheMazeInactiveOnesIncluded) {
    ZuvMaze& maze = BuildMaze();
    auto tiles = maze.gameObject().GetComponentsInChildren<TileVisibleWhenPlayerClose>(true);
    ASSERT_EQ(tiles.size(), 1u);
    auto* sprite = tiles[0]->gameObject().GetComponent<nh::SpriteRenderer>();
    // Forced on so that the final check proves a change. The enabled flag belongs to the sprite
    // itself and can be read while its room is inactive.
    sprite->SetEnabled(true);
    maze.Rooms[0].room->SetActive(false);
    maze.ResetSprites();
    EXPECT_FALSE(sprite->enabled());
}

} // namespace
