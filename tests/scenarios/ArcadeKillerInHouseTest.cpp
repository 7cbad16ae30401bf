/*
 * Plays the bedroom's arcade cabinet through key presses and checks the avatar's speed, the video
 * effects and the killer. StartAGame has to run first: it seats the player, starts a game and
 * fills in manager and avatar, which the rest relies on. WalkTo then steers the avatar over the
 * maze's own GridGraph, using Hold to keep track of the pressed keys. Time passes only through
 * Play and Step, so a change that takes time is checked after enough of it has been played.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/util/Probability.h"
#include "engine/nav/GridGraph.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "player/FirstPersonController.h"
#include "player/InteractionSystem.h"
#include "player/PlayerStates.h"
#include "tests/scenarios/HouseScenario.h"
#include "world/maze/ArcadeCabinet.h"
#include "world/maze/Mirel.h"
#include "world/maze/VideoEffectsZUV.h"
#include "world/maze/ZuvKiller.h"
#include "world/maze/ZuvManager.h"
#include "world/maze/ZuvMaze.h"
#include "world/maze/ZuvSpawnPt.h"

namespace {

using nh::GameObject;
using nh::Vector2;
using nh::Vector3;

// The cabinet in the bedroom played for its avatar, its picture and its killer: the player sits down,
// drops a coin, pumps the avatar's speed, switches the video effect and walks onto a spawn tile.
class ArcadeKillerInHouseTest : public nh::test::HouseScenario {
protected:
    void StartAGame() {
        LoadHouseInEnglish();
        GameObject* playerObject = GameObject::Find("Player");
        ASSERT_NE(playerObject, nullptr);
        GameObject* cabinetBody = GameObject::Find("ArcadeCabinetBody");
        ASSERT_NE(cabinetBody, nullptr);
        manager = cabinetBody->GetComponent<ArcadeCabinet>()->manager.Get();
        ASSERT_NE(manager, nullptr);
        Play(0.5f);
        StandFacing(*playerObject, *playerObject->GetComponent<OrsolinClone::FirstPersonController>(),
                    cabinetBody->transform().position() + Vector3{0, 0.4f, 0},
                    cabinetBody->transform().position() + Vector3{-1, 0, 0});
        Press("E");
        Play(0.2f);
        ASSERT_EQ(playerObject->GetComponent<OrsolinClone::PlayerStates>()->StateCheck(),
                  OrsolinClone::PlayerMode::ArcadeGame);
        Press("Enter");
        Play(1.5f);
        ASSERT_EQ(manager->state(), ZuvManager::States::Gameplay);
        // The avatar is read once the game is in Gameplay, and the pointer is kept for the whole
        // test, across the avatar's death and restart.
        avatar = manager->player.Get();
        ASSERT_TRUE(avatar && avatar->alive);
    }

    void Hold(const char* key, bool down) {
        // A key not seen before is added as false, meaning released. WalkTo calls this four times
        // a frame, and the early return below means the input gets just the changes, not a new
        // press each frame.
        bool& held = heldKeys[key];
        if (held == down) return;
        held = down;
        if (down)
            keys().KeyDown(key);
        else
            keys().KeyUp(key);
    }
    // Steers the avatar with W, A, S and D along the maze grid's path to `goal` until `until` holds.
    template <class Done>
    bool WalkTo(Vector2 goal, Done until, float seconds = 30.0f) {
        nh::GridGraph* grid = manager->mazeCurrent->GetComponent<nh::GridGraph>();
        if (!grid) return false;
        const Vector3 from = avatar->transform().position();
        const std::vector<Vector2> path = grid->FindPath({from.x, from.y}, goal);
        // Steering starts at the second point of the path. A path with fewer than two points
        // leaves the loop without a step, and the result then rests on `until` alone.
        size_t next = 1;
        bool done = false;
        for (float t = 0; t < seconds && !(done = until()); t += Frame) {
            if (next >= path.size()) break;
            const Vector3 at = avatar->transform().position();
            const Vector2 to = path[next] - Vector2{at.x, at.y};
            // A point counts as reached within 0.12 on both axes. Moving on to the next one plays
            // no frame, though the time allowed still shrinks by one Frame.
            if (std::abs(to.x) < 0.12f && std::abs(to.y) < 0.12f) {
                ++next;
                continue;
            }
            // The 0.08 dead band is narrower than the 0.12 arrival range, so a point not yet
            // reached has at least one key held towards it. An offset of (0.5, 0.05) holds D
            // alone; (0.5, -0.3) holds D and S.
            Hold("D", to.x > 0.08f);
            Hold("A", to.x < -0.08f);
            Hold("W", to.y > 0.08f);
            Hold("S", to.y < -0.08f);
            Step(Frame);
        }
        // Releasing the keys here covers arrival, running out of path and running out of time, so
        // the next walk starts with none of them held.
        for (const char* key : {"W", "A", "S", "D"}) Hold(key, false);
        // After a break or a timeout `done` is still false, so the condition is asked once more
        // for what the last step brought about.
        return done || until();
    }

    ZuvManager* manager = nullptr;
    Mirel* avatar = nullptr;
    std::map<std::string, bool> heldKeys;
};

TEST_F(ArcadeKillerInHouseTest, ActionPumpsTheAvatarsSpeedAndVideoSwitchesTheCabinetsPicture) {
    StartAGame();
    EXPECT_EQ(manager->speedUi->text, "SPEED 0%");
    for (int press = 0; press < 3; ++press) Press("E");
    EXPECT_GT(avatar->moveSpeed, avatar->speedMinMax.x);
    // The expected text is worked out from the current speed, so the test does not fix how much a
    // press adds.
    EXPECT_EQ(manager->speedUi->text,
              "SPEED " + std::to_string(Mirel::SpeedPercent(avatar->moveSpeed, avatar->speedMinMax)) + "%");
    Play(8); // it drains back to the minimum
    EXPECT_EQ(manager->speedUi->text, "SPEED 0%");

    GameObject* cameraObject = manager->camera.Get();
    ASSERT_NE(cameraObject, nullptr);
    VideoEffectsZUV* effects = cameraObject->GetComponent<VideoEffectsZUV>();
    ASSERT_NE(effects, nullptr);
    auto shown = [&] {
        std::vector<std::string> names;
        // Collecting the names of the active set-ups lets a one-name comparison prove both that
        // the right one shows and that the others are off.
        for (const auto& setup : effects->cameras)
            if (setup->activeSelf()) names.push_back(setup->name());
        return names;
    };
    EXPECT_EQ(shown(), (std::vector<std::string>{"Plain"}));
    ASSERT_TRUE(effects->VideoEffectMessage);
    const GameObject* message = &effects->VideoEffectMessage->gameObject();
    // The game starts on Plain, so three presses go once round the set-ups and back to it.
    for (const char* expected : {"Tape", "CRT", "Plain"}) {
        Press("B");
        EXPECT_EQ(shown(), (std::vector<std::string>{expected}));
        EXPECT_TRUE(message->activeSelf());
        EXPECT_EQ(effects->VideoEffectMessage->text, expected);
        // Whichever set-up shows draws into the cabinet's screen.
        GameObject* chosen = GameObject::Find(expected);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(static_cast<nh::Texture*>(chosen->GetComponent<nh::Camera>()->targetTexture.get()),
                  GameObject::Find("ArcadeCabinetScreen")
                      ->GetComponent<nh::MeshRenderer>()
                      ->sharedMaterial()
                      ->GetTexture("_MainTex")
                      .get());
    }
    Play(2.1f);
    EXPECT_FALSE(message->activeSelf());
}

TEST_F(ArcadeKillerInHouseTest, ASpawnTileReleasesTheKillerFromItsDoorAndItsTouchCostsALife) {
    StartAGame();
    ZuvMaze& maze = *manager->mazeCurrent.Get();
    ZuvSpawnPt* tile = nullptr;
    // Keeps the first spawn point found and passes over the rest.
    for (ZuvSpawnPt* point : maze.gameObject().GetComponentsInChildren<ZuvSpawnPt>(false)) tile = tile ? tile : point;
    ASSERT_NE(tile, nullptr);
    ZuvKiller* killer = manager->killer.Get();
    ASSERT_NE(killer, nullptr);
    EXPECT_FALSE(killer->gameObject().activeSelf());
    nh::SpriteRenderer* door = tile->door.Get();
    ASSERT_NE(door, nullptr);
    EXPECT_FALSE(door->enabled());

    // A draw pinned so the tile's roll comes up: the player may need many tries, the test needs one.
    uint32_t seed = 0;
    // The loop stops at the first seed whose first draw succeeds, and the break skips the
    // increment. If seeds 0 and 1 fail and 2 succeeds, seed stays 2.
    for (;; ++seed) {
        Probability::Seed(seed);
        if (Probability::Calculate(tile->spawnProb)) break;
    }
    const Vector3 at = tile->transform().position();
    const Vector2 onTile{at.x, at.y};
    int tries = 0;
    while (!killer->chasing() && tries++ < 5) {
        // A tile that is not awake gets 5 s to wake and is then asked again.
        ASSERT_TRUE(tile->awake() || (Play(5), tile->awake()));
        // Seeded again before each walk, because the draw in the search above has already used up
        // the winning value.
        Probability::Seed(seed);
        EXPECT_TRUE(WalkTo(onTile, [&] { return killer->chasing(); })) << "try " << tries;
    }
    ASSERT_TRUE(killer->chasing());
    EXPECT_TRUE(door->enabled());
    EXPECT_FALSE(tile->awake());
    Play(0.6f);
    EXPECT_TRUE(killer->gameObject().activeSelf());

    // The avatar stands still: the killer walks the grid to it and its touch kills.
    const int lives = manager->Lives();
    // Ends at the death or after 10 s, whichever comes first; the check below tells the two apart.
    for (float t = 0; t < 10 && avatar->alive; t += Frame) Step(Frame);
    ASSERT_FALSE(avatar->alive);
    EXPECT_EQ(manager->Lives(), lives - 1);
    EXPECT_EQ(manager->livesUi->text, "LIVES " + std::to_string(lives - 1));
    Play(0.1f);
    // rfind from position 0 matches only at the start of the name, so any frame whose name begins
    // this way passes.
    EXPECT_EQ(avatar->GetComponent<nh::SpriteRenderer>()->sprite->name.rfind("maze/mirel-walk#Dead", 0), 0u);

    // 1.5 s later the maze restarts: the avatar lives at the start and the killer is gone.
    Play(1.6f);
    // 1.7 s have been played since the death, 0.1 s and then 1.6 s, which is past the restart.
    EXPECT_TRUE(avatar->alive);
    EXPECT_FALSE(killer->gameObject().activeSelf());
    EXPECT_FALSE(killer->chasing());
    EXPECT_LT(Vector3::Distance(avatar->transform().position(), maze.StartPt->position()), 0.01f);
}

} // namespace
