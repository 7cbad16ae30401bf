#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "characters/Health.h"
#include "engine/base/Format.h"
#include "engine/base/Random.h"
#include "engine/base/StaticResets.h"
#include "engine/graph/GraphOwner.h"
#include "engine/input/ReplayInputBackend.h"
#include "engine/nav/NavMesh.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/ui/RectTransform.h"
#include "interactables/ItemInteractable.h"
#include "interactables/StateInteractable.h"
#include "player/InteractionSystem.h"
#include "player/Inventory.h"
#include "player/PlayerStates.h"
#include "player/fpsHealth.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

using OrsolinClone::InteractionSystem;
using OrsolinClone::Inventory;
using OrsolinClone::PlayerStates;

constexpr uint32_t Seed = 4141;

// The game's main road as a player plays it, from the start-up scene to the credits and back to the title: the
// title's new game, the opening, the hunt (the killer comes at the player from the bedroom and falls to the
// revolver from the kitchen's range table), the walk to the front door's key in the study of locks, and out
// through the front door. The player is driven only by input (the mouse on the menus, the keys and mouse look in
// the house), steered by a pilot that reads where things are, so small changes to the house move the road with
// them; each leg is a checkpoint that names where the road broke. The whole run is recorded as the game's
// --record writes it, then played again from the file in a fresh world, as --replay does, and must follow the
// road frame for frame.
class MainRoadTest : public HouseScenario {
protected:
    MainRoadTest() { withKiller = true; }
    ~MainRoadTest() override { std::filesystem::remove(recording); }

