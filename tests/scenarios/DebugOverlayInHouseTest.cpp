/*
 * Opens the developer overlay with its key chord and checks what its buttons change elsewhere:
 * time scale, health, bullets, player mode, position and the photo mode unlock. SetUp finds the
 * panel and the player's components; Chord and Click are the usual way in, and one test sends real
 * mouse input instead to prove the buttons can be reached on screen. Some of the state touched is
 * static, such as the bullet count and its event, so the test that uses it also puts it back.
 */
#include <gtest/gtest.h>

#include "core/debug/YUB_DEBUGGER.h"
#include "core/hub/Message.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "flow/photo/PhotoModeManager.h"
#include "interactables/RevolverInteractable.h"
#include "player/PlayerStates.h"
#include "player/fpsHealth.h"
#include "tests/scenarios/HouseScenario.h"

namespace {

// Counts raises of the bullet event. The handler is a plain function, so the count sits at file
// scope and the test zeroes it before listening.
int bulletCountChanges = 0;
void OnBulletCountChange() { ++bulletCountChanges; }

using States = OrsolinClone::PlayerStates::States;

// The hidden developer overlay in the house: Left Control + Left Alt + Page Up opens it, + Page Down
// closes it; its panel's buttons drive the cheats.
class DebugOverlayInHouseTest : public nh::test::HouseScenario {
protected:
    void SetUp() override {
        LoadHouse();
        Play(0.5f);
        overlayObject = nh::GameObject::Find("DebugOverlay");
        ASSERT_NE(overlayObject, nullptr);
        overlay = overlayObject->GetComponent<YUB_DEBUGGER>();
        panel = Child(overlayObject, "DebugPanel");
        player = nh::GameObject::Find("Player");
        ASSERT_TRUE(overlay && panel && player);
        health = player->GetComponent<OrsolinClone::fpsHealth>();
        states = player->GetComponent<OrsolinClone::PlayerStates>();
    }
    // The modifiers go down before the last key, and all three are held for two frames so the
    // overlay can see them together. The closing frame lets the releases register, so a following
    // chord starts with no key held.
    void Chord(const char* last) {
        keys().KeyDown("Left Control");
        keys().KeyDown("Left Alt");
        keys().KeyDown(last);
        PlayFrames(2);
        keys().KeyUp(last);
        keys().KeyUp("Left Alt");
        keys().KeyUp("Left Control");
        PlayFrames(1);
    }
    // Calls the button directly, past the mouse and the layout, so it works at whatever screen
    // size. A missing button fails the test but returns only from here, so the caller's later
    // clean-up still runs.
    void Click(const char* button) {
        nh::GameObject* row = Child(panel, button);
        ASSERT_NE(row, nullptr) << button;
        row->GetComponent<nh::Button>()->Press();
    }

