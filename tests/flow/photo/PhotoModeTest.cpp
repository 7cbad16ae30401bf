/*
 * Builds a photo mode rig in a test world and checks how it is unlocked, entered, used and left.
 * Camera pieces write a found flag and a running count to the achievement file, and the manager
 * reads that count when it starts and hears of new pieces while it runs. Entering swaps cameras,
 * input maps and time scale, and leaving has to undo each of these. Save files, the data folder
 * and the messages are static and outlive a test, so the fixture sets them up in its constructor
 * and undoes them in its destructor. Tests that need the rig call MakeManager first; the others
 * work without it.
 */
#include "flow/photo/PhotoModeManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/effects/VHSPostProcessEffectModified.h"
#include "core/hub/Message.h"
#include "core/input/MobileController.h"
#include "core/save/SaveFile.h"
#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFilter.h"
#include "engine/render/Light.h"
#include "engine/render/Screen.h"
#include "engine/store/DataFolder.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "flow/photo/CameraPiece.h"
#include "flow/photo/PhotoCameraController.h"
#include "flow/photo/QUARL_UIControls.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

// The key and button that toggle photo mode are bound on the Default maps, and the picture, hide
// and mouse keys on the PhotoMode maps. Only Default is enabled at the start, so the photo keys do
// nothing until the maps are swapped. Actions such as Run and Look Horizontal are declared without
// a binding.
const char* PhotoInputConfig = R"({
  "actions": [
    {"name": "Strafe", "type": "Axis"}, {"name": "Move Vertical", "type": "Axis"}, {"name": "PhotoMode"},
    {"name": "PhotoPicture"}, {"name": "PhotoHideUI"}, {"name": "PhotoModeEnableMouse"}, {"name": "Run"},
    {"name": "Jump"}, {"name": "Crouch"}, {"name": "Peak Look", "type": "Axis"}, {"name": "Look Horizontal", "type": "Axis"},
    {"name": "Look Vertical", "type": "Axis"}
  ],
  "categories": [{"name": "Default", "enabledAtStart": true}, {"name": "PhotoMode"}],
  "maps": [
    {"category": "Default", "controller": "Keyboard", "bindings": [{"element": "P", "action": "PhotoMode"}]},
    {"category": "Default", "controller": "Joystick", "bindings": [{"element": "View Button", "action": "PhotoMode"}]},
    {"category": "PhotoMode", "controller": "Keyboard", "bindings": [
      {"element": "Enter", "action": "PhotoPicture"}, {"element": "H", "action": "PhotoHideUI"},
      {"element": "Left Alt", "action": "PhotoModeEnableMouse"}]},
    {"category": "PhotoMode", "controller": "Joystick", "bindings": [{"element": "A", "action": "PhotoPicture"}]}
  ]
})";