    static std::string ActiveScene() {
        Scene* scene = SceneManager::GetActiveScene();
        return scene ? scene->name() : std::string("none");
    }
    static GameObject* Below(GameObject* root, std::string_view name) {
        if (!root) return nullptr;
        if (root->name() == name) return root;
        for (Transform* child : root->transform().children())
            if (GameObject* found = Below(&child->gameObject(), name)) return found;
        return nullptr;
    }
    void Frame() {
        Step(HouseScenario::Frame);
        ++frames;
        TraceFrame();
    }
    // Plays until `done` holds; false when `seconds` run out first.
    bool PlayUntil(const std::function<bool()>& done, float seconds) {
        for (float t = 0; t < seconds; t += HouseScenario::Frame) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    void Wait(float seconds) {
        for (float t = 0; t < seconds; t += HouseScenario::Frame) Frame();
    }
    void Tap(const char* key) {
        keys().KeyDown(key);
        Frame();
        keys().KeyUp(key);
        Frame();
    }
    // A left click in the middle of a menu element.
    void Click(GameObject* element) {
        ASSERT_NE(element, nullptr);
        ASSERT_TRUE(element->activeInHierarchy()) << element->name() << " is not on screen";
        Frame();
        keys().MouseMove(element->GetComponent<RectTransform>()->screenRect().center());
        Frame();
        keys().MouseButton(0, true);
        Frame();
        keys().MouseButton(0, false);
        Frame();
    }

    // --- the pilot: the player's body turned by mouse motion and walked by W ---
    GameObject& Player() { return *GameObject::Find("Player"); }
    Vector3 Feet() { return Player().transform().position(); }
    static float Yaw(const Vector3& forward) { return std::atan2(forward.x, forward.z) * Mathf::Rad2Deg; }
    static float Pitch(const Vector3& forward) {
        return -std::atan2(forward.y, std::sqrt(forward.x * forward.x + forward.z * forward.z)) * Mathf::Rad2Deg;
    }
    static float Wrap(float degrees) {
        while (degrees > 180) degrees -= 360;
        while (degrees < -180) degrees += 360;
        return degrees;
    }
    // How many degrees of yaw and pitch one pixel of mouse motion turns, measured once as a player finds
    // out by moving the mouse, so that the settings' sensitivity may change.
    void Calibrate() {
        const Vector3 before = Camera::main()->transform().forward();
        keys().MouseMotion({20, 10});
        Frame();
        Frame();
        const Vector3 after = Camera::main()->transform().forward();
        yawPerPixel = Wrap(Yaw(after) - Yaw(before)) / 20;
        pitchPerPixel = (Pitch(after) - Pitch(before)) / 10;
        ASSERT_GT(std::abs(yawPerPixel), 0.001f) << "the mouse does not turn the player";
        ASSERT_GT(std::abs(pitchPerPixel), 0.001f) << "the mouse does not tilt the view";
    }
    // One frame's mouse motion that turns the view toward `target`, at most `limit` degrees; the error left.
    float Steer(const Vector3& target, bool pitchToo, float limit = 12) {
        const Vector3 eye = Camera::main()->transform().position();
        const Vector3 forward = Camera::main()->transform().forward();
        const Vector3 to = target - eye;
        const float yawError = Wrap(Yaw(to) - Yaw(forward));
        const float pitchError = pitchToo ? Pitch(to) - Pitch(forward) : -Pitch(forward);
        keys().MouseMotion(
            {std::clamp(yawError, -limit, limit) / yawPerPixel, std::clamp(pitchError, -limit, limit) / pitchPerPixel});
        return std::max(std::abs(yawError), pitchToo ? std::abs(pitchError) : 0.0f);
    }
    // Turns the view onto `target` and holds it there a moment.
    bool LookAt(const Vector3& target, float seconds = 3) {
        int steady = 0;
        return PlayUntil(
            [&] {
                steady = Steer(target, true, 6) < 1.0f ? steady + 1 : 0;
                return steady >= 4;
            },
            seconds);
    }
    // Walks along the navigation mesh's path to `target` (its floor point), holding W while the view is on the
    // next corner and turning on the spot where it is not; true once within `near` metres.
    bool WalkTo(Vector3 target, float near, float seconds, std::string& where) {
        target.y = 0;
        NavMeshPath path;
        std::vector<Vector3> corners;
        float planned = -100, stuckSince = static_cast<float>(frames) * HouseScenario::Frame;
        Vector3 lastFeet = Feet();
        bool walking = false;
        int sidesteps = 0;
        auto flat = [](Vector3 v) {
            v.y = 0;
            return v;
        };
        const bool arrived = PlayUntil(
            [&] {
                const Vector3 feet = Feet();
                if (flat(target - feet).magnitude() < near) return true;
                const float now = static_cast<float>(frames) * HouseScenario::Frame;
                if (now - planned > 1.0f) { // plan again now and then: doors swing, things get in the way
                    planned = now;
                    corners.clear();
                    if (NavMesh::CalculatePath(feet, target, NavMesh::AllAreas, path) && !path.corners().empty())
                        corners.assign(path.corners().begin() + 1, path.corners().end());
                    if (corners.empty()) corners.push_back(target);
                }
                while (corners.size() > 1 && flat(corners.front() - feet).magnitude() < 0.35f)
                    corners.erase(corners.begin());
                Vector3 next = corners.front();
                next.y = Camera::main()->transform().position().y;
                const float error = Steer(next, false);
                const bool go = error < 35;
                if (go != walking) {
                    go ? keys().KeyDown("W") : keys().KeyUp("W");
                    walking = go;
                }
                if (flat(feet - lastFeet).magnitude() > 0.4f) {
                    lastFeet = feet;
                    stuckSince = now;
                } else if (now - stuckSince > 8.0f) {
                    where = Str("stuck at ", feet.x, ",", feet.z);
                    return true;
                } else if (now - stuckSince > 1.5f) {
                    // Something in the way (a body on the floor, a door): step aside, as a player would.
                    ++sidesteps;
                    const char* side = sidesteps % 2 ? "D" : "A";
                    if (walking) keys().KeyUp("W");
                    walking = false;
                    keys().KeyDown("S");
                    keys().KeyDown(side);
                    Wait(0.4f);
                    keys().KeyUp("S");
                    Wait(0.3f);
                    keys().KeyUp(side);
                    planned = -100;
                    lastFeet = Feet();
                    stuckSince = static_cast<float>(frames) * HouseScenario::Frame;
                }
                return false;
            },
            seconds);
        if (walking) keys().KeyUp("W");
        Frame();
        const Vector3 feet = Feet();
        if (where.empty() && flat(target - feet).magnitude() >= near)
            where = Str(arrived ? "" : "out of time ", "at ", feet.x, ",", feet.z);
        return where.empty();
    }

    // The scene, and in the house where the player stands and how it is, every frame: the replay must match it.
    void TraceFrame() {
        GameObject* player = GameObject::Find("Player");
        trace.push_back({ActiveScene(), player ? player->transform().position() : Vector3::zero()});
    }
    static std::string LookedAt(InteractionSystem& look) {
        const Component* seen = look.currentlyLookingAt.Get();
        return seen ? seen->gameObject().name() : std::string("nothing");
    }
    // Fails the road at `leg` with what was seen there.
    void Broke(const std::string& leg, const std::string& detail) {
        FAIL() << "the main road broke at " << leg << " (frame " << frames << ", scene " << ActiveScene()
               << "): " << detail;
    }

    // The hunt: the killer starts in the bedroom, on the way to the key. The player takes the revolver from
    // the kitchen's range table, raises the sights and fires whenever the killer's chest is in them, until
    // it falls.
    bool FaceTheHunt() {
        std::string where;
        GameObject* gun = GameObject::Find("Revolver");
        GameObject* killer = GameObject::Find("Killer");
        if (!gun || !killer) return Broke("the hunt", "no Revolver or no Killer in the house"), false;
        Humanoid::Health* life = killer->GetComponent<Humanoid::Health>();
        if (!life) return Broke("the hunt", "the killer has no Health"), false;
        const Vector3 lying = gun->GetComponent<Collider>()->bounds().center;
        if (!WalkTo(lying, 0.9f, 30, where)) return Broke("the walk to the revolver", where), false;
        if (!LookAt(lying)) return Broke("the revolver", "it is not under the player's eyes"), false;
        Tap("E");
        Wait(1.0f);
        Inventory* inventory = Player().GetComponent<Inventory>();
        if (inventory->EquippedItem.Get() != gun->GetComponent<OrsolinClone::ItemInteractable>())
            return Broke("the revolver", "E did not put it in hand"), false;
        keys().MouseButton(1, true); // the sights come up
        Frame();
        keys().MouseButton(1, false);
        Wait(0.6f);
        int shots = 0;
        float sinceShot = 10;
        const bool felled = PlayUntil(
            [&] {
                if (life->GetCurrentHealth() <= 0) return true;
                const Vector3 chest = killer->transform().position() + Vector3{0, 1.3f, 0};
                const float error = Steer(chest, true, 8);
                sinceShot += HouseScenario::Frame;
                if (error < 1.5f && sinceShot > 0.6f && (chest - Feet()).magnitude() < 14 && shots < 6) {
                    keys().MouseButton(0, true);
                    Frame();
                    keys().MouseButton(0, false);
                    ++shots;
                    sinceShot = 0;
                }
                return false;
            },
            60);
        if (!felled)
            return Broke("the hunt", Str("the killer still stands after ", shots, " shots with ",
                                         life->GetCurrentHealth(), " health; the player has ", health->healthMeter)),
                   false;
        Wait(1.0f);
        keys().MouseButton(1, true); // the sights go down again
        Frame();
        keys().MouseButton(1, false);
        Wait(0.5f);
        // Empty hands again: the wheel steps through what is carried to the empty hand.
        if (!PlayUntil(
                [&] {
                    if (!inventory->EquippedItem.Get()) return true;
                    keys().MouseWheel(1);
                    Wait(0.3f);
                    return false;
                },
                4))
            return Broke("the hunt", "the mouse wheel never put the revolver away"), false;
        return true;
    }

    // The whole road, played by input; the checkpoints fail with where it broke.
    void PlayTheRoad() {
        LoadInEnglish("StartUp");

        if (!PlayUntil([] { return ActiveScene() == "Title"; }, 3)) return Broke("the start-up", "no title");
        Wait(0.3f);
        GameObject* title = GameObject::Find("TitleMenu");
        if (!title) return Broke("the title", "no TitleMenu");
        Click(Below(title, "NewGameButton"));
        Click(Below(title, "DifficultyMedium"));
        Click(Below(title, "NewGameSlot0Start"));
        if (HasFatalFailure()) return;
        if (!PlayUntil([] { return ActiveScene() == "House"; }, 10))
            return Broke("the title's new game", "the house did not open");

        PlayerStates* states = Player().GetComponent<PlayerStates>();
        if (!PlayUntil([&] { return states->StateCheck() == PlayerStates::States::Normal; }, 10))
            return Broke("the opening", "the player never got the house");
        Wait(0.5f);
        Calibrate();
        if (HasFatalFailure()) return;
        health = Player().GetComponent<OrsolinClone::fpsHealth>();

        if (!FaceTheHunt()) return;

        GameObject* key = GameObject::Find("FrontDoorKey");
        if (!key) return Broke("the hunt", "no FrontDoorKey in the house");
        std::string where;
        if (!WalkTo(key->transform().position(), 0.9f, 60, where))
            return Broke("the walk to the front door's key", where);
        InteractionSystem* look = Player().GetComponent<InteractionSystem>();
        if (!LookAt(key->transform().position())) return Broke("the front door's key", "the view never settled on it");
        if (look->currentlyLookingAt.Get() != key->GetComponent<OrsolinClone::ItemInteractable>())
            return Broke("the front door's key", Str("the player looks at ", LookedAt(*look), " instead"));
        Tap("E");
        Wait(1.0f);
        if (!Player().GetComponent<Inventory>()->CheckForItem("FrontDoorKey"))
            return Broke("the front door's key", "E did not take it");

        GameObject* exit = GameObject::Find("FrontDoorExit");
        if (!exit) return Broke("the way out", "no FrontDoorExit in the house");
        Vector3 inside = exit->transform().position() + Vector3{0, 0, 1.3f};
        if (!WalkTo(inside, 0.5f, 60, where)) return Broke("the walk back to the front door", where);
        if (!LookAt(exit->transform().position() + Vector3{0, 0.6f, 0}))
            return Broke("the front door", "the view never settled on it");
        if (look->currentlyLookingAt.Get() != exit->GetComponent<OrsolinClone::StateInteractable>())
            return Broke("the front door", Str("the player looks at ", LookedAt(*look), " instead"));
        Tap("E");
        GameObject* credits = GameObject::Find("Credits");
        GameObject* canvas = credits ? Below(credits, "CreditsCanvas") : nullptr;
        if (!canvas) return Broke("the front door", "no credits in the house");
        if (!PlayUntil([&] { return canvas->activeInHierarchy(); }, 6))
            return Broke("the front door", "opening it with its key rolled no credits");
        if (!PlayUntil([] { return ActiveScene() == "StartUp"; }, 30))
            return Broke("the credits", "they never went back to the start");
        if (!PlayUntil([] { return ActiveScene() == "Title"; }, 3))
            return Broke("the start after the credits", "no title");
        Wait(0.5f);
        ended = true;
    }

    std::string recording = (data.parent_path() / (data.filename().string() + ".road.jsonl")).string();
    struct Trace {
        std::string scene;
        Vector3 at;
    };
    std::vector<Trace> trace;
    OrsolinClone::fpsHealth* health = nullptr;
    float yawPerPixel = 0, pitchPerPixel = 0;
    long frames = 0;
    bool ended = false;
};

TEST_F(MainRoadTest, ANewGamePlaysThroughTheHuntToTheFrontDoorAndTheCreditsAndItsRecordingReplaysFrameForFrame) {
    Random::InitState(Seed);
    std::string error;
    ASSERT_TRUE(InputSystem::Of(world()).StartRecording(recording, Seed, error, "StartUp")) << error;
    PlayTheRoad();
    InputSystem::Of(world()).StopRecording();
    ASSERT_TRUE(ended);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines().back().text);
    const std::vector<Trace> played = std::move(trace);
    trace.clear();

