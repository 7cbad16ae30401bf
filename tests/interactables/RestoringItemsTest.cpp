/*
 * Uses a first-aid kit, food and a water bottle against the player's health, energy and hydration,
 * checking when they are refused, what they restore and what becomes of the item. A test sets a
 * stat, makes an item through the rig, calls Use, then steps time past the use or the refusal
 * message. Kit and food leave the hand and disappear, whereas the bottle stays and loses a
 * quarter. Texts are compared by looking up the same language entries the items show, so the
 * wording itself is not fixed here.
 */
#include <string>

#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "core/modes/DifficultyManager.h"
#include "engine/ui/Graphic.h"
#include "interactables/FirstAidInteractable.h"
#include "interactables/FoodInteractable.h"
#include "interactables/RestoringItem.h"
#include "interactables/WaterBottleInteractable.h"
#include "tests/interactables/ItemRig.h"

namespace nh::test {
namespace {

using OrsolinClone::FirstAidInteractable;
using OrsolinClone::FoodInteractable;
using OrsolinClone::ItemInteractable;
using OrsolinClone::SurvivalManager;
using OrsolinClone::WaterBottleInteractable;
using Tessoral::Tools::Language::LanguageController;

// The first-aid kit, the food and the water bottle against the rig's player health and survival
// manager, with the shipped texts. Food and water exist on Hard only.
class RestoringItemsTest : public ItemRig {
protected:
    // The language and difficulty are global state, so the destructor puts them back for the tests
    // that follow. Hard must be set before an item is made, because food and water switch
    // themselves off at the other levels.
    RestoringItemsTest() {
        LanguageController::Reset();
        Tessoral::Tools::Language::LanguageTranslation english;
        english.TranslationIdx = 0;
        LanguageController::SetActiveLanguage(english);
        DifficultyManager::CurrentDifficulty = DifficultyLevel::Hard;
    }
    ~RestoringItemsTest() override {
        Message::ClearHoldingItemPlayerEvent.Remove(this, &RestoringItemsTest::OnCleared);
        DifficultyManager::CurrentDifficulty = DifficultyLevel::Medium;
        LanguageController::Reset();
    }
    void SetUp() override {
        Begin();
        Message::ClearHoldingItemPlayerEvent.Add(this, &RestoringItemsTest::OnCleared);
        // Comes after Begin, and keeps hydration and energy still, so that exact comparisons hold
        // across several seconds of stepping.
        survival->PauseStats(); // no drain between the steps of a test
    }
    void OnCleared() { ++cleared; }
    static std::string Text(const char* guid) { return LanguageController::GetStringForEntryByGUID(guid); }
    static std::string Refusal() { return Text(OrsolinClone::RestoringItem::RefusalGUID); }

    // The starting fill is given in the setup callback, and the bottle is marked usable there
    // because an empty one loses that mark.
    WaterBottleInteractable& Bottle(float fill) {
        return MakeItem<WaterBottleInteractable>("Bottle", {0, 1.4f, 0.4f}, [fill](WaterBottleInteractable& b) {
            b._filledAmount = fill;
            b.isUsableSelf = true;
        });
    }
    // The fill is shown as a whole number between two translated parts.
    static std::string Prompt(int fill) {
        return Text(WaterBottleInteractable::PromptBeforeGUID) + std::to_string(fill) +
               Text(WaterBottleInteractable::PromptAfterGUID);
    }

