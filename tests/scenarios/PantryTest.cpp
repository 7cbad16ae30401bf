/*
 * Drives the pantry's puzzles through real key presses in the loaded house and checks the results
 * on the scene's own components and in the log. A test starts with Enter, which fills the shared
 * player pointers, and then mostly goes through Take, which puts an item in the hand, and UseOn,
 * which applies whatever the hand holds. Both check the aim before pressing the key, so a
 * misplaced object fails at the aim and not later in the puzzle. Time moves only when a test plays
 * it, so each wait has to cover the animation, fade or timer that the next check depends on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/audio/AmbientAudioManager.h"
#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "core/save/SaveFile.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Mathf.h"
#include "engine/graph/GraphOwner.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "interactables/StateInteractable.h"
#include "interactables/WaterBottleInteractable.h"
#include "player/FirstPersonController.h"
#include "player/InteractionSystem.h"
#include "player/Inventory.h"
#include "player/PoisonGas.h"
#include "player/SurvivalManager.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

// The pantry north of the kitchen, played as a person would: the player is stood in front of each piece,
// aims at it and presses E with what is in hand.
class PantryTest : public HouseScenario {
protected:
    // The survival manager's instance and the active language are static and would outlive this
    // fixture. Clearing them here keeps a Hard run or a switch to Spanish from leaking into the
    // next test in the same process.
    ~PantryTest() override {
        OrsolinClone::SurvivalManager::instance = nullptr;
        Tessoral::Tools::Language::LanguageTranslation english;
        Tessoral::Tools::Language::LanguageController::SetActiveLanguage(english);
    }
    void Enter(DifficultyLevel difficulty = DifficultyLevel::Medium) {
        // Set before the house loads, so that whatever reads the difficulty while the scene starts
        // already finds the right one. It is static and assigned on each entry, so a value left by
        // an earlier test does not matter.
        DifficultyManager::CurrentDifficulty = difficulty;
        LoadHouse();
        Play(0.7f);
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        body = player->GetComponent<OrsolinClone::FirstPersonController>();
        look = player->GetComponent<OrsolinClone::InteractionSystem>();
        inventory = player->GetComponent<OrsolinClone::Inventory>();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(body && look && inventory);
    }
    // The reference point that decides from which side a piece is approached. A target at x 6, z 8
    // is viewed from about z 7, on its inner side, and not from behind the wall.
    static Vector3 Centre() { return {6, 0, 6}; }
    // Stands the player a metre in front of `target`, on the side of the room's centre, looking at it.
    void Face(const Vector3& target) { StandFacing(*player, *body, target, Centre()); }
    GameObject* Named(const char* name) {
        // Null also stands for a hidden object: the tests use a null Find as proof that the hatch
        // or a readout is not showing. The check here is an EXPECT because an ASSERT cannot be
        // used in a function that returns a value.
        GameObject* found = GameObject::Find(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Walks up to the item, takes it into the hand.
    void Take(const char* name) {
        Face(Named(name)->transform().position());
        ASSERT_EQ(look->currentlyLookingAt.Get(), Named(name)->GetComponent<OrsolinClone::Interactable>()) << name;
        Press("E");
        // The item needs time to reach the hand before the equipped item is compared.
        Play(1.5f);
        ASSERT_EQ(&inventory->EquippedItem.Get()->gameObject(), Named(name));
    }
    // Aims at `name` (at `offset` above its origin) and presses E.
    void UseOn(const char* name, Vector3 offset = {}) {
        // The offset is for tall pieces whose origin is not where the player should look, such as
        // the shelf at 1.05 or the clock at 1.2 above it. No time is played after the press, so
        // each caller waits as long as its device needs.
        Face(Named(name)->transform().position() + offset);
        ASSERT_EQ(look->currentlyLookingAt.Get(), Named(name)->GetComponent<OrsolinClone::Interactable>()) << name;
        Press("E");
    }
    static AudioSource* Sound(GameObject* object) { return object ? object->GetComponent<AudioSource>() : nullptr; }

    // Borrowed from the scene and null until Enter has run; the loaded world owns the objects.
    GameObject* player = nullptr;
    OrsolinClone::FirstPersonController* body = nullptr;
    OrsolinClone::InteractionSystem* look = nullptr;
    OrsolinClone::Inventory* inventory = nullptr;
};

TEST_F(PantryTest, WalkingInSwitchesTheAmbienceAndStandingUnderThePipeDrips) {
    Enter();
    auto* ambience = Named("AmbientAudio")->GetComponent<AmbientAudioManager>();
    ASSERT_NE(ambience, nullptr);
    EXPECT_EQ(ambience->currentlyPlaying.Get(), Sound(Named("HouseAmbience"))) << "the house hums from the start";
    EXPECT_TRUE(Sound(Named("HouseAmbience"))->isPlaying());

    player->transform().SetPosition({6, 0, 5.5f});
    // Long enough for the cross-fade to finish, since the house track must be within 0.01 of
    // silence below.
    Play(2.5f);
    EXPECT_EQ(ambience->currentlyPlaying.Get(), Sound(Named("PantryAmbience")));
    EXPECT_TRUE(Sound(Named("PantryAmbience"))->isPlaying());
    EXPECT_NEAR(Sound(Named("HouseAmbience"))->volume, 0.0f, 0.01f) << "the house track faded out";
    EXPECT_FALSE(Sound(Named("DripSpot"))->isPlaying());

    const Vector3 drip = Named("DripSpot")->transform().position();
    // Only x and z are taken from the marker; y stays 0 to keep the feet on the floor.
    player->transform().SetPosition({drip.x, 0, drip.z});
    int drops = 0;
    for (int frame = 0; frame < 90; ++frame) {
        Step(Frame);
        // The playback position is this small only around the start of the clip, so a drop that
        // goes on sounding is not counted again on every frame.
        if (Sound(Named("DripSpot"))->isPlaying() && Sound(Named("DripSpot"))->time() < Frame * 1.5f) ++drops;
    }
    // At a thirtieth of a second per frame the 90 frames last 3 s, and 3 / 1.2 = 2.5, so two or
    // three drops fit depending on when the first one falls.
    EXPECT_GE(drops, 2) << "a drop about every 1.2 s while standing there";
    EXPECT_LE(drops, 3);

    player->transform().SetPosition({6, 0, 0});
    Play(2.5f);
    EXPECT_EQ(ambience->currentlyPlaying.Get(), Sound(Named("HouseAmbience"))) << "back in the kitchen";
}

TEST_F(PantryTest, TheCrawlSpaceReportsThePlayerInsideAndOutAgain) {
    Enter();
    auto* gas = player->GetComponent<OrsolinClone::PoisonGas>();
    ASSERT_NE(gas, nullptr);
    const Vector3 inside = Named("CrawlSpaceInside")->transform().position();
    player->transform().SetPosition({inside.x, 0, inside.z});
    // Frames have to run between the move and the check, because the flag follows from the game
    // noticing the new position.
    Play(0.3f);
    EXPECT_TRUE(gas->insideVent);
    player->transform().SetPosition({6, 0, 6});
    Play(0.5f);
    EXPECT_FALSE(gas->insideVent);
}

TEST_F(PantryTest, TheJarAndTheTinOnTheShelfOpenTheHatchAndTheHatchLetsThePlayerOut) {
    Enter();
    auto* shelfGraph = Named("PantryShelf")->GetComponent<GraphOwner>();
    GameObject* hatch = GameObject::Find("PantryHatch");
    EXPECT_EQ(hatch, nullptr) << "the hatch is shut until the shelf is stocked";

    Take("Tin");
    // The tin goes first, although the jar also belongs here, to show that its place does not
    // depend on the order.
    UseOn("PantryShelf", {0, 1.05f, 0});
    Play(1.0f);
    EXPECT_EQ(inventory->EquippedItem.Get(), nullptr);
    EXPECT_EQ(&Named("Tin")->transform().parent()->gameObject(), Named("PantryShelf"));
    // Compared in local space, so the check does not depend on where the shelf stands in the
    // house.
    EXPECT_LT((Named("Tin")->transform().localPosition() - Named("TinPlace")->transform().localPosition()).magnitude(),
              0.01f)
        << "the tin goes to its own spot whichever comes first";

    // Changing one's mind: empty hands take the last thing back.
    UseOn("PantryShelf", {0, 1.05f, 0});
    Play(1.5f);
    ASSERT_NE(inventory->EquippedItem.Get(), nullptr);
    EXPECT_EQ(&inventory->EquippedItem.Get()->gameObject(), Named("Tin"));
    // The tin goes back on the shelf, because the graph reaches Solved only with both items there
    // and the hand must be free for the jar.
    UseOn("PantryShelf", {0, 1.05f, 0});
    Play(1.0f);

    Take("Jar");
    UseOn("PantryShelf", {0, 1.05f, 0});
    Play(1.5f);
    EXPECT_EQ(shelfGraph->currentStateName(), "Solved");
    // Looked up again because the earlier search gave null while the hatch was hidden.
    hatch = GameObject::Find("PantryHatch");
    ASSERT_NE(hatch, nullptr);
    EXPECT_TRUE(log.Contains("the hatch opens"));

    // Coming in through the doorway now lights the way.
    player->transform().SetPosition({6, 0, 1.5f});
    // Frames are played on the kitchen side first, so the game sees the player cross into the room
    // and not merely appear in it.
    Play(0.5f);
    player->transform().SetPosition({6, 0, 4});
    Play(0.5f);
    EXPECT_TRUE(Child(Named("Pantry"), "HatchGlow")->activeSelf());

    UseOn("PantryHatch");
    Play(0.3f);
    // Enter was called without an argument, so this run is on Medium and earns that difficulty's
    // achievement.
    EXPECT_TRUE(log.Contains("Unlock achievement, try to get Data Medium")) << "getting out completes Medium";
    EXPECT_TRUE(log.Contains("Unlock achievement, try to get Data Shortcut"));
    EXPECT_TRUE(Child(hatch, "HatchNote")->activeSelf());
}

TEST_F(PantryTest, TheTinClanksWhenThrownOntoTheFloor) {
    Enter();
    Take("Tin");
    AudioSource* clank = Sound(Named("Tin"));
    ASSERT_NE(clank->clip, nullptr);
    EXPECT_FALSE(clank->isPlaying());
    Press("G");
    bool clanked = false;
    // Stops on the first frame with sound, so the pitch read below belongs to that impact. Sixty
    // frames bound the wait if the tin never lands.
    for (int frame = 0; frame < 60 && !clanked; ++frame) {
        Step(Frame);
        clanked = clank->isPlaying();
    }
    EXPECT_TRUE(clanked);
    EXPECT_GE(clank->pitch, 0.5f);
    EXPECT_LE(clank->pitch, 1.3f);
}

TEST_F(PantryTest, TheWasherTakesTheDetergentSpinsAndShakesThePad) {
    // The pad is connected before the house loads, so it is already present when the scene starts.
    keys().ConnectJoystick(0);
    Enter();
    Take("Detergent");
    // Drops any rumble from picking up the bottle; what is recorded from here on comes from using
    // the washer.
    keys().rumbleCalls.clear();
    UseOn("Washer");
    Play(0.5f);
    AudioSource* washer = Sound(Named("Washer"));
    EXPECT_TRUE(washer->isPlaying());
    EXPECT_EQ(inventory->EquippedItem.Get(), nullptr) << "the empty bottle leaves the hand";
    EXPECT_TRUE(Named("Detergent")->GetComponent<OrsolinClone::ItemInteractable>()->unuseable);
    // Calls with a zero level do not count, so merely stopping the motors cannot pass for a shake.
    const bool shook = std::any_of(keys().rumbleCalls.begin(), keys().rumbleCalls.end(),
                                   [](const auto& call) { return call.levels[0] > 0.0f; });
    EXPECT_TRUE(shook);
    auto* state = Named("Washer")->GetComponent<OrsolinClone::StateInteractable>();
    EXPECT_EQ(state->stateIndexCurrent, 1);
    // Together with the half second above this makes 4 s since the key press, by which time the
    // state must have gone from 1 back to 0.
    Play(3.5f);
    EXPECT_EQ(state->stateIndexCurrent, 0) << "ready again once the wash is over";
}

TEST_F(PantryTest, TheDiskReaderShowsTheDisksNumberAndAnErrorOnceItIsWet) {
    Enter();
    Take("Disk");
    UseOn("DiskReader");
    Play(0.3f);
    EXPECT_TRUE(Named("DiskNumberShown")->activeSelf());
    EXPECT_EQ(GameObject::Find("DiskRuinedShown"), nullptr);

    // The event goes straight to the disk's graph instead of carrying the disk to water. There is
    // no second Take: the reader gave the disk back or never took it from the hand.
    Named("Disk")->GetComponent<GraphOwner>()->SendEvent("Soak");
    UseOn("DiskReader");
    Play(0.3f);
    EXPECT_TRUE(Named("DiskRuinedShown")->activeSelf());
    // The two readouts exclude each other, so the number from the first reading must have been
    // hidden again.
    EXPECT_EQ(GameObject::Find("DiskNumberShown"), nullptr);
}

TEST_F(PantryTest, TheSinkFillsTheBottleAndQuenchesThirstOnHard) {
    Enter(DifficultyLevel::Hard);
    auto* survival = OrsolinClone::SurvivalManager::instance.Get();
    ASSERT_NE(survival, nullptr);
    OrsolinClone::SurvivalStatController* hydration = survival->GetStat(OrsolinClone::SurvivalStatTypes::Hydration);
    // A known starting level: one drink has to lift it from 50 to above 65, a gain of more than
    // 15.
    hydration->SetCurrentAmount(50);
    UseOn("PantrySink");
    Play(0.2f);
    EXPECT_GT(hydration->currentAmount(), 65.0f);

    // The same sink does something else now that a bottle is in the hand: it fills the bottle,
    // here from 25 to 100.
    Take("WaterBottle");
    auto* bottle = Named("WaterBottle")->GetComponent<OrsolinClone::WaterBottleInteractable>();
    bottle->SetFilledAmount(25);
    UseOn("PantrySink");
    Play(0.2f);
    EXPECT_FLOAT_EQ(bottle->filledAmount(), 100.0f);
}

TEST_F(PantryTest, ThePendulumTicksAsItSwingsAndFallsSilentWhenStopped) {
    Enter();
    GameObject* bob = Named("PendulumBob");
    const Vector3 start = bob->transform().position();
    Play(0.5f);
    EXPECT_GT((bob->transform().position() - start).magnitude(), 0.02f) << "the animator swings the pendulum";
    EXPECT_TRUE(Sound(bob)->isPlaying()) << "the bob creaks while it moves";
    Play(2.0f);
    // An assigned clip is the lasting trace of a tick. Asking whether it is playing would depend
    // on hitting the short moment of the sound.
    EXPECT_NE(Sound(Named("ClockTickSound"))->clip, nullptr) << "the swing's animation events ticked";
    EXPECT_NE(Sound(Named("ClockTockSound"))->clip, nullptr) << "and tocked";

    UseOn("PendulumClock", {0, 1.2f, 0});
    Play(1.5f);
    EXPECT_FALSE(Sound(bob)->isPlaying()) << "stopped, the bob is still and silent";
    EXPECT_EQ(Named("PendulumClock")->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName("Still"), true);
}

TEST_F(PantryTest, TheDebugPanelsLanguageButtonsSwitchTheSignAndKeepTheChoice) {
    Enter();
    GameObject* sign = Named("PantrySign");
    EXPECT_EQ(sign->GetComponent<TextMesh>()->text, "PANTRY");
    // The panel's buttons, pressed as a click would (the panel itself stays hidden).
    GameObject* panel = Child(Named("DebugOverlay"), "DebugPanel");
    ASSERT_NE(panel, nullptr);
    GameObject* spanish = nullptr;
    // The label is a child of the button, so the search goes two levels down and keeps the child
    // that holds the text.
    for (Transform* child : panel->transform().children())
        for (Transform* label : child->children())
            if (auto* text = label->gameObject().GetComponent<Text>(); text && text->text == "Español")
                spanish = &child->gameObject();
    ASSERT_NE(spanish, nullptr);
    // Invoking the event runs its listeners directly, which works without the panel being visible
    // or hit by a pointer.
    spanish->GetComponent<Button>()->onClick.Invoke();
    Play(0.1f);
    EXPECT_EQ(sign->GetComponent<TextMesh>()->text, "DESPENSA");
    // The fallback is 0, so reading 1 proves that the choice was really saved.
    EXPECT_EQ(SaveFile::GetConfig().Load<int>("CurrentLanguage", 0), 1);
}

} // namespace
} // namespace nh::test
