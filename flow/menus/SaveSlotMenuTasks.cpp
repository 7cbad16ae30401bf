/*
 * Holds the menu graph's actions for save slots, difficulty and selection. SaveFileUiRefresh reads
 * each stored slot into a label and a loadable flag, SelectDifficulty applies a level and shows
 * its description, and StartNewGame picks a slot, resets the progress values and may load the
 * house scene. ButtonsSetActive and UISelect walk lists whose entries may be components or game
 * objects. Each action does its work within OnExecute and finishes with EndAction; only
 * StartNewGame can report failure.
 */
#include "flow/menus/SaveSlotMenuTasks.h"

#include <algorithm>
#include <cctype>

#include "core/language/LanguageController.h"
#include "core/save/SaveFile.h"
#include "engine/base/Log.h"
#include "engine/base/StaticResets.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"
#include "engine/store/KeyValueFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "flow/menus/MenuSelection.h"
#include "flow/save/SavingManager.h"

using Tessoral::Tools::Language::LanguageController;

namespace GraphTasks {

NH_STATIC_RESTORE(SaveFileUiRefresh, Game, SaveFileUiRefresh::Save0, SaveFileUiRefresh::Save1, SaveFileUiRefresh::Save2,
                  SaveFileUiRefresh::Save0Diff, SaveFileUiRefresh::Save1Diff, SaveFileUiRefresh::Save2Diff);

namespace {

// The position in this array is the slot number used throughout, including the one given to
// SaveFile::SetCache, so the order must not change.
constexpr std::array<std::string_view, 3> SlotFiles = {"SaveFile", "SaveFile1", "SaveFile2"};

std::string Upper(std::string text) {
    // The unsigned char parameter matters: std::toupper is undefined for negative values, which a
    // plain char can hold for bytes outside ASCII.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

nh::FileSettings SlotSettings(std::string_view fileName) {
    if (!SaveFile::initialized) SaveFile::InitializeSaveFiles();
    // Works on a copy, so pointing the name at another slot leaves the facade's own settings
    // alone. Initialization comes first because those settings are the template.
    nh::FileSettings settings = SaveFile::cacheSettings;
    settings.name = std::string(fileName);
    return settings;
}

void SetText(const nh::Param<nh::Ref<nh::Text>>& param, const std::string& text) {
    if (nh::Text* label = param.value().Get()) label->SetText(text);
}

void SetInteractable(const nh::Param<nh::Ref<nh::Button>>& param, bool value) {
    if (nh::Button* button = param.value().Get()) button->SetInteractable(value);
}

} // namespace

// Matches exact upper-case names, which is why ViewSlot runs the stored name through Upper first.
// An unknown or empty name gives an empty string.
std::string SaveFileUiRefresh::TranslateDifficulty(std::string_view upperName) {
    if (upperName == "EXPLORE")
        return LanguageController::GetStringForEntryByGUID("78ef9226-f250-4b10-a965-866b8e2244f6");
    if (upperName == "EASY") return LanguageController::GetStringForEntryByGUID("4daa6357-a945-4a32-9eb2-0e53687b09b8");
    if (upperName == "MEDIUM")
        return LanguageController::GetStringForEntryByGUID("4e62acdb-cf87-403b-99ae-1682f860318e");
    if (upperName == "HARD") return LanguageController::GetStringForEntryByGUID("2c32da4f-a652-49d6-9b3d-1478ca5b4210");
    return {};
}

// The slot must be 0 to 2, since it indexes SlotFiles unchecked. Only a file that opens is
// loadable; in the other cases the difficulty stays empty and the label tells the state.
SaveFileUiRefresh::SlotView SaveFileUiRefresh::ViewSlot(int slot) {
    const std::string_view fileName = SlotFiles[static_cast<size_t>(slot)];
    std::string label;
    std::string difficulty;
    bool loadable = false;
    // Read from the stored file, not from the facade's open slot: the menu shows what a load would get.
    const nh::KeyValueFile file = nh::KeyValueFile::ReadFromFile(SlotSettings(fileName));
    switch (file.openResult()) {
    case nh::StoreOpenResult::Opened:
        // Both keys have a fallback, so a file lacking them is still listed and loadable, with the
        // no-label text and as medium.
        label = file.Load<std::string>("SaveName", LanguageController::GetStringForEntryByGUID(NoLabelGUID));
        difficulty = file.Load<std::string>("DifficultyLevel", "MEDIUM");
        loadable = true;
        break;
    case nh::StoreOpenResult::Missing: label = LanguageController::GetStringForEntryByGUID(EmptySlotGUID); break;
    case nh::StoreOpenResult::Damaged:
    case nh::StoreOpenResult::Unreadable:
        // A load would refuse it; the player sees why instead of a button that does nothing.
        label = LanguageController::GetStringForEntryByGUID(DamagedSlotGUID);
        break;
    }
    // Slots count from 0 in code and from 1 on screen: slot 0 named "Attic" on medium reads "(1):
    // ", the translated difficulty, " - Attic".
    return {nh::Str("(", slot + 1, "): ", TranslateDifficulty(Upper(difficulty)), " - ", label), loadable};
}

// Checks for the file before asking for its key, and answers emptyString for a slot that is not
// there.
std::string SaveFileUiRefresh::GetSaveName(std::string_view fileName) const {
    if (!SaveFile::FileExists(fileName)) return emptyString;
    return SaveFile::GetSaveKeyName(fileName, "SaveName");
}

std::string SaveFileUiRefresh::GetDifficulty(std::string_view fileName) const {
    if (!SaveFile::FileExists(fileName)) return {};
    return SaveFile::GetSaveKeyName(fileName, "DifficultyLevel");
}

void SaveFileUiRefresh::OnExecute() {
    // The two arrays run in parallel by slot number, so an entry moved in one must move in the
    // other, or a label would describe another button's slot.
    const nh::Param<nh::Ref<nh::Text>>* texts[] = {&SaveFile0, &SaveFile1, &SaveFile2};
    const nh::Param<nh::Ref<nh::Button>>* buttons[] = {&SaveFile0_Load, &SaveFile1_Load, &SaveFile2_Load};
    for (int slot = 0; slot < 3; ++slot) {
        const SlotView view = ViewSlot(slot);
        SetInteractable(*buttons[slot], view.loadable);
        SetText(*texts[slot], view.text);
    }
    // Empty and damaged slots are normal results to display, so the action succeeds whatever was
    // found.
    EndAction(true);
}

void SelectDifficulty::OnExecute() {
    const DifficultyLevel level = *difficultyLevel;
    DifficultyManager::ChangeDifficulty(level);
    std::string description;
    const int index = static_cast<int>(level);
    // The level's number picks the description, so DescriptionGUIDs must follow the enum's order.
    // A value outside the list leaves the description empty, which blanks the label.
    if (index >= 0 && index < static_cast<int>(DescriptionGUIDs.size()))
        description = LanguageController::GetStringForEntryByGUID(DescriptionGUIDs[static_cast<size_t>(index)]);
    // One line: each line break becomes a space, so that the sentences on either side do not run together.
    std::erase(description, '\r');
    // Carriage returns are already gone here, so a "\r\n" pair yields one space and not two.
    std::replace(description.begin(), description.end(), '\n', ' ');
    if (nh::Text* text = difficultyDescription.value().Get()) text->SetText(description);
    EndAction(true);
}

// Changes whether the controls can be pressed, not whether their objects are active. A component
// entry must itself be a Selectable, while a game object is searched for one; entries that yield
// none are skipped.
void ButtonsSetActive::OnExecute() {
    const bool active = *isActive;
    for (const nh::Value& entry : buttonList.value()) {
        nh::Selectable* button = nullptr;
        if (const auto* component = entry.As<nh::Ref<nh::Component>>())
            button = dynamic_cast<nh::Selectable*>(component->Get());
        else if (const auto* object = entry.As<nh::Ref<nh::GameObject>>(); object && object->Get())
            button = object->Get()->GetComponent<nh::Selectable>();
        if (button) button->SetInteractable(active);
    }
    EndAction(true);
}

// A slot from 0 to 2 is taken as given, even when it holds a game. Any other number asks for the
// first free one: with -1, "SaveFile" present and "SaveFile1" absent, the result is 1.
int StartNewGame::Prepare(int slot) {
    int chosen = slot;
    if (chosen < 0 || chosen > 2) {
        chosen = -1;
        for (int i = 0; i < 3 && chosen < 0; ++i)
            if (!SaveFile::FileExists(SlotFiles[static_cast<size_t>(i)])) chosen = i;
    }
    // Returns before anything is changed, so a failed call leaves the progress values and the
    // selected slot as they were.
    if (chosen < 0) return -1;
    // These are static and outlive a single game, so without the reset a new game would start with
    // the checkpoint and play time of the previous one.
    SavingManager::CheckPoint = 0;
    SavingManager::playTime = 0;
    SaveFile::SetCache(chosen);
    nh::Log::Info("New game on ", DifficultyLevelName(DifficultyManager::CurrentDifficulty), " in slot ", chosen);
    return chosen;
}

void StartNewGame::OnExecute() {
    int wanted = *slot;
    if (*currentSlot) {
        // Turns the current file name back into its slot number; a name that is not in the list
        // counts as slot 0. With currentSlot set, the wanted number is thus within range and
        // Prepare cannot fail.
        const auto it = std::find(SlotFiles.begin(), SlotFiles.end(), SaveFile::Current);
        wanted = it == SlotFiles.end() ? 0 : static_cast<int>(it - SlotFiles.begin());
    }
    if (Prepare(wanted) < 0) {
        nh::Log::Warning("StartNewGame: every slot holds a game; the player must choose the slot to use");
        EndAction(false);
        return;
    }
    // Comes after Prepare, so the slot and the reset values are in place before the scene load is
    // requested.
    if (*loadHouse) nh::SceneManager::LoadScene(HouseBuildIndex);
    EndAction(true);
}

// List order is priority: the first page active in the hierarchy gets the selection and the search
// stops, since a later page would take it over. Finding none still counts as success.
void UISelect::OnExecute() {
    for (const nh::Value& entry : uiList.value()) {
        Global::UISetSelectable* page = nullptr;
        if (const auto* component = entry.As<nh::Ref<nh::Component>>())
            page = dynamic_cast<Global::UISetSelectable*>(component->Get());
        else if (const auto* object = entry.As<nh::Ref<nh::GameObject>>(); object && object->Get())
            page = object->Get()->GetComponent<Global::UISetSelectable>();
        if (page && page->gameObject().activeInHierarchy()) {
            page->GoToDefault();
            break;
        }
    }
    EndAction(true);
}

// The registered names are plain strings, so renaming a class or member in C++ does not change the
// name registered for it here.
NH_REGISTER_TASKS(SaveSlotMenu) {
    nh::TaskRegistry::Action<SaveFileUiRefresh>("SaveFileUiRefresh")
        .Param("SaveFile0", &SaveFileUiRefresh::SaveFile0)
        .Param("SaveFile1", &SaveFileUiRefresh::SaveFile1)
        .Param("SaveFile2", &SaveFileUiRefresh::SaveFile2)
        .Param("SaveFile0_Load", &SaveFileUiRefresh::SaveFile0_Load)
        .Param("SaveFile1_Load", &SaveFileUiRefresh::SaveFile1_Load)
        .Param("SaveFile2_Load", &SaveFileUiRefresh::SaveFile2_Load);
    nh::TaskRegistry::Action<SelectDifficulty>("SelectDifficulty")
        .Param("difficultyLevel", &SelectDifficulty::difficultyLevel)
        .Param("difficultyDescription", &SelectDifficulty::difficultyDescription);
    nh::TaskRegistry::Action<ButtonsSetActive>("ButtonsSetActive")
        .Param("buttonList", &ButtonsSetActive::buttonList)
        .Param("isActive", &ButtonsSetActive::isActive);
    nh::TaskRegistry::Action<StartNewGame>("StartNewGame")
        .Param("slot", &StartNewGame::slot)
        .Param("currentSlot", &StartNewGame::currentSlot)
        .Param("loadHouse", &StartNewGame::loadHouse);
    nh::TaskRegistry::Action<UISelect>("UISelect").Param("uiList", &UISelect::uiList);
}

} // namespace GraphTasks
