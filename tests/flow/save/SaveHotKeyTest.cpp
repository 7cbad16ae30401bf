/*
 * Presses save and load keys through an injected keyboard and checks which slot files appear on
 * disk. The fixture puts a SavingManager and a SaveHotKey on one object; a test then presses keys,
 * lets time pass and looks at the files and the manager's static values. A save reaches the disk
 * only about four seconds of real time after the last press, so the tests step to just before and
 * just after that moment.
 */
#include "flow/save/SaveHotKey.h"

#include <gtest/gtest.h>

#include "core/save/SaveFile.h"
#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/store/KeyValueFile.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "flow/menus/LoadButton.h"
#include "flow/save/SavingManager.h"
#include "tests/flow/save/SaveSlotFolder.h"

namespace {

// A save system with the hot keys on F9 (save) and F10 (load), as the shipped maps bind them.
class SaveHotKeyTest : public nh::test::SaveSlotFixture {
protected:
    SaveHotKeyTest() {
        nh::InputConfig config;
        std::string error;
        EXPECT_TRUE(nh::InputConfig::Parse(R"({"actions": [{"name": "SaveHotKey"}, {"name": "LoadHotKey"}],
            "categories": [{"name": "Default", "enabledAtStart": true}],
            "maps": [{"category": "Default", "controller": "Keyboard",
                      "bindings": [{"element": "F9", "action": "SaveHotKey"}, {"element": "F10", "action": "LoadHotKey"}]}]})",
                                           "hotkeys.input.json", config, error))
            << error;
        nh::InputSystem::Of(world()).SetConfig(std::move(config));
        nh::GameObject& object = Make("SavingManager");
        saving = &object.AddComponent<SavingManager>();
        object.AddComponent<SaveHotKey>().saveManager = nh::Ref<SavingManager>(saving);
        // playTime is static, so a count left by an earlier test in the same process would carry
        // into this one.
        SavingManager::playTime = 0;
        Step();
    }
    ~SaveHotKeyTest() override {
        ResetWorld(); // the manager writes what waits while the folder is still ours
    }
    // Every key goes down before the first step, so keys passed together are seen in the same
    // frame. The second step lets the release register, which makes the next call a fresh press.
    void Press(std::initializer_list<const char*> keys) {
        for (const char* key : keys) input().KeyDown(key);
        Step();
        for (const char* key : keys) input().KeyUp(key);
        Step();
    }
    nh::InjectedInputBackend& input() { return *nh::InputSystem::Of(world()).injected(); }
    static bool OnDisk(const char* file) { return nh::KeyValueFile::FileExists(file); }

    SavingManager* saving = nullptr;
};

TEST_F(SaveHotKeyTest, TheSaveKeyPressedTwiceWithinFourSecondsWritesTheChosenSlotOnce) {
    SaveFile::SetCache(2);
    Press({"F9"});
    // Game time stands still from here, so the delay must run on real time. The presses come at
    // about 0 s and 2 s; after 3.8 s more the clock is at 5.8 s, past four seconds from the first
    // press but not from the second.
    nh::Time::SetTimeScale(0);
    StepSeconds(2);
    Press({"F9"});
    StepSeconds(3.8f);
    EXPECT_FALSE(OnDisk("SaveFile2")) << "the second press put the write off";
    StepSeconds(0.5f);
    EXPECT_TRUE(OnDisk("SaveFile2"));
    EXPECT_FALSE(OnDisk("SaveFile")) << "the chosen slot, not slot 0";
}

TEST_F(SaveHotKeyTest, WithNoSlotChosenTheSaveKeyWritesSlotZero) {
    Press({"F9"});
    StepSeconds(4.5f);
    EXPECT_TRUE(OnDisk("SaveFile"));
}

TEST_F(SaveHotKeyTest, BothKeysInOneFrameSaveFirstThenStartTheLoad) {
    SavingManager::CheckPoint = 0;
    Press({"F9", "F10"});
    EXPECT_TRUE(OnDisk("SaveFile")) << "the load request writes the save it follows before it reads";
    EXPECT_EQ(SavingManager::CheckPoint, 0) << "the load waits half a second of real time";
    StepSeconds(0.6f);
    EXPECT_EQ(SavingManager::CheckPoint, 2);
}

TEST_F(SaveHotKeyTest, PlayTimeCountsGameSecondsOnly) {
    // The odd half second keeps the total away from a whole-second boundary: 5.5 reads as 5, and
    // one more running second gives 6.5, read as 6.
    StepSeconds(5.5f);
    nh::Time::SetTimeScale(0);
    StepSeconds(5);
    EXPECT_EQ(SavingManager::playTime, 5) << "ten and a half seconds with five of them paused";
    nh::Time::SetTimeScale(1);
    StepSeconds(1);
    EXPECT_EQ(SavingManager::playTime, 6) << "and on again once game time runs";
}

TEST_F(SaveHotKeyTest, ALoadButtonMadeWithoutASlotFileIsGreyedAndCannotBePressed) {
    auto makeButton = [&] {
        nh::GameObject& object = Make("LoadGame");
        nh::Button& button = object.AddComponent<nh::Button>();
        nh::Text& label = Make("Label", &object.transform()).AddComponent<nh::Text>();
        // The label is white before LoadButton is added, and no step follows, so the grey checked
        // below must be set while the component is being added.
        label.color = nh::Color::white();
        object.AddComponent<LoadButton>();
        return std::make_pair(&button, &label);
    };
    auto [greyed, greyLabel] = makeButton();
    EXPECT_FALSE(greyed->interactable);
    EXPECT_EQ(greyLabel->color, (nh::Color{0.4150943f, 0.4150943f, 0.4150943f, 1.0f}));

    saving->loadButton = nh::Ref<nh::Button>(greyed);
    Press({"F9"});
    StepSeconds(4.5f);
    ASSERT_TRUE(OnDisk("SaveFile"));
    EXPECT_TRUE(greyed->interactable) << "the save system lights its load button up after the write";

    auto [lit, litLabel] = makeButton();
    EXPECT_TRUE(lit->interactable);
    EXPECT_EQ(litLabel->color, nh::Color::white()) << "a button made once a slot exists keeps its colours";
}

} // namespace