// A photo mode with its two cameras, interface, filters and lights, over a data folder of the test's own.
class PhotoModeTest : public WorldFixture {
public:
    // Keeps each notice with its display time, so that a test can check both the wording and the
    // seconds.
    void OnInfo(std::string text, float seconds) { infos.emplace_back(std::move(text), seconds); }
    void OnUnlocked(bool on) { unlocks.push_back(on); }

protected:
    PhotoModeTest() {
        // The process id and the test name keep tests that run side by side out of each other's
        // folders.
        folder =
            std::filesystem::temp_directory_path() / ("nh-photo-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes what an earlier run under the same name may have left, since a stored count
        // would change what unlocks.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // The folder is set before the save files are reset, so that what they load afterwards
        // comes from the test's own folder.
        DataFolder::Set(folder.string());
        SaveFile::Reset();
        InputConfig config;
        std::string error;
        EXPECT_TRUE(InputConfig::Parse(PhotoInputConfig, "photo.input.json", config, error)) << error;
        InputSystem::Of(world()).SetConfig(std::move(config));
        // The messages keep a pointer to this fixture, so each Add needs its matching Remove in
        // the destructor; a later raise would otherwise call a destroyed object.
        Message::DisplayTextInfo.Add(this, &PhotoModeTest::OnInfo);
        Message::PhotoModeUnlocked.Add(this, &PhotoModeTest::OnUnlocked);
    }
    ~PhotoModeTest() override {
        Message::DisplayTextInfo.Remove(this, &PhotoModeTest::OnInfo);
        Message::PhotoModeUnlocked.Remove(this, &PhotoModeTest::OnUnlocked);
        // The save files and the data folder let go of the directory before it is deleted.
        SaveFile::Reset();
        DataFolder::Reset();
        std::filesystem::remove_all(folder);
    }

    // The game camera, and the photo rig under the manager: rig root (manager, capsule) > yaw > roll > lens.
    PhotoModeManager& MakeManager() {
        // The game camera is a child of the player at a height of 1.6, which gives the photo
        // camera a starting point different from the player's own position.
        player = &Make("Player");
        gameCamera = &Make("GameCamera", &player->transform()).AddComponent<Camera>();
        gameCamera->transform().SetLocalPosition({0, 1.6f, 0});
        gameCamera->fieldOfView = 70;
        hidden = &Make("Hud");

        GameObject& rig = Make("PhotoMode");
        // The rig is wired while inactive, so the manager and the controls do not start before
        // their fields are set.
        rig.SetActive(false);
        GameObject& yaw = Make("Yaw", &rig.transform());
        GameObject& roll = Make("Roll", &yaw.transform());
        GameObject& lens = Make("Lens", &roll.transform());
        photoCamera = &lens.AddComponent<Camera>();
        camera = &lens.AddComponent<PhotoCameraController>();
        // The controller sits on the lens but is handed the yaw and roll objects above it, so
        // turning and rolling act on separate transforms.
        camera->holder = &yaw.transform();
        camera->rollHolder = &roll.transform();
        camera->player = &player->transform();
        screen = &lens.AddComponent<OldTvScreenFilter>();
        tube = &lens.AddComponent<OldTvTubeFilter>();
        crt = &lens.AddComponent<NtscCrtFilter>();
        blur = &lens.AddComponent<BlurFilter>();
        vhs = &lens.AddComponent<VHSPostProcessEffectModified>();

        GameObject& ui = Make("PhotoUi", &rig.transform());
        group = &ui.AddComponent<CanvasGroup>();
        GameObject& effects = Make("Effects", &ui.transform());
        desaturation = &Make("Desaturation", &effects.transform()).AddComponent<Slider>();
        // Sets the starting value without raising the change event. This is the value that
        // ResetAllSettings has to bring back.
        desaturation->SetValueWithoutNotify(1);
        desaturation->gameObject().AddComponent<QUARL_UISlider>();
        crtToggle = &Make("Crt", &effects.transform()).AddComponent<Toggle>();
        crtToggle->SetIsOnWithoutNotify(false);
        crtToggle->gameObject().AddComponent<QUARL_UIToggle>();
        curvature = &Make("Curvature", &ui.transform()).AddComponent<Slider>();
        GameObject& lights = Make("Lights", &ui.transform());
        point = &Make("AreaLight", &lights.transform()).AddComponent<Light>();
        spot = &Make("SpotLight", &lights.transform()).AddComponent<Light>();

        manager = &rig.AddComponent<PhotoModeManager>();
        manager->DefaultCamera = gameCamera;
        manager->PhotoModeCamera = photoCamera;
        manager->PhotoCameraController = camera;
        manager->UIHolder = &ui;
        manager->UICanvasGroup = group;
        manager->EffectsHolder = &effects.transform();
        manager->LightHolder = &lights.transform();
        manager->FirstSelectedUI = &desaturation->gameObject();
        manager->DisableForPhotoMode = {hidden};
        manager->oldTvScreen = screen;
        manager->oldTvTube = tube;
        manager->crtEffect = crt;
        manager->blurOptimized = blur;
        manager->VHSPostProcess = vhs;
        manager->CRTOptions = {curvature};
        manager->pointLight = point;
        manager->spotLight = spot;
        // The same slider also stands in CRTOptions, so both the CRT switch and the point light's
        // switch can change whether it is interactable. Check it right after the call under test.
        manager->pointLightOptions = {curvature};
        // Activating the rig and stepping once lets the manager start with everything assigned.
        // Pieces stored with Found must be in the file before this point to count at the start.
        rig.SetActive(true);
        Step();
        return *manager;
    }
    // Writes the count directly, without any piece being picked up.
    static void Found(int pieces) { SaveFile::GetAchievementFile().Save(PhotoModeManager::PiecesFoundKey, pieces); }
    CameraPiece& MakePiece(const std::string& id) {
        GameObject& object = Make(id);
        // The id has to be set before the piece starts, because the piece looks up its found flag
        // under that id and hides itself if it is set.
        object.SetActive(false);
        CameraPiece& piece = object.AddComponent<CameraPiece>();
        piece.SpecialItemID = id;
        object.SetActive(true);
        return piece;
    }
    InputPlayer& input() { return InputSystem::Of(world()).player(); }
    bool MapOn(ControllerType type, int id, const char* category) { return input().IsMapEnabled(type, id, category); }

    std::filesystem::path folder;
    std::vector<std::pair<std::string, float>> infos;
    std::vector<bool> unlocks;
    // The pointers below stay null until MakeManager has run. They refer to objects that live in
    // the world, so the fixture does not delete them.
    GameObject* player = nullptr;
    GameObject* hidden = nullptr;
    Camera* gameCamera = nullptr;
    Camera* photoCamera = nullptr;
    PhotoCameraController* camera = nullptr;
    PhotoModeManager* manager = nullptr;
    OldTvScreenFilter* screen = nullptr;
    OldTvTubeFilter* tube = nullptr;
    NtscCrtFilter* crt = nullptr;
    BlurFilter* blur = nullptr;
    VHSPostProcessEffectModified* vhs = nullptr;
    CanvasGroup* group = nullptr;
    Slider* desaturation = nullptr;
    Slider* curvature = nullptr;
    Toggle* crtToggle = nullptr;
    Light* point = nullptr;
    Light* spot = nullptr;
};

TEST_F(PhotoModeTest, TheStoredCountUnlocksAtStartFromThreePieces) {
    // The values lie on both sides of the limit: 2 is the last locked count, 3 the first unlocked
    // one, and 5 shows that a higher count stays unlocked.
    for (int pieces : {0, 2, 3, 5}) {
        SCOPED_TRACE(pieces);
        Found(pieces);
        unlocks.clear();
        GameObject& object = Make("Photo");
        PhotoModeManager& photo = object.AddComponent<PhotoModeManager>();
        Step();
        EXPECT_EQ(photo.isUnlocked, pieces >= 3);
        // Comparing the whole list also proves that the state is sent exactly once at each start,
        // and that a locked state is announced too.
        EXPECT_EQ(unlocks, std::vector<bool>{pieces >= 3}) << "the touch overlay hears the stored state";
        EXPECT_EQ(PhotoModeControl::Of(world()), &photo);
        // The old manager must be gone before the next pass, which expects PhotoModeControl::Of to
        // return the new one.
        world().Destroy(object);
        Step();
    }
}

TEST_F(PhotoModeTest, PiecesCountOnceEachShowProgressAndTheThirdUnlocksAtOnce) {
    MakeManager();
    CameraPiece& first = MakePiece("CameraPiece1");
    CameraPiece& second = MakePiece("CameraPiece2");
    CameraPiece& third = MakePiece("CameraPiece3");
    Step();
    // Drops the locked state that the manager announced when it started with no pieces.
    unlocks.clear();
    struct Pick {
        CameraPiece* piece;
        int count;
        bool unlocked;
        float seconds; // of the notice; 0: none
        const char* ends;
    };
    const Pick picks[] = {{&first, 1, false, 3, "1/3"},
                          {&first, 1, false, 0, ""}, // pressed again while it flies to the hand
                          {&second, 2, false, 3, "2/3"},
                          {&third, 3, true, 5, ""}};
    for (const Pick& pick : picks) {
        SCOPED_TRACE(pick.count);
        infos.clear();
        // The count, the flag and the notice are checked without a step in between, so Interact
        // has to do all of this before it returns.
        pick.piece->Interact();
        EXPECT_EQ(SaveFile::GetAchievementFile().Load(PhotoModeManager::PiecesFoundKey, 0), pick.count);
        EXPECT_TRUE(SaveFile::GetAchievementFile().Load(pick.piece->FoundKey(), false));
        EXPECT_EQ(manager->isUnlocked, pick.unlocked);
        if (pick.seconds == 0) {
            EXPECT_TRUE(infos.empty());
            // A repeated pick leaves no notice, so there is no first entry to look at.
            continue;
        }
        ASSERT_EQ(infos.size(), 1u);
        EXPECT_FLOAT_EQ(infos[0].second, pick.seconds);
        EXPECT_TRUE(infos[0].first.ends_with(pick.ends)) << infos[0].first;
    }
    // Over all four picks the message comes once, at the third piece; the first two send nothing,
    // not even a false.
    EXPECT_EQ(unlocks, std::vector<bool>{true});
    EXPECT_TRUE(KeyValueFile::FileExists(SaveFile::achievementCacheSettings)) << "the count is written to disk";
}

TEST_F(PhotoModeTest, APieceFoundInAnEarlierRunIsGoneInEverySlot) {
    // The flag is stored under the piece's id followed by _found, and it has to be there before
    // the piece starts.
    SaveFile::GetAchievementFile().Save("CameraPiece2_found", true);
    for (int slot : {0, 2}) {
        SCOPED_TRACE(slot);
        // Changing the slot must not hide the flag, because achievements are shared by all slots
        // while other progress belongs to one.
        SaveFile::SetCache(slot);
        CameraPiece& found = MakePiece("CameraPiece2");
        CameraPiece& fresh = MakePiece("CameraPiece1");
        Step();
        EXPECT_FALSE(found.gameObject().activeSelf());
        EXPECT_TRUE(fresh.gameObject().activeSelf());
    }
}

TEST_F(PhotoModeTest, PiecesStillCountInASceneWithoutPhotoMode) {
    CameraPiece& piece = MakePiece("CameraPiece1");
    Step();
    // The piece itself writes the count. The notice does not appear when there is no photo mode in
    // the world.
    piece.Interact();
    EXPECT_EQ(SaveFile::GetAchievementFile().Load(PhotoModeManager::PiecesFoundKey, 0), 1);
    EXPECT_TRUE(infos.empty());
}

TEST_F(PhotoModeTest, EnteringFreezesTimeSwapsTheCamerasAndLeavingPutsEverythingBack) {
    MakeManager();
    struct Case {
        float before, after;
    };
    // The slowed case shows that leaving restores the scale from before, since a plain return to 1
    // would pass the first case only.
    for (const Case c : {Case{1, 1}, Case{0.5f, 0.5f}}) {
        SCOPED_TRACE(c.before);
        Time::SetTimeScale(c.before);
        // Taken before entering, so that the three added handlers can be counted and their removal
        // checked. A handler left behind would add up with every visit.
        const size_t handlers = input().handlerCount();
        manager->SetPhotoMode(true);
        EXPECT_TRUE(manager->photoModeActive);
        EXPECT_FLOAT_EQ(Time::timeScale(), 0);
        EXPECT_FALSE(gameCamera->enabled());
        EXPECT_TRUE(photoCamera->enabled() && photoCamera->gameObject().activeSelf());
        EXPECT_FLOAT_EQ(photoCamera->fieldOfView, 70) << "the photo camera sees as the game camera did";
        EXPECT_FALSE(hidden->activeSelf());
        EXPECT_TRUE(manager->UIHolder->activeSelf());
        EXPECT_EQ(input().handlerCount(), handlers + 3);
        EXPECT_EQ(EventSystem::Of(world()).currentSelectedGameObject(), &desaturation->gameObject());
        EXPECT_EQ(camera->transform().position(), gameCamera->transform().position()) << "it starts at the eyes";
        EXPECT_EQ(InputSystem::Of(world()).cursorLockMode(), CursorLockMode::Locked);
        // A whole frame passes while the mode is on, so anything that sets the time scale again
        // during an update would show here.
        Step();
        EXPECT_FLOAT_EQ(Time::timeScale(), 0) << "time stays frozen while photo mode is on";

        manager->SetPhotoMode(false);
        EXPECT_FALSE(manager->photoModeActive);
        EXPECT_FLOAT_EQ(Time::timeScale(), c.after);
        EXPECT_TRUE(gameCamera->enabled());
        EXPECT_FALSE(photoCamera->gameObject().activeSelf());
        EXPECT_TRUE(hidden->activeSelf());
        EXPECT_FALSE(manager->UIHolder->activeSelf());
        EXPECT_EQ(input().handlerCount(), handlers);
        // The event system has to listen to the gameplay actions again, or menus would stay on the
        // photo mode's controls.
        EXPECT_EQ(EventSystem::Of(world()).horizontalAxis, "Strafe");
        EXPECT_EQ(EventSystem::Of(world()).verticalAxis, "Move Vertical");
        EXPECT_EQ(EventSystem::Of(world()).submitButton, "Action");
    }
    // A stored 0 stands for entering while time was already stopped; restoring it as it is would
    // leave the game frozen. Photo mode is off at this point, and the call still puts the time
    // back.
    manager->previousTimeScale = 0;
    manager->SetPhotoMode(false);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1) << "a stored time scale of 0 comes back as 1";
    EXPECT_FLOAT_EQ(manager->previousTimeScale, 1);
}

