/*
 * Checks photo mode from both ends: earning it by collecting the camera pieces, and using it by
 * keyboard or by touch. The saved count of pieces links the two, so the tests that need the mode
 * ready write a count of 3 before the house loads and skip the search. Entering must stop game
 * time and swap cameras, and leaving must restore both; the player's state and the time scale are
 * the common evidence. A photo is recognised by its achievement line, so the log is cleared just
 * before each shot.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/input/MobileController.h"
#include "core/save/SaveFile.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFilter.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "flow/photo/CameraPiece.h"
#include "flow/photo/PhotoCameraController.h"
#include "flow/photo/PhotoModeManager.h"
#include "player/PlayerStates.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

using OrsolinClone::PlayerStates;

// Photo mode in the shipped house: locked until the three camera pieces hidden in the hall, the bedroom and the
// kitchen are picked up, then the photo key stops the game and flies the free camera, and the same key gives the
// game back.
class PhotoModeInHouseTest : public HouseScenario {
protected:
    // Gives the info line only while its panel is showing. A hidden panel or missing label yields
    // an empty string, so a notice that never appeared fails the comparison as plain text.
    std::string Notice() {
        GameObject* info = GameObject::Find("InfoDisplay");
        GameObject* panel = Child(info, "InfoPanel");
        GameObject* label = Child(panel, "InfoText");
        return panel && panel->activeSelf() && label ? label->GetComponent<Text>()->text : std::string();
    }
    // Reads the achievement file and not the manager, so it proves that each pickup was saved; a
    // file without the key counts as 0.
    int PiecesFound() { return SaveFile::GetAchievementFile().Load(PhotoModeManager::PiecesFoundKey, 0); }
};

TEST_F(PhotoModeInHouseTest, TheThreePiecesUnlockItAndItsKeyStopsTheGameForAPhoto) {
    LoadHouseInEnglish();
    Play(8.0f); // the opening and its notice are over
    GameObject* player = GameObject::Find("Player");
    ASSERT_NE(player, nullptr);
    auto* body = player->GetComponent<OrsolinClone::FirstPersonController>();
    auto* modes = player->GetComponent<PlayerStates>();
    PhotoModeManager* photo = PhotoModeManager::instance.Get();
    ASSERT_TRUE(body && modes && photo);
    EXPECT_FALSE(photo->isUnlocked);
    Press("P");
    EXPECT_EQ(modes->StateCheck(), PlayerStates::States::Normal) << "locked photo mode ignores its key";

    struct Piece {
        const char* name;
        Vector3 from;       // the side the player walks up from
        const char* notice; // the info line shows in capitals
    };
    // The order matters, because each expected notice carries the running count: the lens is
    // picked up first and must show 1/3. A different walking order needs different texts.
    const Piece pieces[] = {{"CameraPieceLens", {-1.2f, 0, 2.6f}, "CAMERA PIECES FOUND: 1/3"},
                            {"CameraPieceBody", {0.75f, 0, 5.2f}, "CAMERA PIECES FOUND: 2/3"},
                            {"CameraPieceFlash", {7.6f, 0, 1.6f}, "PHOTO MODE UNLOCKED. PRESS P TO USE IT"}};
    int found = 0;
    for (const Piece& piece : pieces) {
        SCOPED_TRACE(piece.name);
        GameObject* object = GameObject::Find(piece.name);
        ASSERT_NE(object, nullptr);
        // The last argument is the distance to the piece, one metre here, measured towards the
        // listed side.
        StandFacing(*player, *body, object->transform().position(), piece.from, 1.0f);
        Press("E");
        // A short wait: the count and the notice must be there at once, while the piece may still
        // be on its way to the hand.
        Play(0.2f);
        EXPECT_EQ(PiecesFound(), ++found);
        EXPECT_EQ(Notice(), piece.notice);
        // With the 0.2 s above, 0.8 s after the key the piece must be gone. The pointer fetched
        // before the pickup is used, since a search by name would not find a hidden object.
        Play(0.6f);
        EXPECT_FALSE(object->activeSelf()) << "it flew to the hand and went";
    }
    EXPECT_TRUE(photo->isUnlocked);

    Press("P");
    EXPECT_EQ(modes->StateCheck(), PlayerStates::States::PhotoMode);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    log.Clear();
    Press("Enter");
    EXPECT_TRUE(log.Contains("Unlock achievement, try to get Data Smile"));
    Press("P");
    EXPECT_EQ(modes->StateCheck(), PlayerStates::States::Normal);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

TEST_F(PhotoModeInHouseTest, ThePhotoKeyFreezesTheGameFliesTheCameraAndGivesTheGameBack) {
    // Must be written before the house loads, because the mode has to be unlocked without any
    // pickup.
    SaveFile::GetAchievementFile().Save(PhotoModeManager::PiecesFoundKey, 3); // found in an earlier game
    LoadHouseInEnglish();
    Play(0.5f);
    GameObject* player = GameObject::Find("Player");
    ASSERT_NE(player, nullptr);
    auto* modes = player->GetComponent<PlayerStates>();
    PhotoModeManager* photo = PhotoModeManager::instance.Get();
    ASSERT_TRUE(modes && photo && photo->isUnlocked);
    for (const char* piece : {"CameraPieceLens", "CameraPieceBody", "CameraPieceFlash"})
        EXPECT_NE(GameObject::Find(piece), nullptr) << "pieces found by count alone stay: each has its own flag";
    // Both cameras are kept before the switch, so that either can be inspected while it is off.
    Camera* game = photo->DefaultCamera.Get();
    Camera* lens = photo->PhotoModeCamera.Get();
    ASSERT_TRUE(game && lens);

    Press("P");
    EXPECT_EQ(modes->StateCheck(), PlayerStates::States::PhotoMode);
    EXPECT_TRUE(photo->photoModeActive);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    // The two cameras are switched differently: the game camera's component is disabled while its
    // object remains, whereas the photo camera's whole object is turned on and later off.
    EXPECT_FALSE(game->enabled());
    EXPECT_TRUE(lens->isActiveAndEnabled());
    EXPECT_TRUE(photo->UIHolder->activeSelf());
    EXPECT_FALSE(GameObject::Find("ControlsHint")) << "the game's prompts are out of the picture";
    // Playing still advances frames and real time although the game's time scale is 0.
    Play(0.2f);
    EXPECT_EQ(InputSystem::Of(world()).cursorLockMode(), CursorLockMode::Locked) << "the mouse turns the camera";

    // Game time and the starting viewpoint are noted together, so one second of flying can show
    // movement without any game time passing.
    const float gameTime = Time::time();
    const Vector3 eyes = lens->transform().position();
    keys().KeyDown("W");
    Play(1.0f);
    keys().KeyUp("W");
    EXPECT_FLOAT_EQ(Time::time(), gameTime) << "time stands still";
    const float flown = (lens->transform().position() - eyes).magnitude();
    EXPECT_GT(flown, 2.0f) << "the camera flies on real time";
    // The free camera is on a leash: however long the key is held, it must stay within 8.5 of the
    // player.
    EXPECT_LE((lens->transform().position() - player->transform().position()).magnitude(), 8.5f);
    Press("Left Alt"); // the mouse on the interface, then back on the camera: the first control is selected
    EXPECT_EQ(InputSystem::Of(world()).cursorLockMode(), CursorLockMode::None);
    Press("Left Alt");
    GameObject* selected = EventSystem::Of(world()).currentSelectedGameObject();
    ASSERT_EQ(selected, photo->FirstSelectedUI.Get());
    // A control is selected at this point, and a sideways key could also move a slider. Holding A
    // must change neither the selection nor the screen's saturation, which has to stay at 1.
    keys().KeyDown("A");
    Play(0.5f);
    keys().KeyUp("A");
    EXPECT_EQ(EventSystem::Of(world()).currentSelectedGameObject(), selected);
    EXPECT_FLOAT_EQ(photo->oldTvScreen->screenSaturation, 1) << "strafing leaves the selected slider alone";

    log.Clear();
    Press("Enter");
    EXPECT_TRUE(log.Contains("Unlock achievement, try to get Data Smile")) << "the photo is taken";
    // Hides the interface through its group's alpha, so the check reads the alpha and not whether
    // the object is active.
    Press("H");
    EXPECT_FLOAT_EQ(photo->UICanvasGroup->alpha, 0) << "hidden for the shot";

    Press("P");
    EXPECT_EQ(modes->StateCheck(), PlayerStates::States::Normal);
    EXPECT_FALSE(photo->photoModeActive);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(game->enabled());
    EXPECT_FALSE(lens->gameObject().activeSelf());
    EXPECT_TRUE(GameObject::Find("ControlsHint"));
    // Time has to run before the comparison, because game time has stood still since it was noted.
    Play(0.3f);
    EXPECT_GT(Time::time(), gameTime) << "the game runs again";
}

// The touch overlay: its camera button appears once photo mode is unlocked and enters it, the photo layout's
// picture button shoots and its exit button leaves.
TEST_F(PhotoModeInHouseTest, OnATouchScreenTheOverlaysButtonsEnterShootAndLeave) {
    // The full count is in place before loading, so the overlay can offer its camera button
    // without any pieces being collected.
    SaveFile::GetAchievementFile().Save(PhotoModeManager::PiecesFoundKey, 3);
    LoadHouseInEnglish();
    Play(8.0f);
    auto* modes = GameObject::Find("Player")->GetComponent<PlayerStates>();
    // Press and release are two frames apart, so the game sees the touch begin and end in separate
    // frames. Each tap in this test uses a new finger number and so cannot be mistaken for a
    // continuation of the last one.
    auto tap = [&](int finger, Vector2 at) {
        keys().TouchDown(finger, at);
        PlayFrames(2);
        keys().TouchUp(finger, at);
        PlayFrames(2);
    };
    tap(1, {640, 360}); // the first touch reveals the overlay
    ASSERT_TRUE(MobileController::isTouchControls);
    // The positions are screen pixels and must follow the overlay's layout: this one is the camera
    // button, the next the picture button and the last the exit button. Moving a button in the
    // layout means changing them here.
    tap(2, {1080, 640});
    EXPECT_EQ(modes->StateCheck(), PlayerStates::States::PhotoMode);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    log.Clear();
    tap(3, {1160, 130});
    EXPECT_TRUE(log.Contains("Unlock achievement, try to get Data Smile"));
    EXPECT_EQ(modes->StateCheck(), PlayerStates::States::PhotoMode) << "the picture button does not leave";
    tap(4, {80, 640});
    EXPECT_EQ(modes->StateCheck(), PlayerStates::States::Normal);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

} // namespace
} // namespace nh::test
