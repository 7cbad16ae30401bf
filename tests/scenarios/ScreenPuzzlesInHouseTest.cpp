/*
 * Solves both bedroom screens through the camera and the mouse. Canvas positions are turned into
 * points in the house, the view is aimed at them, and the click goes to the middle of the picture.
 * Solution plans the tile clicks from the puzzle's current arrangement, so the test works for
 * whatever scramble the house starts with. The order matters: the panel ignores keys until the
 * solved tiles have powered it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <queue>
#include <string>
#include <vector>

#include "engine/base/Mathf.h"
#include "engine/input/InjectedInputBackend.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "player/FirstPersonController.h"
#include "tests/scenarios/HouseScenario.h"
#include "world/screens/ShutdownCombination.h"
#include "world/screens/SlidePuzzle.h"
#include "world/screens/VirtualScreen.h"

namespace {

using nh::GameObject;
using nh::Vector2;
using nh::Vector3;

// The bedroom's two screens as shipped: the player walks up, solves the sliding tiles by clicking on the
// screen's picture, and then keys the code the solved tiles show into the panel beside it.
class ScreenPuzzlesInHouseTest : public nh::test::HouseScenario {
protected:
    // Turns the view onto a point, as the mouse would.
    void AimAt(OrsolinClone::FirstPersonController& body, GameObject& player, Vector3 target) {
        // The second pass measures again from where the camera stands after the first turn, which
        // corrects the angles if turning the body moved it.
        for (int pass = 0; pass < 2; ++pass) {
            const Vector3 to = target - nh::Camera::main()->transform().position();
            // Yaw 0 looks along +Z, hence x before z: a target at (1, 0, 1) from the eye gives 45
            // degrees.
            const float yaw = std::atan2(to.x, to.z) * nh::Mathf::Rad2Deg;
            // Pitch is negated because a positive turn about X looks down, so a target above the
            // eye needs a negative angle.
            const float pitch = -std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z)) * nh::Mathf::Rad2Deg;
            // Mouse look holds its own target rotations, so they are set together with the
            // player's transform to keep the two in agreement.
            body.mouseLook.characterTargetRot = nh::Quaternion::Euler(0, yaw, 0);
            body.mouseLook.cameraTargetRot = nh::Quaternion::Euler(pitch, 0, 0);
            player.transform().SetRotation(nh::Quaternion::Euler(0, yaw, 0));
            PlayFrames(3);
        }
    }
    // The point of the house where a canvas point shows on a screen (a quad facing -Z, uv across it).
    static Vector3 OnScreen(const GameObject& screen, Vector2 canvasPoint, Vector2 canvasSize) {
        const Vector3 scale = screen.transform().localScale();
        // Canvas points count from the centre, so u and v run from -0.5 to 0.5. On a 512 wide
        // canvas x = 128 gives u = 0.25, a quarter of the quad's width right of its middle.
        const float u = canvasPoint.x / canvasSize.x, v = canvasPoint.y / canvasSize.y;
        return screen.transform().position() + Vector3{u * scale.x, v * scale.y, 0};
    }
    void ClickOn(OrsolinClone::FirstPersonController& body, GameObject& player, Vector3 target) {
        AimAt(body, player, target);
        const nh::Camera* eye = nh::Camera::main();
        // After aiming, the target lies in the middle of the picture, so the pointer goes to half
        // the camera's pixel size.
        keys().MouseMove({eye->pixelWidth() * 0.5f, eye->pixelHeight() * 0.5f});
        keys().MouseButton(0, true);
        PlayFrames(1);
        keys().MouseButton(0, false);
        PlayFrames(2);
    }
    // The cells to click, in order, to bring the tiles home: a breadth-first search over the arrangements.
    static std::vector<int> Solution(const SlidePuzzle& puzzle) {
        const int cells = puzzle.Factor * puzzle.Factor;
        std::string start(size_t(cells), '?'), goal(size_t(cells), '?');
        for (int i = 0; i < cells; ++i) {
            // An arrangement is a string with one letter per cell: 'a' plus the piece's Id, or '_'
            // where the cell holds no piece. With Factor 3 the goal is "abcdefgh_".
            const SlidePiece* piece = puzzle.Grid[size_t(i)]->Piece.Get();
            start[size_t(i)] = piece ? char('a' + piece->Id) : '_';
            goal[size_t(i)] = i == cells - 1 ? '_' : char('a' + i);
        }
        // Maps each arrangement found to the one before it and the cell clicked to get there. The
        // start carries -1, which ends the walk back.
        std::map<std::string, std::pair<std::string, int>> from{{start, {"", -1}}};
        std::queue<std::string> open;
        open.push(start);
        std::vector<int> around;
        while (!open.empty() && !from.count(goal)) {
            const std::string at = open.front();
            open.pop();
            const int blank = int(at.find('_'));
            SlideNeighbours(blank, puzzle.Factor, around);
            for (int cell : around) {
                std::string next = at;
                std::swap(next[size_t(blank)], next[size_t(cell)]);
                // emplace succeeds only the first time an arrangement is met. Since the search
                // goes out one click at a time, that first way is also a shortest one.
                if (from.emplace(next, std::make_pair(at, cell)).second) open.push(next);
            }
        }
        std::vector<int> clicks;
        // Walks back from the goal, putting each click in front so that the list reads from the
        // start. It stays empty if the tiles are already home or the goal was not reached.
        for (std::string at = goal; from.count(at) && from[at].second >= 0; at = from[at].first)
            clicks.insert(clicks.begin(), from[at].second);
        return clicks;
    }
};

TEST_F(ScreenPuzzlesInHouseTest, ClickingTheTilesHomeOpensALockerAndPowersThePanelWhoseCodeOpensTheOther) {
    LoadHouse();
    Play(0.5f);
    GameObject* player = GameObject::Find("Player");
    GameObject* slideScreen = GameObject::Find("SlidePuzzleScreen");
    GameObject* panelScreen = GameObject::Find("ShutdownPanelScreen");
    GameObject* slideCanvas = GameObject::Find("SlidePuzzleCanvas");
    GameObject* panelCanvas = GameObject::Find("ShutdownPanelCanvas");
    GameObject* leftDoor = GameObject::Find("ScreenLockerDoorLeft");
    GameObject* rightDoor = GameObject::Find("ScreenLockerDoorRight");
    ASSERT_TRUE(player && slideScreen && panelScreen && slideCanvas && panelCanvas && leftDoor && rightDoor);
    auto* body = player->GetComponent<OrsolinClone::FirstPersonController>();
    auto* puzzle = slideCanvas->GetComponent<SlidePuzzle>();
    auto* panel = panelCanvas->GetComponent<ShutdownCombination>();
    ASSERT_TRUE(body && puzzle && panel);

    StandFacing(*player, *body, slideScreen->transform().position(),
                slideScreen->transform().position() + Vector3{0.5f, 0, -2}, 1.0f);
    EXPECT_TRUE(slideScreen->GetComponent<VirtualScreen>()->isUsing) << "standing at the screens puts them in use";
    EXPECT_TRUE(panelScreen->GetComponent<VirtualScreen>()->isUsing);

    // Finds a key by its object's name and gives its place in the house. An unknown name records a
    // failure and returns the origin.
    auto panelKey = [&](const char* name) {
        for (const auto& button : panel->buttons)
            if (button->gameObject().name() == name) {
                const Vector2 at = button->GetComponent<nh::RectTransform>()->anchoredPosition;
                return OnScreen(*panelScreen, at, {600, 400});
            }
        ADD_FAILURE() << name;
        return Vector3{};
    };
    ClickOn(*body, *player, panelKey("3"));
    EXPECT_EQ(panel->current, "") << "the panel takes no code before it is powered";

    const std::vector<int> clicks = Solution(*puzzle);
    ASSERT_LT(clicks.size(), 40u);
    for (int cell : clicks) {
        const int blankBefore = puzzle->BlankSpace;
        const Vector2 at = puzzle->Grid[size_t(cell)]->GetComponent<nh::RectTransform>()->anchoredPosition;
        ClickOn(*body, *player, OnScreen(*slideScreen, at, {512, 512}));
        // A clicked tile slides into the blank, so its cell becomes the new blank. The test stops
        // at a miss, because the remaining clicks were planned from this arrangement.
        ASSERT_EQ(puzzle->BlankSpace, cell) << "a click on cell " << cell << " next to blank " << blankBefore;
    }
    if (clicks.empty()) puzzle->CheckSolution(); // scrambled back home: the first click would tell
    EXPECT_FALSE(leftDoor->activeSelf()) << "the solved tiles open the left locker";
    EXPECT_TRUE(panel->PowerActivated) << "and power the panel";
    // Power alone must not open the right locker. That takes the code keyed in below.
    EXPECT_TRUE(rightDoor->activeSelf());

    // The code starts with 3, so 2 is wrong as a first key. The empty entry lets the full code 3,
    // 1, 4, 2 follow without any reset.
    ClickOn(*body, *player, panelKey("2"));
    EXPECT_EQ(panel->current, "") << "a wrong key fails and the panel starts again";
    for (const char* key : {"3", "1", "4", "2"}) ClickOn(*body, *player, panelKey(key));
    EXPECT_FALSE(rightDoor->activeSelf()) << "the code opens the right locker";
}

} // namespace
