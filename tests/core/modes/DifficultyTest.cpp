/*
 * Checks the components that adapt a scene to DifficultyManager::CurrentDifficulty, a static level
 * they all read. DifficultySceneController holds four records, each with its own level, and
 * applies those whose level equals the current one: it fires their events, shows, hides or moves
 * objects, and passes sizes to an inventory. DifficultyChanger and DifficultyActivateObject
 * instead react when their own object is activated. Tests set the level first and then call a
 * method or activate an object.
 */
#include <gtest/gtest.h>

#include "core/modes/DifficultyActivateObject.h"
#include "core/modes/DifficultyChanger.h"
#include "core/modes/DifficultyInventory.h"
#include "core/modes/DifficultyManager.h"
#include "core/modes/DifficultySceneController.h"
#include "engine/base/Quaternion.h"
#include "tests/support/WorldFixture.h"

namespace {

using nh::GameObject;
using nh::Quaternion;
using nh::Vector3;

// Every test starts from Medium, and the level is put back afterwards because the static would
// otherwise carry over into later tests.
class DifficultyTest : public nh::test::WorldFixture {
protected:
    DifficultyTest() { DifficultyManager::CurrentDifficulty = DifficultyLevel::Medium; }
    ~DifficultyTest() override { DifficultyManager::CurrentDifficulty = DifficultyLevel::Medium; }
};

// Stands in for the player's inventory: it is a component, so the world can own it, and it
// implements the interface through which the controller delivers the two sizes.
struct FakeInventory : nh::Component, DifficultyInventory {
    int maxItems = 0, backPackCapacity = 0, calls = 0;
    void SetDifficultySize(int items, int backPack) override {
        maxItems = items;
        backPackCapacity = backPack;
        ++calls;
    }
};

TEST_F(DifficultyTest, ChangeDifficultySetsTheLevelAndLogsItsNameWithoutASpace) {
    EXPECT_EQ(DifficultyManager::CurrentDifficulty, DifficultyLevel::Medium);
    DifficultyManager::ChangeDifficulty(DifficultyLevel::Hard);
    EXPECT_EQ(DifficultyManager::CurrentDifficulty, DifficultyLevel::Hard);
    EXPECT_TRUE(log.Contains("Difficulty Changed:Hard"));
}

TEST_F(DifficultyTest, AssignDifficultyAppliesOnlyTheRecordOfTheCurrentLevel) {
    auto& controller = Make("Controller").AddComponent<DifficultySceneController>();
    GameObject& shown = Make("Shown");
    shown.SetActive(false);
    GameObject& hidden = Make("Hidden");
    int fired = 0;
    controller.mediumMode.level = DifficultyLevel::Medium;
    controller.hardMode.level = DifficultyLevel::Hard;
    controller.mediumMode.events.AddListener([&] { ++fired; });
    // Each entry is an object, an optional marker to move it to, and whether it should be active.
    // The last entry is empty and must be skipped without a fault.
    controller.mediumMode.objects = {{shown, nullptr, true}, {hidden, nullptr, false}, {}};
    controller.hardMode.objects = {{shown, nullptr, false}};

    // The hard record would hide shown, which is already hidden, so the proof that nothing harmful
    // ran is completed by the later calls: the medium record shows it and fires exactly once.
    controller.AssignDifficulty(controller.hardMode); // not the current level: nothing happens
    EXPECT_FALSE(shown.activeSelf());
    controller.AssignDifficulty(controller.mediumMode);
    EXPECT_TRUE(shown.activeSelf());
    EXPECT_FALSE(hidden.activeSelf());
    EXPECT_EQ(fired, 1);
}

// The marker's rotation is copied only when its quaternion's x, y and z are all non-zero.
TEST_F(DifficultyTest, AssignDifficultyMovesObjectsAndCopiesRotationOnlyWhenXYZAreAllNonZero) {
    struct Case {
        Vector3 markerEuler;
        bool rotationCopied;
    };
    // A turn about a single axis leaves the other two vector parts at zero: 0, 90, 0 gives roughly
    // x 0, y 0.707, z 0, so it is not copied. The unrotated marker has all three at zero, and only
    // the last case mixes the axes enough to make all three non-zero.
    const Case cases[] = {{{0, 90, 0}, false}, {{0, 0, 0}, false}, {{45, 0, 0}, false}, {{30, 60, 45}, true}};
    for (const Case& c : cases) {
        auto& controller = Make("Controller").AddComponent<DifficultySceneController>();
        GameObject& object = Make("Object");
        // Differs from every marker rotation in the table, so a kept rotation cannot be mistaken
        // for a copied one.
        const Quaternion original = Quaternion::Euler(10, 20, 30);
        object.transform().SetRotation(original);
        GameObject& marker = Make("Marker");
        marker.transform().SetPosition({4, 1, -2});
        marker.transform().SetRotation(Quaternion::Euler(c.markerEuler.x, c.markerEuler.y, c.markerEuler.z));
        controller.mediumMode.level = DifficultyLevel::Medium;
        controller.mediumMode.objects = {{object, marker.transform(), true}};
        controller.AssignDifficulty(controller.mediumMode);

        // The position is taken from the marker in every case, whatever happens to the rotation.
        EXPECT_NEAR(Vector3::Distance(object.transform().position(), {4, 1, -2}), 0.0f, 1e-5f);
        const Quaternion expected = c.rotationCopied ? marker.transform().rotation() : original;
        EXPECT_NEAR(Quaternion::Angle(object.transform().rotation(), expected), 0.0f, 0.01f)
            << c.markerEuler.x << " " << c.markerEuler.y << " " << c.markerEuler.z;
    }
}

TEST_F(DifficultyTest, SetupDifficultyAppliesEveryMatchingRecordInEasyMediumHardExploreOrder) {
    auto& controller = Make("Controller").AddComponent<DifficultySceneController>();
    std::vector<std::string> order;
    // Records are matched by their level field, not by the member they are stored in: easyMode is
    // set to Hard here and so runs together with hardMode. mediumMode keeps its default level,
    // Easy, and stays silent.
    controller.easyMode.level = DifficultyLevel::Hard;
    controller.hardMode.level = DifficultyLevel::Hard;
    controller.easyMode.events.AddListener([&] { order.push_back("easy"); });
    controller.mediumMode.events.AddListener([&] { order.push_back("medium"); });
    controller.hardMode.events.AddListener([&] { order.push_back("hard"); });
    DifficultyManager::CurrentDifficulty = DifficultyLevel::Hard;
    controller.SetupDifficulty();
    EXPECT_EQ(order, (std::vector<std::string>{"easy", "hard"}));
}

TEST_F(DifficultyTest, EveryRecordIsForEasyUntilTheSceneSaysOtherwise) {
    auto& controller = Make("Controller").AddComponent<DifficultySceneController>();
    std::vector<std::string> order;
    // The pairs hold pointers, so the listeners are added to the controller's own records and not
    // to copies. The name is captured by value because it changes on each pass.
    for (auto [record, name] : {std::pair{&controller.easyMode, "easy"},
                                {&controller.mediumMode, "medium"},
                                {&controller.hardMode, "hard"},
                                {&controller.exploreMode, "explore"}}) {
        EXPECT_EQ(record->level, DifficultyLevel::Easy) << name;
        record->events.AddListener([&order, name] { order.push_back(name); });
    }
    DifficultyManager::CurrentDifficulty = DifficultyLevel::Medium;
    controller.SetupDifficulty();
    // No record has been given the level Medium, so not even mediumMode fires at this point.
    EXPECT_TRUE(order.empty());
    DifficultyManager::CurrentDifficulty = DifficultyLevel::Easy;
    controller.SetupDifficulty();
    EXPECT_EQ(order, (std::vector<std::string>{"easy", "medium", "hard", "explore"}));
}

TEST_F(DifficultyTest, GetModeLogsItsChoiceAndFallsBackToMedium) {
    auto& controller = Make("Controller").AddComponent<DifficultySceneController>();
    EXPECT_EQ(&controller.GetMode(DifficultyLevel::Easy), &controller.easyMode);
    EXPECT_TRUE(log.Contains("Easy"));
    EXPECT_EQ(&controller.GetMode(DifficultyLevel::Medium), &controller.mediumMode);
    EXPECT_TRUE(log.Contains("Med"));
    EXPECT_EQ(&controller.GetMode(DifficultyLevel::Explore), &controller.exploreMode);
    // The value 7 matches none of the handled levels, so the choice falls through to the last
    // branch, which logs a text of its own and returns the medium record.
    EXPECT_EQ(&controller.GetMode(static_cast<DifficultyLevel>(7)), &controller.mediumMode);
    EXPECT_TRUE(log.Contains("else, Med"));
}

TEST_F(DifficultyTest, UpdateInventorySizeWritesTheCurrentRecordsSizesAndSkipsAMissingInventory) {
    auto& controller = Make("Controller").AddComponent<DifficultySceneController>();
    controller.hardMode.invDefaultSize = 2;
    controller.hardMode.invUpgradeAmount = 1;
    controller.UpdateInventorySize(); // no inventory: nothing to do, no fault

    // The inventory is created after the first call, so that call really ran with no inventory
    // set.
    auto& inventory = Make("Player").AddComponent<FakeInventory>();
    controller.inventory = &inventory;
    DifficultyManager::CurrentDifficulty = DifficultyLevel::Hard;
    controller.UpdateInventorySize();
    EXPECT_EQ(inventory.maxItems, 2);
    EXPECT_EQ(inventory.backPackCapacity, 1);
    DifficultyManager::CurrentDifficulty = DifficultyLevel::Medium;
    controller.UpdateInventorySize();
    // The medium record's sizes are never set in this test, so 3 and 3 are its defaults. They also
    // replace the 2 and 1 written for Hard, which shows that the record is chosen again on every
    // call.
    EXPECT_EQ(inventory.maxItems, 3);
    EXPECT_EQ(inventory.backPackCapacity, 3);
}

TEST_F(DifficultyTest, DifficultyChangerSwitchesTheSetsPerLevelAndLeavesThemAloneOnExplore) {
    struct Case {
        DifficultyLevel level;
        bool easy, medium, hard;
    };
    // The three flags are the expected active states. All objects start active, so the Explore row
    // of true values means that nothing was touched.
    const Case cases[] = {{DifficultyLevel::Easy, true, false, false},
                          {DifficultyLevel::Medium, false, true, false},
                          {DifficultyLevel::Hard, false, false, true},
                          {DifficultyLevel::Explore, true, true, true}};
    for (const Case& c : cases) {
        DifficultyManager::CurrentDifficulty = c.level;
        GameObject& easy = Make("Easy");
        GameObject& medium = Make("Medium");
        GameObject& hard = Make("Hard");
        // On Medium the Hard set is hidden and on Hard the Medium set is, and this object is in
        // both. If the hiding came after the showing, it would end up inactive on either level.
        GameObject& both = Make("MediumAndHard"); // in two sets: the activation comes last
        GameObject& holder = Make("Changer");
        // The sets must be filled before activation, since the changer applies them at that moment
        // and no frame is stepped here.
        holder.SetActive(false);
        auto& changer = holder.AddComponent<DifficultyChanger>();
        changer.Easy = {easy, nullptr};
        changer.Medium = {medium, both};
        changer.Hard = {hard, both};
        holder.SetActive(true);
        EXPECT_EQ(easy.activeSelf(), c.easy);
        EXPECT_EQ(medium.activeSelf(), c.medium);
        EXPECT_EQ(hard.activeSelf(), c.hard);
        EXPECT_EQ(both.activeSelf(), c.level != DifficultyLevel::Easy);
    }
}

TEST_F(DifficultyTest, DifficultyChangerSetsUpAgainOneScaledSecondAfterStart) {
    DifficultyManager::CurrentDifficulty = DifficultyLevel::Easy;
    GameObject& medium = Make("Medium");
    auto& changer = Make("Changer").AddComponent<DifficultyChanger>();
    changer.Medium = {medium};
    // Runs the first set-up, which hides medium because the level is Easy.
    Step(0.1f);
    medium.SetActive(true); // something else shows it after the first set-up
    StepFrames(8, 0.1f);    // 0.9 s of game time since start
    EXPECT_TRUE(medium.activeSelf());
    // Brings the total to about 1.2 s, safely past the one second mark despite rounding in the sum
    // of 0.1 s steps; the second set-up then hides medium again.
    StepFrames(3, 0.1f);
    EXPECT_FALSE(medium.activeSelf());
}

TEST_F(DifficultyTest, DifficultyActivateObjectOnlyEverHidesItsObject) {
    DifficultyManager::CurrentDifficulty = DifficultyLevel::Medium;
    GameObject& other = Make("OtherLevel");
    other.AddComponent<DifficultyActivateObject>().activateOnDifficulty = DifficultyLevel::Hard;
    // The level was assigned after the component was added to an active object, so the object is
    // switched off and on to run the check with Hard in place. Medium is current, so the object
    // hides itself.
    other.SetActive(false);
    other.SetActive(true);
    EXPECT_FALSE(other.activeSelf());

    GameObject& same = Make("SameLevel");
    same.SetActive(false);
    same.AddComponent<DifficultyActivateObject>().activateOnDifficulty = DifficultyLevel::Medium;
    // A matching level leaves the object as activation made it; the component itself does not have
    // to show anything.
    same.SetActive(true);
    EXPECT_TRUE(same.activeSelf());
}

} // namespace