TEST_F(PhotoModeTest, PadsAndKeysSwapToThePhotoMapsAndLeavingAlwaysRestoresTheDefaults) {
    MakeManager();
    manager->SetPhotoMode(true);
    EXPECT_FALSE(MapOn(ControllerType::Keyboard, 0, "Default"));
    EXPECT_TRUE(MapOn(ControllerType::Keyboard, 0, "PhotoMode")) << "the picture key lives on the photo maps";
    manager->SetPhotoMode(false);

    // The id 4 instead of 0 shows that the swap uses the joystick's own id and not its place in a
    // list. The step lets the input system take in the new joystick.
    InputSystem::Of(world()).injected()->ConnectJoystick(4);
    Step();
    manager->SetPhotoMode(true);
    EXPECT_FALSE(MapOn(ControllerType::Joystick, 4, "Default"));
    EXPECT_TRUE(MapOn(ControllerType::Joystick, 4, "PhotoMode"));
    manager->SetPhotoMode(false);
    // The joystick and the keyboard are both checked, because leaving has to restore the two of
    // them whichever was used last.
    for (auto [type, id] : {std::pair{ControllerType::Joystick, 4}, std::pair{ControllerType::Keyboard, 0}}) {
        EXPECT_TRUE(MapOn(type, id, "Default"));
        EXPECT_FALSE(MapOn(type, id, "PhotoMode"));
    }
}