    // The recording played again as --replay plays it: a fresh world and data folder, the recorded seed and
    // scene, each frame stepped by its recorded time, with no pilot.
    ResetWorld();
    StaticResets::ResetAll();
    std::filesystem::remove_all(data);
    DataFolder::Set(data.string());
    auto replay = std::make_unique<ReplayInputBackend>();
    ASSERT_TRUE(replay->Load(recording, error)) << error;
    ReplayInputBackend& playing = *replay;
    ASSERT_EQ(playing.scene(), "StartUp");
    Random::InitState(static_cast<uint32_t>(playing.seed()));
    Connect();
    LoadInputMaps();
    UiSystem::Of(world()).SetScreenSize({1280, 720});
    InputSystem::Of(world()).SetBackend(std::move(replay));
    LoadScene(playing.scene());
    while (!playing.finished()) {
        Step(playing.NextDelta(1.f));
        TraceFrame();
    }
    ASSERT_EQ(trace.size(), played.size()) << "the replay ran as many frames as the road";
    // Frame for frame: the same scenes, the player at the same spot, through to the title again.
    for (size_t i = 0; i < played.size(); ++i) {
        ASSERT_EQ(trace[i].scene, played[i].scene) << "the replay left the road at frame " << i + 1;
        ASSERT_EQ(trace[i].at, played[i].at) << "the replay left the road at frame " << i + 1;
    }
}

} // namespace
} // namespace nh::test