    nh::GameObject* overlayObject = nullptr;
    YUB_DEBUGGER* overlay = nullptr;
    nh::GameObject* panel = nullptr;
    nh::GameObject* player = nullptr;
    OrsolinClone::fpsHealth* health = nullptr;
    OrsolinClone::PlayerStates* states = nullptr;
};

TEST_F(DebugOverlayInHouseTest, TheChordsOpenAndCloseItAndClosingRestoresTheDefaultTimeScale) {
    EXPECT_FALSE(panel->activeSelf());
    Chord("Page Up");
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FLOAT_EQ(nh::Time::timeScale(), 0);
    // Moves the scale off zero while the panel is open, so closing has to set 1 itself: leaving
    // the scale alone would end at 0.5.
    nh::Time::SetTimeScale(0.5f);
    Chord("Page Down");
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FLOAT_EQ(nh::Time::timeScale(), 1) << "whatever the time scale was before";
}

// The texts of the open panel overlap no other text on the screen: not the play's HUD and not the ring's
// lines (the lock picks carried) when the ring is opened beside it.
TEST_F(DebugOverlayInHouseTest, ThePanelsTextsLeaveTheHudsTextsClear) {
    nh::UiSystem::Of(world()).SetScreenSize({1280, 720});
    Chord("Page Up");
    ASSERT_TRUE(panel->activeInHierarchy());
    // Pairs each visible text of the panel with each visible text outside the whole overlay, so
    // the overlay's own texts are not held against each other. It returns descriptions, not a
    // flag, so comparing with an empty list prints the pairs that collide.
    auto overlaps = [&] {
        std::vector<std::string> found;
        std::vector<nh::Text*> texts = nh::FindObjectsOfType<nh::Text>();
        for (nh::Text* mine : texts) {
            if (!mine->gameObject().activeInHierarchy() || !mine->transform().IsChildOf(panel->transform())) continue;
            for (nh::Text* other : texts) {
                // Texts that are empty, inactive or faded out to zero alpha cover nothing a reader
                // would see, so they do not count as overlapped.
                if (other->text.empty() || !other->gameObject().activeInHierarchy() ||
                    nh::CanvasGroup::For(other->gameObject()).alpha <= 0 ||
                    other->transform().IsChildOf(overlayObject->transform()))
                    continue;
                nh::RectTransform* a = mine->rectTransform();
                nh::RectTransform* b = other->rectTransform();
                if (a && b && a->screenRect().Overlaps(b->screenRect()))
                    found.push_back("\"" + mine->text + "\" over \"" + other->text + "\"");
            }
        }
        return found;
    };
    EXPECT_EQ(overlaps(), std::vector<std::string>{});
    // The panel stays open, so the second comparison covers the ring's lines as well. The mode is
    // asserted first, because a ring that failed to open would let that comparison pass for
    // nothing.
    Press("Tab");
    ASSERT_EQ(states->StateCheck(), States::Inventory);
    EXPECT_EQ(overlaps(), std::vector<std::string>{});
}

TEST_F(DebugOverlayInHouseTest, ItsButtonsTakeAMouseClickAndOneUnlocksPhotoMode) {
    nh::UiSystem::Of(world()).SetScreenSize({1280, 720});
    Chord("Page Up");
    ASSERT_NE(PhotoModeManager::instance.Get(), nullptr);
    EXPECT_FALSE(PhotoModeManager::instance->isUnlocked);
    // The point fits only the 1280 by 720 screen set above; another size or a moved button needs
    // new coordinates.
    keys().MouseMove({860, 525}); // the middle of "Unlock photo mode", right under the language buttons
    PlayFrames(1);
    // Press and release fall on separate frames, so the UI meets the button held down before it is
    // let go. Opening the panel stopped game time, so the click must work at a time scale of 0.
    keys().MouseButton(0, true);
    PlayFrames(1);
    keys().MouseButton(0, false);
    PlayFrames(1);
    EXPECT_TRUE(PhotoModeManager::instance->isUnlocked);
    // The unlock also has to reach the achievement file. The fallback of 0 makes a key that was
    // not written fail here.
    EXPECT_EQ(SaveFile::GetAchievementFile().Load(PhotoModeManager::PiecesFoundKey, 0), 3);
}

TEST_F(DebugOverlayInHouseTest, GodModeIgnoresEvenAKillingBlow) {
    Chord("Page Up");
    Click("god");
    Chord("Page Down");
    // The overlay is closed by now, so this shows that god mode outlasts the panel. The blow is
    // two and a half times the full 100, and two frames give a delayed death time to appear.
    health->Damage(250, DamageType::NormalHit);
    PlayFrames(2);
    EXPECT_FALSE(health->isDying);
    EXPECT_FLOAT_EQ(health->HealthMeter(), 100);
    Chord("Page Up");
    Click("mortal");
    Chord("Page Down");
    // With god mode off the same call takes health from 100 to 70, which shows that the earlier
    // blow was stopped by the flag and not by some other cause.
    health->Damage(30, DamageType::NormalHit);
    EXPECT_FLOAT_EQ(health->HealthMeter(), 70) << "the flags keep their values while closed; off again now";
}

TEST_F(DebugOverlayInHouseTest, BulletAndModeCheats) {
    bulletCountChanges = 0;
    Message::BulletCountChange.Add(&OnBulletCountChange);
    Chord("Page Up");
    Click("bullets");
    EXPECT_EQ(RevolverInteractable::Bullets, 999);
    Click("noBullets");
    overlay->AddOneBullet();
    EXPECT_EQ(RevolverInteractable::Bullets, 1);
    // One raise for each of the three changes: to 999, to 0 and to 1. The 1 also proves the middle
    // step, since adding a bullet to 999 would give 1000.
    EXPECT_EQ(bulletCountChanges, 3);
    Message::BulletCountChange.Remove(&OnBulletCountChange);
    // Puts the player in another mode first, so that the click on "normal" has something to
    // change.
    overlay->CutsceneState();
    EXPECT_EQ(states->StateCheck(), States::Cutscene);
    Click("normal");
    EXPECT_EQ(states->StateCheck(), States::Normal);
    Click("kitchen");
    EXPECT_NEAR(player->transform().position().x, 6, 0.01f);
    // The count is static and would carry into later tests.
    RevolverInteractable::Bullets = 0;
}

} // namespace