TEST_F(PhotoModeTest, ThePhotoKeysWorkOnlyWhilePhotoModeIsOn) {
    MakeManager();
    // The key goes down and up in separate frames, so a second call for the same key counts as a
    // new press and not as one long hold.
    auto press = [&](const char* key) {
        InputSystem::Of(world()).injected()->KeyDown(key);
        Step();
        InputSystem::Of(world()).injected()->KeyUp(key);
        Step();
    };
    manager->SetPhotoMode(true);
    press("H");
    EXPECT_FLOAT_EQ(group->alpha, 0);
    press("H");
    EXPECT_FLOAT_EQ(group->alpha, 0.3f) << "a hidden interface comes back faint";
    press("Left Alt");
    EXPECT_TRUE(manager->mouseControls);
    EXPECT_FALSE(camera->canControl) << "the mouse works the interface";
    EXPECT_EQ(InputSystem::Of(world()).cursorLockMode(), CursorLockMode::None);
    // Once the mode is off, H no longer toggles the interface, so the alpha keeps the 0.3 from the
    // second press.
    manager->SetPhotoMode(false);
    press("H");
    EXPECT_FLOAT_EQ(group->alpha, 0.3f);
}

TEST_F(PhotoModeTest, ASceneEndingInPhotoModeGivesTheTimeBack) {
    MakeManager();
    const size_t handlers = input().handlerCount();
    manager->SetPhotoMode(true);
    // The manager leaves photo mode and unsubscribes from within this raise. The event is static,
    // so a handler left on it would outlive the world.
    Message::SceneDestroyEvent.Raise();
    EXPECT_EQ(input().handlerCount(), handlers);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(Message::SceneDestroyEvent.HasHandlers());
}

