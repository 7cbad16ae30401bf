/*
 * Works the house's light switches, the flashlight and the lighter from the keyboard and checks
 * the lamps, prompts and flags that follow. Each test calls Enter first, because it loads the
 * house and fills the pointers the helpers read. StandAndLookAt does the aiming for the other
 * helpers, and the key pressed after it acts on whatever the view then rests on. Objects are found
 * by name and prompts are compared as English text, so renaming an object in the scene or
 * rewording a prompt fails the checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "engine/base/Quaternion.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"
#include "interactables/Interactable.h"
#include "interactables/LightSwitch.h"
#include "player/FirstPersonController.h"
#include "player/Flashlight.h"
#include "player/InteractionSystem.h"
#include "player/fpsHealth.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

using OrsolinClone::FirstPersonController;
using OrsolinClone::InteractionSystem;

// The house at night: every room's lamp has a switch by its doorway, and the flashlight lies on the hall
// floor near the front door. The player is set down in front of a thing and turned to it as a mouse flick
// would turn it; "E" acts and "F" raises or lowers the flashlight.
class LightsInHouseTest : public HouseScenario {
protected:
    // Loads the English house because the prompts are compared word for word. The half second at
    // the end lets the scene settle before a test reads it or presses a key.
    void Enter() {
        LoadHouseInEnglish();
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        body = player->GetComponent<FirstPersonController>();
        look = player->GetComponent<InteractionSystem>();
        flashlight = player->GetComponent<Flashlight>();
        ASSERT_TRUE(body && look && flashlight);
        prompt = look->interactionTextPsx.Get();
        ASSERT_NE(prompt, nullptr);
        Play(0.5f);
    }
    // Moves the body first and steps one frame, so that the head's position is read from the new
    // spot and not from the old one.
    void StandAndLookAt(Vector3 feet, Vector3 target) {
        player->transform().SetPosition(feet);
        Step(Frame);
        const Vector3 to = target - body->head()->position();
        // Yaw is measured from +z toward +x: an offset of (1, 0, 1) gives 45 degrees, and (0, 0,
        // -1) gives 180.
        const float yaw = std::atan2(to.x, to.z) * 180 / std::numbers::pi_v<float>;
        // The sign is turned because a positive pitch looks down: a target one metre away and one
        // metre above the eyes gives -45.
        const float pitch = -std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z)) * 180 / std::numbers::pi_v<float>;
        player->transform().SetRotation(Quaternion::Euler({0, yaw, 0}));
        // Yaw turns the whole body while pitch goes to the mouse look's target, so the two are set
        // separately. The 0.3 s that follow give the view and the prompt time to catch up.
        body->mouseLook.cameraTargetRot = Quaternion::Euler({pitch, 0, 0});
        Play(0.3f);
    }
    // Stands a metre in front of the switch, where its way point is, on its floor, and looks at it.
    LightSwitch* FaceSwitch(const char* name) {
        GameObject* object = GameObject::Find(name);
        // The function returns a pointer, so gtest's ASSERT macros, which need a void function,
        // can't be used here. Null goes back to the caller, which asserts on it.
        if (!object) return nullptr;
        const Vector3 plate = object->transform().position();
        const Vector3 front = object->transform().forward();
        // Subtracting 1.3 from the plate's own height, instead of using 0, puts the feet on the
        // right storey: a plate at 4.3 m gives feet at 3 m.
        StandAndLookAt({plate.x + front.x, plate.y - 1.3f, plate.z + front.z}, plate); // switches sit 1.3 m up
        return object->GetComponent<LightSwitch>();
    }
    // Asks for activeInHierarchy, so the beam counts as dark when a parent of the light is
    // switched off too, and also while no light is set.
    bool BeamLit() const { return flashlight->_light && flashlight->_light->activeInHierarchy(); }
    // Returns straight after the key press, with no further play, so a caller can still catch the
    // raise under way. Callers that want the beam up must play on themselves.
    void PickUpTheFlashlight() {
        GameObject* pickup = GameObject::Find("HallFlashlight");
        ASSERT_NE(pickup, nullptr);
        StandAndLookAt({-1.6f, 0, -1.2f}, pickup->transform().position());
        ASSERT_EQ(prompt->text, "Flashlight");
        Press("E");
    }

    GameObject* player = nullptr;
    FirstPersonController* body = nullptr;
    InteractionSystem* look = nullptr;
    Flashlight* flashlight = nullptr;
    Text* prompt = nullptr;
};

TEST_F(LightsInHouseTest, EveryRoomsSwitchPutsItsOwnLampOutAndLightsItAgain) {
    Enter();
    EXPECT_LT(RenderSystem::Of(world()).ambientLight.r, 0.1f) << "the house is dark at night";
    // At night only the hall and the kitchen have their lamps on; the switch flips either way.
    struct Room {
        const char* lightSwitch;
        bool startsOn;
    };
    // Each pass presses the switch twice, so a lamp ends as it began. For the bedroom that is off,
    // on, off; for the hall it is on, off, on. The startsOn values must match the scene.
    for (const Room& room :
         {Room{"Hall Light Switch", true}, Room{"Kitchen Light Switch", true}, Room{"Bedroom Light Switch", false},
          Room{"Stairwell Light Switch", false}, Room{"Vent Room Light Switch", false},
          Room{"Utility Room Light Switch", false}, Room{"Store Room Light Switch", false},
          Room{"Study Light Switch", false}, Room{"Lift Hall Light Switch", false},
          Room{"Loft Landing Light Switch", false}, Room{"Loft Attic Light Switch", false}}) {
        SCOPED_TRACE(room.lightSwitch);
        LightSwitch* lightSwitch = FaceSwitch(room.lightSwitch);
        ASSERT_NE(lightSwitch, nullptr);
        ASSERT_EQ(lightSwitch->turnedOn.size(), 1u);
        GameObject* lamp = lightSwitch->turnedOn[0].Get();
        ASSERT_NE(lamp, nullptr);
        ASSERT_NE(lightSwitch->light.Get(), nullptr) << "the lamp's light bounds the alert";
        const char* offPrompt = "Turn the light off";
        const char* onPrompt = "Turn the light on";
        EXPECT_EQ(lamp->activeSelf(), room.startsOn);
        // The prompt names what the key will do, not the present state: a burning lamp offers to
        // turn the light off.
        EXPECT_EQ(prompt->text, room.startsOn ? offPrompt : onPrompt);

        Press("E");
        EXPECT_EQ(lamp->activeSelf(), !room.startsOn);
        EXPECT_EQ(lightSwitch->Toggle, !room.startsOn);
        // The lamp is checked right after the press, but the prompt is given 0.2 s to be written
        // anew.
        Play(0.2f);
        EXPECT_EQ(prompt->text, room.startsOn ? onPrompt : offPrompt);
        Press("E");
        EXPECT_EQ(lamp->activeSelf(), room.startsOn);
        EXPECT_TRUE(lightSwitch->IsDefault());
    }
    // The last log line is added to a failure message. The empty check is needed because back() on
    // an empty list is undefined.
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines().back().text);
}

TEST_F(LightsInHouseTest, TheFlashlightFoundInTheHallIsRaisedLitAndLowered) {
    Enter();
    Press("F");
    Play(0.5f);
    EXPECT_FALSE(flashlight->flashlightCollected);
    EXPECT_FALSE(BeamLit()) << "nothing to raise before it is found";

    PickUpTheFlashlight();
    Play(0.5f);
    EXPECT_TRUE(flashlight->flashlightCollected);
    EXPECT_TRUE(flashlight->flashlightOn);
    EXPECT_TRUE(BeamLit()) << "picking it up raises it";
    Light* beam = flashlight->_light->GetComponent<Light>();
    ASSERT_NE(beam, nullptr);
    Play(1.0f);
    EXPECT_LT(beam->range, 16) << "the beam stops short of the wall ahead";
    EXPECT_GE(beam->range, 0);

    Press("F");
    EXPECT_FALSE(BeamLit()) << "out as soon as it starts down";
    Play(0.5f);
    // The light goes out first and the model is put away later, so the model is checked after
    // another half second.
    EXPECT_FALSE(flashlight->flashlightModel->activeSelf());
    Press("F");
    Play(0.5f);
    EXPECT_TRUE(BeamLit());
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines().back().text);
}

TEST_F(LightsInHouseTest, DyingWhileTheFlashlightRisesLeavesItDark) {
    Enter();
    PickUpTheFlashlight();
    ASSERT_TRUE(flashlight->switching) << "the raise is under way";
    player->GetComponent<OrsolinClone::fpsHealth>()->ForceDeath();
    // Plays well past the half second in which the other test expects a raise to finish, so a
    // raise that survived the death would show up as a lit beam.
    Play(1.5f);
    EXPECT_FALSE(flashlight->flashlightOn);
    EXPECT_FALSE(BeamLit());
    EXPECT_FALSE(flashlight->flashlightModel->activeSelf());
}

// The listener is a plain function and can't reach the fixture's members, so it reports through
// this flag. The flag outlives a test, which is why the test clears it before listening.
bool lighterLit = false;
void HearLighter(bool lit) { lighterLit = lit; }

TEST_F(LightsInHouseTest, TheLighterBurnsWhileInHandAndTheKillerHearsOfIt) {
    Enter();
    lighterLit = false;
    Message::LighterToggleEvent.Add(&HearLighter);
    GameObject* lighter = GameObject::Find("Lighter Item");
    ASSERT_NE(lighter, nullptr);
    GameObject* flame = Child(lighter, "LighterFlame");
    ASSERT_NE(flame, nullptr);
    StandAndLookAt({-0.6f, 0, 6.2f}, lighter->transform().position());
    EXPECT_EQ(prompt->text, "Lighter");
    Press("E");
    Play(1.0f);
    EXPECT_TRUE(flame->activeSelf());
    EXPECT_TRUE(lighterLit);
    Press("G"); // dropped
    Play(1.0f);
    EXPECT_FALSE(flame->activeSelf());
    EXPECT_FALSE(lighterLit);
    // The event belongs to Message and not to the fixture, so the listener is taken off again with
    // the same function pointer it was added with.
    Message::LighterToggleEvent.Remove(&HearLighter);
}

} // namespace
} // namespace nh::test