    int cleared = 0;
};

// Health is refused at 100 but not at 99.9, while energy and hydration already count as full at
// 99.5 and are accepted at 99.4.
TEST_F(RestoringItemsTest, EachItemIsRefusedAtAFullStatAndUsedJustBelowIt) {
    ASSERT_FALSE(Refusal().empty());
    struct Case {
        const char* item;
        float stat;
        bool refused;
    } cases[] = {{"first aid", 100, true}, {"first aid", 99.9f, false}, {"food", 99.5f, true},
                 {"food", 99.4f, false},   {"water", 99.5f, true},      {"water", 99.4f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " at " + std::to_string(c.stat));
        cleared = 0;
        const std::string item = c.item;
        ItemInteractable* used = nullptr;
        if (item == "first aid") {
            health->SetHealthMeter(c.stat);
            used = &MakeItem<FirstAidInteractable>("Kit", {0, 1.4f, 0.4f});
        } else if (item == "food") {
            survival->energy.SetCurrentAmount(c.stat);
            used = &MakeItem<FoodInteractable>("Food", {0, 1.4f, 0.4f});
        } else {
            survival->hydration.SetCurrentAmount(c.stat);
            used = &Bottle(100);
        }
        const std::string prompt = used->UseString;
        GameObject& object = used->gameObject();
        // Copied now because a used-up item is destroyed, after which neither the pointer nor the
        // reference may be touched.
        const std::string name = object.name();
        used->Use();
        if (c.refused) {
            EXPECT_EQ(used->UseString, Refusal());
            EXPECT_EQ(cleared, 0);
            // The refusal text stands for 2 seconds, after which the bottle must show its normal
            // prompt again. A refused item is not consumed.
            StepSeconds(2.1f);
            EXPECT_TRUE(object.activeSelf());
            if (item == "water") EXPECT_EQ(used->UseString, Prompt(100));
            // A refused item still exists, and the next case makes one of the same name and
            // expects a search for that name to find nothing, so this one is switched off.
            object.SetActive(false);
            continue;
        }
        if (item == "first aid") EXPECT_FLOAT_EQ(health->HealthMeter(), 100);
        if (item == "food") EXPECT_FLOAT_EQ(survival->energy.currentAmount(), 100);
        if (item == "water") {
            // Hydration stops at 100 although the sip takes a full 25 from the bottle.
            EXPECT_FLOAT_EQ(survival->hydration.currentAmount(), 100);
            EXPECT_EQ(static_cast<WaterBottleInteractable*>(used)->filledAmount(), 75);
            EXPECT_EQ(cleared, 0); // the bottle stays in the hand
            StepSeconds(1.6f);
            EXPECT_FALSE(static_cast<WaterBottleInteractable*>(used)->drinking);
            object.SetActive(false);
            continue;
        }
        // The hand is emptied at the moment of use, while the object itself goes a little later.
        EXPECT_EQ(cleared, 1);
        StepSeconds(1.6f);
        EXPECT_EQ(GameObject::Find(name), nullptr); // used up
    }
}

TEST_F(RestoringItemsTest, ASecondRefusalStartsTheTwoSecondsAgain) {
    health->SetHealthMeter(100);
    FirstAidInteractable& kit = MakeItem<FirstAidInteractable>("Kit", {0, 1.4f, 0.4f});
    kit.Use();
    StepSeconds(1);
    kit.Use();
    // This is 2.5 s after the first refusal but 1.5 s after the second, so a timer that had not
    // restarted would already have put the prompt back. The next 0.6 s takes it past 2 seconds.
    StepSeconds(1.5f);
    EXPECT_EQ(kit.UseString, Refusal());
    StepSeconds(0.6f);
    EXPECT_EQ(kit.UseString, Text(FirstAidInteractable::PromptGUID));
}

TEST_F(RestoringItemsTest, TheHealFlashesTheOverlayAndAKitWithNoPlayerHealthHealsAnyway) {
    GameObject& canvas = Make("HealCanvas");
    canvas.SetActive(false);
    GameObject& flash = Make("Flash", &canvas.transform());
    flash.AddComponent<Image>();
    health->SetHealthMeter(40);
    FirstAidInteractable& kit =
        MakeItem<FirstAidInteractable>("Kit", {0, 1.4f, 0.4f}, [&](FirstAidInteractable& k) { k.canvas = &canvas; });
    ASSERT_NE(kit.healUi.Get(), nullptr);
    // Without a health reference the kit has nothing to compare, so the full meter set next must
    // not cause a refusal.
    kit.health = nullptr;
    health->SetHealthMeter(100);
    kit.Use();
    // Caught partway through the fade; by 1.65 s the overlay is hidden again and the kit is gone.
    StepSeconds(0.55f);
    EXPECT_TRUE(canvas.activeSelf());
    EXPECT_GT(kit.healUi->color.a, 0.5f); // fading from 0.9
    EXPECT_LE(kit.healUi->color.a, 0.9f);
    StepSeconds(1.1f);
    EXPECT_FALSE(canvas.activeSelf());
    EXPECT_EQ(GameObject::Find("Kit"), nullptr);
}

// A sip takes 25 whatever the level, except that the last takes what is left: from 90 the fill
// goes 65, 40, 15, 0 and not below.
TEST_F(RestoringItemsTest, SipsTakeAFixedQuarterStopAtEmptyAndARefillClampsAtFull) {
    survival->hydration.SetCurrentAmount(10);
    struct Case {
        float start;
        std::vector<float> afterSips;
    } cases[] = {{100, {75, 50, 25, 0}}, {90, {65, 40, 15, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        WaterBottleInteractable& bottle = Bottle(c.start);
        for (float expected : c.afterSips) {
            // Set back before each sip, since the water drunk would otherwise fill the stat and
            // the next sip would be refused.
            survival->hydration.SetCurrentAmount(10);
            bottle.Use();
            EXPECT_FLOAT_EQ(bottle.filledAmount(), expected);
            EXPECT_TRUE(bottle.drinking);
            bottle.Throw({0, 0, 1}); // refused mid-sip
            EXPECT_EQ(bottle.transform().parent(), nullptr);
            // Still kinematic, so the throw did not release the bottle to physics.
            EXPECT_TRUE(bottle.rigidbody->isKinematic());
            StepSeconds(1.6f);
        }
        EXPECT_FALSE(bottle.isUsableSelf);
        EXPECT_EQ(bottle.UseString, Prompt(0));
        EXPECT_EQ(bottle.ExamineString, Text(WaterBottleInteractable::EmptyGUID));
        const float hydration = survival->hydration.currentAmount();
        // An empty bottle does nothing when used; the stat was read just before, so the comparison
        // can be exact.
        bottle.Use();
        EXPECT_EQ(survival->hydration.currentAmount(), hydration);

        bottle.FillBottle(40);
        EXPECT_TRUE(bottle.isUsableSelf);
        EXPECT_EQ(bottle.ExamineString, Text(WaterBottleInteractable::PartlyFullGUID));
        // 40 and 80 make 120, which is held at 100.
        bottle.FillBottle(80);
        EXPECT_FLOAT_EQ(bottle.filledAmount(), 100);
        EXPECT_EQ(bottle.UseString, Prompt(100));
        EXPECT_EQ(bottle.ExamineString, Text(WaterBottleInteractable::FullGUID));
        bottle.gameObject().SetActive(false);
    }
}

TEST_F(RestoringItemsTest, FoodAndWaterSwitchThemselvesOffBelowHardAndAMissingManagerCountsAsNotFull) {
    for (DifficultyLevel level : {DifficultyLevel::Easy, DifficultyLevel::Medium, DifficultyLevel::Explore}) {
        DifficultyManager::CurrentDifficulty = level;
        EXPECT_FALSE(MakeItem<FoodInteractable>("Food", {0, 1, 1}).gameObject().activeSelf());
        EXPECT_FALSE(Bottle(100).gameObject().activeSelf());
    }
    DifficultyManager::CurrentDifficulty = DifficultyLevel::Hard;
    // With no manager there is no stat to find full, so neither item is refused: the bottle still
    // loses a quarter and the food is still eaten. The single clear of the hand comes from the
    // food, as the bottle stays held.
    SurvivalManager::instance = nullptr;
    WaterBottleInteractable& bottle = Bottle(100);
    FoodInteractable& food = MakeItem<FoodInteractable>("Food", {0, 1, 1});
    bottle.Use();
    food.Use();
    EXPECT_EQ(bottle.filledAmount(), 75);
    EXPECT_EQ(cleared, 1);
}

} // namespace
} // namespace nh::test