TEST_F(PhotoModeTest, FilterAndLightHandlersSetTheirTargets) {
    MakeManager();
    ScreenSettings::Of(world()).current = {1280, 720, 0};
    // The size of 1440 is wider than the screen's 1280. It is logged but still applied, not cut
    // down to fit.
    manager->DisplaySize(1.5f);
    EXPECT_EQ(crt->DisplaySizeX, 1440);
    EXPECT_EQ(crt->DisplaySizeY, 720);
    EXPECT_TRUE(log.Contains("Going above screen width"));
    // The fraction is dropped and not rounded: 240.9 becomes 240, where rounding would give 241.
    manager->ScanLinesCount(240.9f);
    EXPECT_EQ(tube->scanlineCount, 240);
    manager->Desaturation(0.25f);
    EXPECT_FLOAT_EQ(screen->screenSaturation, 0.25f);
    for (auto [composite, mode] : {std::pair{true, 0}, std::pair{false, 5}}) {
        manager->VideoMode(composite);
        EXPECT_EQ(crt->VideoMode, mode);
    }
    // The flag is turned round on its way to the filter: four by three on means no stretching.
    manager->FourByThreeMode(true);
    EXPECT_FALSE(crt->StretchToDisplay);
    // The positive amount comes first on purpose. Zero and negative amounts switch the filter off
    // without writing the radius, so 2.5 is still there after the loop.
    for (auto [amount, on] : {std::pair{2.5f, true}, std::pair{0.0f, false}, std::pair{-1.0f, false}}) {
        manager->BlurAmount(amount);
        EXPECT_EQ(blur->enabled(), on) << amount;
    }
    EXPECT_FLOAT_EQ(blur->radius, 2.5f);
    manager->CRTEffect(false);
    EXPECT_FALSE(crt->enabled());
    EXPECT_FALSE(curvature->interactable) << "the CRT's own controls go grey with it";
    manager->VHSDecayEffect(false);
    EXPECT_FALSE(vhs->enabled());

    manager->ToggleLight_AreaLight(false);
    EXPECT_FALSE(point->gameObject().activeSelf());
    // Each colour handler changes one channel and leaves the others at 1. It works on a light
    // whose object has just been switched off, so the colour is kept for when it comes back.
    manager->SetLightG_AreaLight(0.5f);
    EXPECT_EQ(point->color, (Color{1, 0.5f, 1, 1}));
    manager->SetLightB_SpotLight(0.25f);
    manager->SetLightAngle_SpotLight(45);
    EXPECT_EQ(spot->color, (Color{1, 1, 0.25f, 1}));
    EXPECT_FLOAT_EQ(spot->spotAngle, 45);
}

