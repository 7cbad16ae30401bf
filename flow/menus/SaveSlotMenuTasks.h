#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/modes/DifficultyManager.h"
#include "engine/graph/Task.h"

namespace nh {
class Button;
class Text;
} // namespace nh

namespace GraphTasks {

// Fills the save-slot menu: for each of the three slots, "(n): ", the slot's difficulty, " - " and its
// label, all read from the slot files on disk (a save still waiting for its delayed write shows the
// previous label). A slot's load button can be pressed exactly when its file is there and readable.
class SaveFileUiRefresh : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::Text>> SaveFile0, SaveFile1, SaveFile2;
    nh::Param<nh::Ref<nh::Button>> SaveFile0_Load, SaveFile1_Load, SaveFile2_Load;

    // Written by the save as it saves into a slot; the menu reads the files themselves.
    static inline std::string Save0, Save1, Save2;
    static inline std::string Save0Diff, Save1Diff, Save2Diff;

    std::string emptyString;
    std::string oldSaveString;

    static constexpr std::string_view EmptySlotGUID = "de8ba7c5-de2b-43fe-b89d-f32cd766badb";
    static constexpr std::string_view NoLabelGUID = "66b77356-9aca-4769-bb08-2743422e944b";
    static constexpr std::string_view DamagedSlotGUID = "5a1e0d37-6c2b-4f84-9d0e-3b7a2c91e537";

    // The translated name of a difficulty as a slot file keeps it, upper-cased ("HARD"); empty for
    // anything else.
    static std::string TranslateDifficulty(std::string_view upperName);
    // One slot's text and whether it can be loaded, from the file named `fileName`.
    struct SlotView {
        std::string text;
        bool loadable = false;
    };
    static SlotView ViewSlot(int slot);

    // Straight from the slot file on disk: its label (`emptyString` when there is no file) and its
    // difficulty name (empty when there is no file).
    std::string GetSaveName(std::string_view fileName) const;
    std::string GetDifficulty(std::string_view fileName) const;

protected:
    void OnExecute() override;
};

// Makes `difficultyLevel` the run's difficulty and shows its description, on one line.
class SelectDifficulty : public nh::ActionTask {
public:
    nh::Param<DifficultyLevel> difficultyLevel;
    nh::Param<nh::Ref<nh::Text>> difficultyDescription;

    static constexpr std::array<std::string_view, 4> DescriptionGUIDs = {
        "f49dccf5-83bc-43f2-b9c6-65ab5f405c74", // Easy
        "178fcc81-ebd3-41f6-98ed-44d543fecc13", // Medium
        "6dd130ce-7c0b-4ce3-bc6c-bd96d9c8be71", // Hard
        "85aaeb6f-eea0-45bd-8eb2-c206b8c5f6d0", // Explore
    };

protected:
    void OnExecute() override;
};

// Every button of `buttonList` (buttons, or objects carrying one) becomes pressable or not.
class ButtonsSetActive : public nh::ActionTask {
public:
    nh::Param<nh::Value::List> buttonList;
    nh::Param<bool> isActive;

protected:
    void OnExecute() override;
};

// Starts a new game in the slot the player chose (0 to 2) with the difficulty chosen before: play
// time and the check point start from zero, the slot is selected (nothing is written: a filled slot
// keeps its game until the player saves over it) and the house scene (build index 1) is loaded.
// With no slot given, the first slot without a file is taken; when all three hold a game the task
// fails, so the menu asks the player rather than overwrite one. `currentSlot` starts again in the
// slot in use (a retry after death). With `loadHouse` false the house is left for the menu's own
// background load ("NewGame" to the start-up's NewGame graph).
class StartNewGame : public nh::ActionTask {
public:
    nh::Param<int> slot{-1};
    nh::Param<bool> currentSlot{false};
    nh::Param<bool> loadHouse{true};

    static constexpr int HouseBuildIndex = 1;

    // Selects the slot and clears the run's counters; the slot chosen, or -1 when none is free.
    static int Prepare(int slot);

protected:
    void OnExecute() override;
};

// Selects the default element of the first page of `uiList` that is shown; pages hidden are passed
// over, and nothing is selected when none is shown.
class UISelect : public nh::ActionTask {
public:
    nh::Param<nh::Value::List> uiList;

protected:
    void OnExecute() override;
};

} // namespace GraphTasks
