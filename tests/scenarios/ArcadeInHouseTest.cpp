#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "interactables/StateInteractable.h"
#include "player/InteractionSystem.h"
#include "player/PlayerStates.h"
#include "tests/scenarios/HouseScenario.h"
#include "world/maze/ArcadeCabinet.h"
#include "world/maze/Mirel.h"
#include "world/maze/ZuvKey.h"
#include "world/maze/ZuvKiller.h"
#include "world/maze/ZuvManager.h"
#include "world/maze/ZuvMaze.h"

namespace {

using nh::GameObject;
using nh::Vector2;
using nh::Vector3;
using States = ZuvManager::States;

// The house's arcade cabinet played from the hall's side of the bedroom: the player sits down at it,
// drops a coin and walks the first maze's avatar through its keys to the exit with the arrow keys of the
// shipped maps, steering along a path worked out over the maze's own layout.
class ArcadeInHouseTest : public nh::test::HouseScenario {
protected:
    ArcadeInHouseTest() {
        // The keys' shuffle is seeded from the wall clock's millisecond: pinned, so the run repeats.
        nh::WallClock::SetSource([] { return int64_t(1700000000417); });
    }
    ~ArcadeInHouseTest() override { nh::WallClock::ResetSource(); }

    void SitDown() {
        LoadHouseInEnglish();
        GameObject* playerObject = GameObject::Find("Player");
        ASSERT_NE(playerObject, nullptr);
        states = playerObject->GetComponent<OrsolinClone::PlayerStates>();
        look = playerObject->GetComponent<OrsolinClone::InteractionSystem>();
        auto* body = playerObject->GetComponent<OrsolinClone::FirstPersonController>();
        GameObject* cabinetBody = GameObject::Find("ArcadeCabinetBody");
        ASSERT_NE(cabinetBody, nullptr);
        cabinet = cabinetBody->GetComponent<ArcadeCabinet>();
        ASSERT_NE(cabinet, nullptr);
        manager = cabinet->manager.Get();
        ASSERT_NE(manager, nullptr);
        Play(0.5f);
        StandFacing(*playerObject, *body, cabinetBody->transform().position() + Vector3{0, 0.4f, 0},
                    cabinetBody->transform().position() + Vector3{-1, 0, 0});
        ASSERT_EQ(look->currentlyLookingAt.Get(), cabinetBody->GetComponent<OrsolinClone::StateInteractable>());
        EXPECT_EQ(look->interactionTextPsx->text, "Play the arcade");
        Press("E");
        Play(0.2f);
    }

    // The maze's walkable tiles and the route between two points over them, tile centre to tile centre.
    struct Grid {
        std::map<std::pair<int, int>, char> tiles; // (column, row) in the maze's tile grid
        Vector3 origin;                            // the maze object's position
        std::pair<int, int> TileOf(Vector3 p) const {
            return {int(std::floor(p.x - origin.x)), int(std::floor(-(p.y - origin.y)))};
        }
        Vector2 Centre(std::pair<int, int> t) const { return {origin.x + t.first + 0.5f, origin.y - t.second - 0.5f}; }
        // Spawn tiles and pick-ups are walked round where the maze allows, so the run meets no killer and
        // keeps its lives.
        bool Open(std::pair<int, int> t, bool strict) const {
            auto found = tiles.find(t);
            if (found == tiles.end()) return false;
            const char c = found->second;
            if (c == '#' || c == 'f' || c == 'D') return false;
            return !strict || (c != '*' && c != 'H' && c != '?');
        }
        std::vector<Vector2> Route(Vector3 from, Vector3 to) const {
            for (bool strict : {true, false}) {
                const auto start = TileOf(from), goal = TileOf(to);
                std::map<std::pair<int, int>, std::pair<int, int>> cameFrom{{start, start}};
                std::deque<std::pair<int, int>> open{start};
                while (!open.empty()) {
                    const auto at = open.front();
                    open.pop_front();
                    if (at == goal) break;
                    for (auto [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                        const std::pair<int, int> next{at.first + dx, at.second + dy};
                        if ((next == goal || Open(next, strict)) && !cameFrom.count(next)) {
                            cameFrom[next] = at;
                            open.push_back(next);
                        }
                    }
                }
                if (!cameFrom.count(goal)) continue;
                std::vector<Vector2> path;
                for (auto at = goal; at != start; at = cameFrom[at]) path.push_back(Centre(at));
                std::reverse(path.begin(), path.end());
                return path;
            }
            return {};
        }
    };

    Grid GridOf(const ZuvMaze& maze) {
        Grid grid;
        grid.origin = maze.transform().position();
        for (const ZuvMazeLayout::Room& room : maze.layout->rooms)
            for (int row = 0; row < room.height(); ++row)
                for (int column = 0; column < room.width(); ++column)
                    grid.tiles[{room.originX + column, room.originY + row}] = room.rows[size_t(row)][size_t(column)];
        return grid;
    }

    void Hold(const char* key, bool down) {
        bool& held = heldKeys[key];
        if (held == down) return;
        held = down;
        if (down)
            keys().KeyDown(key);
        else
            keys().KeyUp(key);
    }
    void ReleaseAll() {
        for (const char* key : {"Up Arrow", "Down Arrow", "Left Arrow", "Right Arrow", "W", "A", "S", "D"})
            Hold(key, false);
    }