TEST_F(PhotoModeTest, ResetPutsEveryControlBackToItsFirstValue) {
    MakeManager();
    desaturation->SetValue(0.2f);
    crtToggle->SetIsOn(true);
    // Nothing in this rig connects the slider's event to the manager, so moving the slider to 0.2
    // leaves the filter's saturation at 1.
    EXPECT_FLOAT_EQ(screen->screenSaturation, 1) << "the slider reaches the filter only through its event";
    manager->ResetAllSettings();
    EXPECT_FLOAT_EQ(desaturation->value, 1);
    EXPECT_FALSE(crtToggle->isOn);
}

// One free-camera frame: the leash, the touch scaling and the speeds.
TEST_F(PhotoModeTest, TheFreeCameraKeepsToItsLeashAndItsSpeeds) {
    // Unrotated axes let the expected motions be read directly as world directions.
    const Vector3 forward{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0};
    struct Case {
        const char* name;
        PhotoCameraInput input;
        Vector3 camera;
        Vector3 pull, motion;
    };
    // A diagonal of (1, 0, 1) is normalised before the speed of 5 is applied, giving about 3.54 on
    // each axis. The touch of 0.05 would give only 0.25 if it were scaled directly; it is
    // normalised as well and then halved, which makes 2.5.
    const Case cases[] = {
        {"ten metres out is pulled to seven", {}, {10, 0, 0}, {-3, 0, 0}, {}},
        {"inside the leash stays", {}, {0, 0, 7.9f}, {}, {}},
        {"walk forward one second", {.vertical = 1}, {}, {}, {0, 0, 5}},
        {"run", {.vertical = 1, .run = true}, {}, {}, {0, 0, 8}},
        {"a diagonal is no faster", {.horizontal = 1, .vertical = 1}, {}, {}, Vector3{1, 0, 1}.normalized() * 5},
        {"a small touch is half speed", {.horizontal = 0.05f, .touch = true}, {}, {}, {2.5f, 0, 0}},
        {"up and down cancel", {.up = true, .down = true}, {}, {}, {}},
        {"up", {.up = true}, {}, {}, {0, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The player stands at the origin. The closing numbers are a leash of 8, speeds of 5 and
        // 8, and a step of one second. A camera at 10 is brought to 7, well inside the leash, so
        // the next frame does not pull it again.
        const PhotoCameraMove move = PhotoCameraStep(c.input, c.camera, {}, forward, right, up, 8, 5, 8, 1);
        EXPECT_EQ(move.leashPull, c.pull);
        EXPECT_EQ(move.motion, c.motion);
    }
}

TEST_F(PhotoModeTest, TheCameraFliesOnRealTimeWhileTheGameStandsStill) {
    MakeManager();
    manager->SetPhotoMode(true);
    const Vector3 start = camera->transform().position();
    // The movement is called directly and not through a key. With a time scale of 0, scaled frame
    // time would give no motion at all.
    camera->handleMovement(0, 1, false);
    const Vector3 moved = camera->transform().position() - start;
    EXPECT_GT(moved.magnitude(), 0.01f) << "moved on real time though the time scale is 0";
    // Moving the rig's root carries the lens along and takes it past the leash. The next call has
    // no input, so the pull back to 7 is all that moves it.
    manager->transform().SetPosition(player->transform().position() + Vector3{10, 0, 0});
    camera->handleMovement(0, 0, false);
    EXPECT_NEAR((camera->transform().position() - player->transform().position()).magnitude(), 7, 0.01f);
    camera->rollCamera(2);
    // The roll runs against the sign of the input: 2 from a level camera gives -2.
    EXPECT_FLOAT_EQ(camera->rollAmount, -2);
}

} // namespace
} // namespace nh::test
