/*
 * Plays the whole mini-game through its manager, from the title over coin, mazes, keys and deaths
 * to the ending and back. The constructor builds the world and wakes the manager's object last;
 * StartGame then leads into the first maze. Keys, exits, kills and spawns are not acted out: tests
 * raise the static events those parts would raise, and read the manager's fields, texts, icons and
 * sounds. Waits come in pairs just before and just after a moment, which pins down delays to a
 * fraction of a second.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/achievements/AchievementManager.h"
#include "core/audio/AudioSourceRandom.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Clock.h"
#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Renderer.h"
#include "tests/support/WorldFixture.h"
#include "world/maze/HealthPickupZuv.h"
#include "world/maze/Mirel.h"
#include "world/maze/ScareSoundTriggerZuv.h"
#include "world/maze/TileVisibleWhenPlayerClose.h"
#include "world/maze/ZuvExit.h"
#include "world/maze/ZuvKey.h"
#include "world/maze/ZuvKiller.h"
#include "world/maze/ZuvManager.h"
#include "world/maze/ZuvMaze.h"
#include "world/maze/ZuvSpawnPt.h"

namespace {

using nh::GameObject;

// A second of silence.
std::shared_ptr<nh::AudioClip> Clip() { return nh::AudioClip::Create("Clip", 1, 8000, std::vector<float>(8000)); }
using States = ZuvManager::States;

// The first room has three K cells for three keys, so placing the keys on different points uses up
// every one. E stands in column 4 of row 2, which the maze-load test turns into a position. The
// colour and the chase values are also checked there, so changing this text means changing that
// test.
const char* MazeA = R"({"version": 1, "color": "#00FF00", "chaseTime": [1, 2], "chaseSpeed": 4, "safeTime": 2,
  "rooms": [{"rows": ["#########",
                      "#S.K.K.K+",
                      "#...E...#",
                      "#########"]},
            {"rows": ["#########",
                      "+.......#",
                      "#.......#",
                      "#########"]}]})";
// A single room and a text shown before play. MazeA has no such text, so only the step to this
// maze goes through the announcement.
const char* MazeB = R"({"version": 1, "color": "#0000FF", "betweenLevelsText": "MAZE 2",
  "rooms": [{"rows": ["#######", "#SKKKE#", "#######"]}]})";

// Press takes the element names from this map: Enter, Escape and Backspace. No walking is bound,
// because these tests place the avatar and do not steer it.
const char* Input = R"({"actions": [{"name": "Quit"}, {"name": "InsertCoin"}, {"name": "Menu"}],
  "categories": [{"name": "Default", "enabledAtStart": true}],
  "maps": [{"category": "Default", "controller": "Keyboard", "bindings": [
    {"element": "Backspace", "action": "Quit"}, {"element": "Enter", "action": "InsertCoin"},
    {"element": "Escape", "action": "Menu"}]}]})";

// The whole mini-game built in code: two mazes, three keys, the exit, the avatar, the killer, the
// camera, the texts, icons, screens and sounds.
class ZuvManagerTest : public nh::test::WorldFixture {
protected:
    ZuvManagerTest() {
        // A fixed time makes anything that reads the wall clock give the same result on each run.
        // The source is global, so the destructor has to put the normal one back.
        nh::WallClock::SetSource([] { return int64_t(1700000000123); });
        nh::InputConfig config;
        std::string error;
        EXPECT_TRUE(nh::InputConfig::Parse(Input, "test.input.json", config, error)) << error;
        nh::InputSystem::Of(world()).SetConfig(std::move(config));

        GameObject& cabinet = Make("Cabinet");
        cabinet.SetActive(false); // filled in before it wakes, as a scene is
        manager = &cabinet.AddComponent<ZuvManager>();
        for (const char* text : {MazeA, MazeB}) {
            std::string parseError;
            auto layout = ParseZuvMazeLayout(text, "test.maze.json", parseError);
            EXPECT_NE(layout, nullptr) << parseError;
            auto& maze = Make("Maze").AddComponent<ZuvMaze>();
            maze.Build(*layout);
            // The order of the list is the order of play: MazeA is maze number 0, MazeB is number
            // 1.
            manager->mazes.emplace_back(&maze);
        }
        const ZuvKey::KeyType colours[] = {ZuvKey::KeyType::red, ZuvKey::KeyType::yellow, ZuvKey::KeyType::blue};
        for (ZuvKey::KeyType colour : colours) {
            GameObject& object = Make("Key");
            object.AddComponent<nh::SpriteRenderer>();
            // Keeps a key's sprite hidden until the avatar is near, which the maze-load test
            // checks on the third key.
            object.AddComponent<TileVisibleWhenPlayerClose>();
            auto& key = object.AddComponent<ZuvKey>();
            key.key = colour;
            manager->keys.emplace_back(&key);
        }
        GameObject& exit = Make("Exit");
        exit.AddComponent<nh::SpriteRenderer>();
        exit.AddComponent<ZuvExit>();
        // This has to remain the first child of the exit, since the maze colour is looked up
        // through GetChild(0).
        Make("ExitSprite", &exit.transform()).AddComponent<nh::SpriteRenderer>();
        manager->exitPt = &exit.transform();

        GameObject& avatar = Make("Avatar");
        avatar.SetTag("PlayerZuv");
        // The avatar gets no body, collider or animator here, and the killer no path components.
        // The manager's handling of them is tested through positions, active flags and values
        // alone.
        manager->player = &avatar.AddComponent<Mirel>();
        manager->killer = &Make("Killer").AddComponent<ZuvKiller>();
        manager->camera = &Make("Camera");
        GameObject& title = Make("TitlePoint");
        title.transform().SetPosition({0, 50, -10});
        manager->cameraPtTitle = &title.transform();
        // Two waypoints, 3 units left and right of the title camera's centre, give the killer
        // somewhere to go on the title screen.
        for (float x : {-3.0f, 3.0f}) {
            GameObject& target = Make("Waypoint");
            target.transform().SetPosition({x, 50, 0});
            manager->killerTargetsRandom.emplace_back(&target.transform());
        }
        manager->scoreUi = &Make("Score").AddComponent<nh::TextMesh>();
        manager->livesUi = &Make("Lives").AddComponent<nh::TextMesh>();
        manager->speedUi = &Make("Speed").AddComponent<nh::TextMesh>();
        manager->patronsUi = &Make("Patrons").AddComponent<nh::TextMesh>();
        manager->gameoverUi = &Make("GameOver");
        manager->endingScreen = &Make("Ending");
        manager->titleScreen = &Make("Title");
        manager->mazeTitleScreen = &Make("TitleMaze");
        manager->redKeyUi = &Make("RedIcon");
        manager->yellowKeyUi = &Make("YellowIcon");
        manager->blueKeyUi = &Make("BlueIcon");
        manager->ambient = &Sound("Ambient");
        manager->scareSoundAudio = &Sound("Scare");
        manager->insertCoin = &Sound("Coin");
        manager->jumpScare = &Sound("JumpScare");
        manager->heartbeat = &Sound("Heartbeat");
        manager->healthPickup = &Sound("Health");
        GameObject& scream = Make("Scream");
        scream.AddComponent<nh::AudioSource>().playOnAwake = false;
        manager->killerScream = &scream.AddComponent<AudioSourceRandom>();
        // Three separate clips with the same name, so they can be told apart only by pointer. With
        // three, a choice that avoids the last clip still has two left.
        for (int i = 0; i < 3; ++i) manager->scareSounds.push_back(Clip());
        // Four lines, the third of them empty, so the credits have to cope with an empty name.
        manager->patronsText = "Ada\nBo\n\nCy";
        manager->OnGameOverEvent.AddListener([this] { ++gameOvers; });
        manager->OnLeaveEvent.AddListener([this] { ++leaves; });
        // Waking the object comes after all references and listeners are set, because the manager
        // may use them as soon as it is active.
        cabinet.SetActive(true);
    }
    ~ZuvManagerTest() override { nh::WallClock::ResetSource(); }

    // With playOnAwake off, isPlaying becomes true only when something plays the sound on purpose.
    nh::AudioSource& Sound(const char* name) {
        auto& source = Make(name).AddComponent<nh::AudioSource>();
        source.playOnAwake = false;
        source.clip = Clip();
        return source;
    }
    // Holds the key for one frame and leaves it up for another, so pressing the same key twice
    // gives two separate presses. A call costs two frames.
    void Press(const char* key) {
        auto& keys = *nh::InputSystem::Of(world()).injected();
        keys.KeyDown(key);
        Step();
        keys.KeyUp(key);
        Step();
    }
    // Through the title and the coin into the first maze.
    void StartGame() {
        StepFrames(2);
        manager->InputToggle(true);
        Press("Enter");
        StepSeconds(1.3f);
        ASSERT_EQ(manager->state(), States::Gameplay);
    }
    ZuvMaze& Maze(size_t i) { return *manager->mazes[i].Get(); }
    std::string LivesText() { return manager->livesUi->text; }

    ZuvManager* manager = nullptr;
    int gameOvers = 0;
    int leaves = 0;
};

TEST_F(ZuvManagerTest, TheTitleShowsOneFrameAfterStartWithTheKillerDemoThenTheCredits) {
    Step(); // the manager starts
    // Starting is spread over two frames: the first runs the manager's start, the second brings up
    // the title.
    EXPECT_FALSE(manager->started());
    Step();
    ASSERT_TRUE(manager->started());
    EXPECT_EQ(manager->state(), States::TitleScreen);
    EXPECT_EQ(manager->Lives(), 0);
    EXPECT_EQ(manager->Score(), 0);
    EXPECT_EQ(manager->scoreUi->text, "0");
    EXPECT_TRUE(manager->titleScreen->activeSelf());
    EXPECT_TRUE(manager->mazeTitleScreen->activeSelf());
    EXPECT_TRUE(manager->killer->gameObject().activeSelf());
    EXPECT_NE(manager->killer->PathTarget(), nullptr);
    EXPECT_FALSE(manager->player->gameObject().activeSelf());
    EXPECT_FALSE(Maze(0).gameObject().activeSelf());
    EXPECT_EQ(manager->camera->transform().position(), (nh::Vector3{0, 50, -10}));

    // 6.9 s and 7.1 s lie on either side of the change from the killer demo to the credits at
    // about 7 s.
    StepSeconds(6.9f);
    EXPECT_FALSE(manager->patronsUi->gameObject().activeSelf());
    StepSeconds(0.2f);
    // The credits: exactly 20 random supporter lines (empty lines kept), the demo gone.
    EXPECT_TRUE(manager->patronsUi->gameObject().activeSelf());
    EXPECT_FALSE(manager->mazeTitleScreen->activeSelf());
    EXPECT_FALSE(manager->killer->gameObject().activeSelf());
    const std::string& credits = manager->patronsUi->text;
    // Twenty line breaks for twenty lines means that the last line ends in one as well, and the
    // loop below relies on that when it cuts the text up.
    EXPECT_EQ(std::count(credits.begin(), credits.end(), '\n'), 20);
    size_t from = 0;
    for (int line = 0; line < 20; ++line) {
        const size_t end = credits.find('\n', from);
        const std::string name = credits.substr(from, end - from);
        // Four supporters fill twenty lines, so names repeat. Only membership is checked, because
        // the draw is random.
        EXPECT_TRUE(name == "Ada" || name == "Bo" || name == "" || name == "Cy") << name;
        from = end + 1;
    }
    StepSeconds(5.0f);
    EXPECT_TRUE(manager->mazeTitleScreen->activeSelf()); // and round again
}

TEST_F(ZuvManagerTest, ACoinStartsTheGameOnlyWithInputOnAndASecondCoinIsIgnored) {
    StepFrames(2);
    // With input off the coin is dropped, not kept for later: two seconds on, the title still
    // stands and isBusyTitle is false.
    Press("Enter");
    StepSeconds(2.0f);
    EXPECT_EQ(manager->state(), States::TitleScreen);
    EXPECT_FALSE(manager->isBusyTitle);

    manager->InputToggle(true);
    // The manager passes the switch on to the avatar, so one call turns both on.
    EXPECT_TRUE(manager->player->InputToggle);
    Press("Enter");
    // isBusyTitle covers the wait between the coin and the game. A second Enter that arrives while
    // it is set is ignored and does not lengthen the wait.
    EXPECT_TRUE(manager->isBusyTitle);
    EXPECT_TRUE(manager->insertCoin->isPlaying());
    Press("Enter");
    StepSeconds(1.0f);
    EXPECT_EQ(manager->state(), States::TitleScreen);
    StepSeconds(0.3f);
    EXPECT_EQ(manager->state(), States::Gameplay);
    // A game begins with two lives in reserve, where the title showed 0.
    EXPECT_EQ(manager->Lives(), 2);
    EXPECT_EQ(manager->mazeNumber, 0);
    EXPECT_EQ(manager->mazeCurrent.Get(), &Maze(0));
    EXPECT_FALSE(manager->titleScreen->activeSelf());
    EXPECT_FALSE(manager->killer->gameObject().activeSelf());
    StepSeconds(1.5f);
    EXPECT_EQ(manager->state(), States::Gameplay); // the second coin started nothing
}

TEST_F(ZuvManagerTest, AMazeLoadPlacesTheKeysOnDifferentPointsAndTheExitAndHandsTheKillerItsChase) {
    StartGame();
    ZuvMaze& maze = Maze(0);
    EXPECT_TRUE(maze.gameObject().activeSelf());
    EXPECT_EQ(manager->roomCurrent, 0);
    EXPECT_TRUE(maze.Rooms[0].room->activeSelf());
    EXPECT_FALSE(maze.Rooms[1].room->activeSelf());
    EXPECT_EQ(manager->camera->transform().position(), maze.Rooms[0].CameraPt->position());
    std::vector<nh::Transform*> parents;
    for (const auto& key : manager->keys) {
        EXPECT_TRUE(key->gameObject().activeSelf());
        // The K cells are all in the first room, so every key becomes a child of that room and is
        // shown and hidden with it.
        EXPECT_EQ(key->transform().parent(), &maze.Rooms[0].room->transform());
        for (nh::Transform* other : parents) EXPECT_NE(other, nullptr);
        parents.push_back(key->transform().parent());
    }
    // Comparing the three pairs shows that no two keys share a point.
    EXPECT_NE(manager->keys[0]->transform().position(), manager->keys[1]->transform().position());
    EXPECT_NE(manager->keys[1]->transform().position(), manager->keys[2]->transform().position());
    EXPECT_NE(manager->keys[0]->transform().position(), manager->keys[2]->transform().position());
    nh::Transform& exit = *manager->exitPt.Get();
    // A cell's centre lies half a unit in from its corner and rows count downwards: column 4 gives
    // x = 4.5, row 2 gives y = -2.5.
    EXPECT_EQ(exit.position(), (nh::Vector3{4.5f, -2.5f, 0}));
    EXPECT_FALSE(maze.ExitPts[0]->gameObject().activeSelf());
    // "#00FF00" in MazeA becomes full green with full alpha on the exit's child sprite.
    EXPECT_EQ(exit.GetChild(0)->gameObject().GetComponent<nh::SpriteRenderer>()->color, (nh::Color{0, 1, 0, 1}));
    // These three values come from MazeA's chaseTime, chaseSpeed and safeTime, so each maze can
    // set its own killer.
    EXPECT_EQ(manager->killer->ChaseTime, (nh::Vector2{1, 2}));
    EXPECT_FLOAT_EQ(manager->killer->RunSpeed, 4);
    EXPECT_FLOAT_EQ(manager->killer->SafeTime, 2);
    // On the title the killer had a target of its own; the maze load has to point it at the
    // avatar.
    EXPECT_EQ(manager->killer->PathTarget(), &manager->player->transform());
    EXPECT_TRUE(manager->player->gameObject().activeSelf());
    EXPECT_TRUE(manager->player->alive);
    EXPECT_EQ(manager->player->transform().position(), maze.StartPt->position());
    // Keys stay hidden under their fog until the avatar comes near.
    EXPECT_FALSE(manager->keys[2]->gameObject().GetComponent<nh::SpriteRenderer>()->enabled());
}

TEST_F(ZuvManagerTest, ThreeKeysOfAllColoursUnlockTheExitAndTheExitLeadsToTheNextMaze) {
    StartGame();
    ZuvKey::KeyPickupEvent.Raise(ZuvKey::KeyType::red);
    ZuvKey::KeyPickupEvent.Raise(ZuvKey::KeyType::blue);
    // Each key is worth 1000 points. Two keys light their own icons and leave the exit locked.
    EXPECT_EQ(manager->Score(), 2000);
    EXPECT_EQ(manager->scoreUi->text, "2000");
    EXPECT_FALSE(manager->exitUnlocked);
    EXPECT_TRUE(manager->redKeyUi->activeSelf());
    EXPECT_FALSE(manager->yellowKeyUi->activeSelf());
    ZuvExit::ExitLevelEvent.Raise(); // a keyed exit before the third key does nothing
    Step();
    EXPECT_EQ(manager->mazeNumber, 0);

    ZuvKey::KeyPickupEvent.Raise(ZuvKey::KeyType::yellow);
    EXPECT_EQ(manager->Score(), 3000);
    EXPECT_TRUE(manager->exitUnlocked);
    ZuvExit::ExitLevelEvent.Raise();
    EXPECT_EQ(manager->mazeNumber, 1);
    EXPECT_EQ(manager->mazeCurrent.Get(), &Maze(1));
    EXPECT_FALSE(Maze(0).gameObject().activeSelf());
    // The lock closes again with the new maze, so the keys of the first one do not open the
    // second.
    EXPECT_FALSE(manager->exitUnlocked);
    // The second maze shows its text for 2 s with the rooms and the avatar hidden.
    Step();
    Step();
    EXPECT_TRUE(Maze(1).TextDisplayBetweenLevels->activeSelf());
    EXPECT_FALSE(Maze(1).Rooms[0].room->activeSelf());
    EXPECT_FALSE(manager->player->gameObject().activeSelf());
    StepSeconds(2.1f);
    EXPECT_FALSE(Maze(1).TextDisplayBetweenLevels->activeSelf());
    EXPECT_TRUE(Maze(1).Rooms[0].room->activeSelf());
    EXPECT_TRUE(manager->player->gameObject().activeSelf());
    // The icons go dark for the new maze while the score carries over.
    EXPECT_FALSE(manager->redKeyUi->activeSelf());
    EXPECT_EQ(manager->Score(), 3000);

    // Past the last maze the exit does nothing.
    ZuvExit::NoKeysExitEvent.Raise();
    Step();
    EXPECT_EQ(manager->mazeNumber, 1);
}

TEST_F(ZuvManagerTest, DeathsKeepKeysAndScoreAndTheThirdEndsTheGameOnTheTitleLater) {
    StartGame();
    ZuvKey::KeyPickupEvent.Raise(ZuvKey::KeyType::red);
    // Leaving the start room first makes the later return to room 0 visible.
    manager->RoomChange(1);
    ZuvKiller::KillPlayerEvent.Raise();
    EXPECT_EQ(manager->Lives(), 1);
    // The restart comes about 1.5 s after the death. At 1.4 s the room is still the one the avatar
    // died in.
    StepSeconds(1.4f);
    EXPECT_EQ(manager->roomCurrent, 1);
    StepSeconds(0.2f);
    // The restart: back to the start room and point, the keys kept.
    EXPECT_EQ(manager->roomCurrent, 0);
    EXPECT_EQ(manager->player->transform().position(), Maze(0).StartPt->position());
    EXPECT_TRUE(manager->redKeyUi->activeSelf());
    EXPECT_EQ(manager->Score(), 1000);

    ZuvKiller::KillPlayerEvent.Raise();
    StepSeconds(1.6f);
    // Zero lives still means one more try: the count goes 2, 1, 0, and the death that takes it to
    // -1 is the one that raises the game-over event.
    EXPECT_EQ(manager->Lives(), 0);
    EXPECT_EQ(gameOvers, 0);
    ZuvKiller::KillPlayerEvent.Raise();
    EXPECT_EQ(manager->Lives(), -1);
    EXPECT_EQ(gameOvers, 1);
    EXPECT_TRUE(manager->gameoverUi->activeSelf());
    // The game-over screen stays for about 1.5 s with the state still Gameplay. Lives and score
    // are reset on the way to the title.
    StepSeconds(1.4f);
    EXPECT_EQ(manager->state(), States::Gameplay);
    StepSeconds(0.2f);
    EXPECT_EQ(manager->state(), States::TitleScreen);
    EXPECT_FALSE(manager->gameoverUi->activeSelf());
    EXPECT_EQ(manager->Lives(), 0);
    EXPECT_EQ(manager->Score(), 0);
}

TEST_F(ZuvManagerTest, AHealthPickupAddsLivesWithoutABound) {
    StartGame();
    HealthPickupZuv::HealthPickupEvent.Raise(3);
    // Starting from 2, a pickup of 3 gives 5, more than a new game begins with, so that number is
    // no upper limit.
    EXPECT_EQ(manager->Lives(), 5);
    EXPECT_TRUE(manager->healthPickup->isPlaying());
}

TEST_F(ZuvManagerTest, ScareSoundsNeverRepeatTwiceInARow) {
    StartGame();
    // Empty at first, so the first round only asks that a clip has been set.
    std::shared_ptr<nh::AudioClip> last;
    // Picking freely among three clips would get through the 29 comparisons without a repeat less
    // than once in 100,000 runs, so a missing rule shows up almost for certain.
    for (int i = 0; i < 30; ++i) {
        ScareSoundTriggerZuv::PlayScareSoundEvent.Raise();
        EXPECT_NE(manager->scareSoundAudio->clip, last);
        EXPECT_TRUE(manager->scareSoundAudio->isPlaying());
        last = manager->scareSoundAudio->clip;
    }
}

TEST_F(ZuvManagerTest, AScareSoundWithOneClipPlaysItAndWithNoneDoesNothing) {
    StartGame();
    // With one clip there is no different one to choose, so the no-repeat rule has to give way and
    // the choice must not go on searching.
    manager->scareSounds.resize(1);
    manager->PlayScareSound();
    EXPECT_EQ(manager->scareSoundAudio->clip, manager->scareSounds[0]);
    manager->scareSounds.clear();
    manager->PlayScareSound(); // no crash, nothing to play
    SUCCEED();
}

TEST_F(ZuvManagerTest, ReturningToTheRoomAlreadyShownMovesNothing) {
    StartGame();
    ZuvMaze& maze = Maze(0);
    // A position that belongs to no room. If asking for the current room placed the camera again,
    // it would jump away from here.
    manager->camera->transform().SetPosition({99, 99, 99});
    manager->RoomChange(0);
    EXPECT_EQ(manager->camera->transform().position(), (nh::Vector3{99, 99, 99}));
    manager->RoomChange(1);
    // A real change moves the camera to the new room's point and hides the old room.
    EXPECT_EQ(manager->camera->transform().position(), maze.Rooms[1].CameraPt->position());
    EXPECT_FALSE(maze.Rooms[0].room->activeSelf());
    manager->RoomChange(7); // no such room: kept as it is
    EXPECT_EQ(manager->roomCurrent, 1);
}

TEST_F(ZuvManagerTest, TheChaseMusicStartsWithTheSpawnAndEndsWithTheDespawn) {
    StartGame();
    Step();
    EXPECT_TRUE(manager->ambient->isPlaying());
    // The event carries no spawn point here, as the change of music depends on the event alone.
    ZuvSpawnPt::SpawnKillerEvent.Raise(nullptr);
    EXPECT_FALSE(manager->ambient->isPlaying());
    EXPECT_TRUE(manager->jumpScare->isPlaying());
    // The clips last one second, so after 1.1 s the jump scare has run out and the heartbeat is
    // the sound of the chase.
    StepSeconds(1.1f);
    EXPECT_TRUE(manager->heartbeat->isPlaying());
    // The 2.0 is the safe time. The heartbeat stops at once, but the ambient sound waits those two
    // seconds, which the checks at 1.9 s and 2.1 s enclose.
    ZuvKiller::DespawnEvent.Raise(2.0f);
    EXPECT_FALSE(manager->heartbeat->isPlaying());
    StepSeconds(1.9f);
    EXPECT_FALSE(manager->ambient->isPlaying());
    StepSeconds(0.2f);
    EXPECT_TRUE(manager->ambient->isPlaying());
}

TEST_F(ZuvManagerTest, EscapeOrBackLeavesTheCabinetOnlyWhileItTakesInput) {
    StepFrames(2);
    Press("Escape");
    Press("Backspace");
    EXPECT_EQ(leaves, 0);
    manager->InputToggle(true);
    Press("Escape");
    // Leaving is only reported through the event and does not switch input off, so the next key
    // counts as a second leave.
    EXPECT_EQ(leaves, 1);
    Press("Backspace");
    EXPECT_EQ(leaves, 2);
}

TEST_F(ZuvManagerTest, TheEndingShowsItsScreenUnlocksItsAchievementAndReturnsToTheTitleTenSecondsLater) {
    // The achievement manager has to exist before the ending, which asks it for the unlock. Its
    // log line is the evidence.
    Make("Achievements").AddComponent<AchievementManager>();
    StartGame();
    // Clearing the log ensures that the line found below was written by Ending.
    log.Clear();
    manager->Ending();
    EXPECT_TRUE(log.Contains("Unlock achievement, try to get Data TheZuvrengal"));
    EXPECT_FALSE(Maze(0).gameObject().activeSelf());
    EXPECT_FALSE(manager->player->gameObject().activeSelf());
    EXPECT_TRUE(manager->endingScreen->activeSelf());
    StepSeconds(9.9f);
    EXPECT_EQ(gameOvers, 0);
    StepSeconds(0.2f);
    // The ending finishes through the same event as a lost game, raised once and only when the ten
    // seconds are over.
    EXPECT_EQ(gameOvers, 1);
    EXPECT_EQ(manager->state(), States::TitleScreen);
    EXPECT_FALSE(manager->endingScreen->activeSelf());
}

} // namespace