    // Steers the avatar with W, A, S and D from tile centre to tile centre until it stands on the last one or
    // `until` holds; false when that takes longer than the time allowed.
    template <class Done>
    bool WalkTo(Mirel& avatar, const std::vector<Vector2>& path, Done until, float seconds = 40.0f) {
        size_t next = 0;
        for (float t = 0; t < seconds; t += Frame) {
            if (until()) {
                ReleaseAll();
                return true;
            }
            if (next >= path.size()) break;
            const Vector3 at = avatar.transform().position();
            const Vector2 to = path[next] - Vector2{at.x, at.y};
            if (std::abs(to.x) < 0.12f && std::abs(to.y) < 0.12f) {
                ++next;
                continue;
            }
            Hold("D", to.x > 0.08f);
            Hold("A", to.x < -0.08f);
            Hold("W", to.y > 0.08f);
            Hold("S", to.y < -0.08f);
            Step(Frame);
        }
        ReleaseAll();
        return until();
    }

    OrsolinClone::PlayerStates* states = nullptr;
    OrsolinClone::InteractionSystem* look = nullptr;
    ArcadeCabinet* cabinet = nullptr;
    ZuvManager* manager = nullptr;
    std::map<std::string, bool> heldKeys;
};

TEST_F(ArcadeInHouseTest, APlayerSitsAtTheCabinetDropsACoinAndWalksTheFirstMazeFromItsKeysToTheExit) {
    SitDown();
    EXPECT_EQ(states->StateCheck(), OrsolinClone::PlayerMode::ArcadeGame);
    EXPECT_TRUE(manager->inputToggle);
    EXPECT_EQ(manager->state(), States::TitleScreen);
    EXPECT_EQ(manager->Lives(), 0);

    Press("Enter");
    Play(1.4f);
    ASSERT_EQ(manager->state(), States::Gameplay);
    EXPECT_EQ(manager->Lives(), 2);
    EXPECT_EQ(manager->livesUi->text, "LIVES 2");
    Play(0.2f);
    ZuvMaze& maze = *manager->mazes[0].Get();
    ASSERT_EQ(manager->mazeCurrent.Get(), &maze);
    Mirel& avatar = *manager->player.Get();
    ASSERT_TRUE(avatar.alive);
    const Grid grid = GridOf(maze);

    // Nearest key first, each taken by walking onto it.
    for (int taken = 0; taken < 3; ++taken) {
        ZuvKey* nearest = nullptr;
        size_t best = SIZE_MAX;
        for (const auto& ref : manager->keys) {
            ZuvKey* key = ref.Get();
            if (!key || !key->gameObject().activeSelf()) continue;
            const size_t length = grid.Route(avatar.transform().position(), key->transform().position()).size();
            if (length < best) best = length, nearest = key;
        }
        ASSERT_NE(nearest, nullptr);
        const auto route = grid.Route(avatar.transform().position(), nearest->transform().position());
        ASSERT_FALSE(route.empty());
        ASSERT_TRUE(WalkTo(avatar, route, [&] { return !nearest->gameObject().activeSelf(); })) << "key " << taken;
        EXPECT_EQ(manager->Score(), 1000 * (taken + 1));
    }
    EXPECT_TRUE(manager->exitUnlocked);
    EXPECT_EQ(manager->scoreUi->text, "3000");

    const auto toExit = grid.Route(avatar.transform().position(), manager->exitPt->position());
    // The exit lies in the second room: the doorway shows it and moves the camera there on the way.
    bool sawSecondRoom = false;
    ASSERT_TRUE(WalkTo(avatar, toExit, [&] {
        if (manager->mazeNumber == 0 && manager->roomCurrent == 1)
            sawSecondRoom = manager->camera->transform().position() == maze.Rooms[1].CameraPt->position() &&
                            maze.Rooms[1].room->activeSelf() && !maze.Rooms[0].room->activeSelf();
        return manager->mazeNumber == 1;
    }));
    EXPECT_TRUE(sawSecondRoom);
    EXPECT_EQ(manager->mazeCurrent.Get(), manager->mazes[1].Get());
    EXPECT_EQ(manager->Score(), 3000);
    EXPECT_EQ(manager->Lives(), 2);
    EXPECT_EQ(manager->livesUi->text, "LIVES 2");
    Play(0.1f);
    EXPECT_TRUE(manager->mazes[1]->TextDisplayBetweenLevels->activeSelf());

    // Escape gets up from the cabinet: the player walks again and the game keeps its place.
    Press("Escape");
    Play(0.2f);
    EXPECT_EQ(states->StateCheck(), OrsolinClone::PlayerMode::Normal);
    EXPECT_FALSE(manager->inputToggle);
    EXPECT_FALSE(avatar.InputToggle);
    EXPECT_EQ(look->interactionTextPsx->text, "Play the arcade");
    EXPECT_EQ(manager->mazeNumber, 1);
}

TEST_F(ArcadeInHouseTest, TheCabinetScreenShowsWhatTheMiniGamesCameraDraws) {
    SitDown();
    GameObject* screen = GameObject::Find("ArcadeCabinetScreen");
    ASSERT_NE(screen, nullptr);
    GameObject* view = GameObject::Find("Plain"); // the set-up the video effects start on
    ASSERT_NE(view, nullptr);
    auto* camera = view->GetComponent<nh::Camera>();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->targetTexture, nullptr);
    auto* renderer = screen->GetComponent<nh::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->sharedMaterial()->GetTexture("_MainTex").get(),
              static_cast<nh::Texture*>(camera->targetTexture.get()));
    // On the title the camera frames the title maze behind the logo, where the killer walks its rounds.
    EXPECT_TRUE(manager->mazeTitleScreen->activeSelf());
    EXPECT_EQ(manager->camera->transform().position(), manager->cameraPtTitle->position());
    ZuvKiller* killer = manager->killer.Get();
    ASSERT_NE(killer, nullptr);
    EXPECT_TRUE(killer->gameObject().activeSelf());
    const Vector3 before = killer->transform().position();
    Play(1.0f);
    EXPECT_GT((killer->transform().position() - before).magnitude(), 0.5f);
}

} // namespace
