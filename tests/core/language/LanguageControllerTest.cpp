/*
 * Checks which text a GUID or an English name gives in the active language, and what is returned
 * and logged when data is missing or broken. Tests write small JSON files into their own resources
 * folder, choose a language or start the controller, and then look texts up. The main data has to
 * be on disk before the controller starts, and dialog files before the first lookup, which loads
 * them once. The controller's state is static, so the fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/language/LanguageController.h"
#include "core/language/LanguageLoader.h"
#include "tests/core/language/LanguageFixture.h"

namespace {

using namespace Tessoral::Tools::Language;
using LanguageControllerTest = nh::test::LanguageFixture;

// The three differ from one another and have the GUID form, because an argument without that form
// gives empty text before any entry is reported missing.
constexpr const char* Door = "11111111-1111-4111-8111-111111111111";
constexpr const char* Key = "22222222-2222-4222-8222-222222222222";
constexpr const char* Shared = "33333333-3333-4333-8333-333333333333";

// Only the index is filled in; the controller finds the matching translation in the main data by
// it.
LanguageTranslation Lang(int index) {
    LanguageTranslation t;
    t.TranslationIdx = index;
    return t;
}

TEST_F(LanguageControllerTest, LooksUpTextsByGuidInTheActiveLanguage) {
    WriteMain();
    // Key gets no Spanish value, which the last part of this test relies on.
    WriteDialog("a.json", "Prompts", TextEntry(Door, "Open door", "Abrir puerta") + "," + TextEntry(Key, "Key"));
    LanguageController::SetActiveLanguage(Lang(0));
    EXPECT_TRUE(log.Contains("--- Language ready"));
    EXPECT_EQ(LanguageController::GetStringForEntryByGUID(Door), "Open door");
    // The libraries are already loaded by now, so the switch has to take effect on texts in
    // memory.
    LanguageController::SetActiveLanguage(Lang(1));
    EXPECT_EQ(LanguageController::GetStringForEntryByGUID(Door), "Abrir puerta");
    // No element for the language: empty, not the base-language text, and nothing logged.
    log.Clear();
    EXPECT_EQ(LanguageController::GetStringForEntryByGUID(Key), "");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(LanguageControllerTest, EmptyAndNonGuidArgumentsGiveEmptyTextSilently) {
    WriteMain();
    WriteDialog("a.json", "Prompts", TextEntry(Door, "Open door"));
    LanguageController::SetActiveLanguage(Lang(0));
    // Drops the messages from start-up, so the check at the end sees only what the two lookups
    // log.
    log.Clear();
    EXPECT_EQ(LanguageController::GetStringForEntryByGUID(""), "");
    // This is the English text of an existing entry, which shows that the GUID lookup does not
    // fall back to names.
    EXPECT_EQ(LanguageController::GetStringForEntryByGUID("Open door"), "");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(LanguageControllerTest, MissingEntryWarnsAndGivesEmptyText) {
    WriteMain();
    WriteDialog("a.json", "Prompts", TextEntry(Door, "Open door"));
    LanguageController::SetActiveLanguage(Lang(0));
    // The argument has the GUID form but is in no file. Unlike an empty or malformed one, it is
    // worth a warning.
    EXPECT_EQ(LanguageController::GetStringForEntryByGUID("99999999-9999-4999-8999-999999999999"), "");
    EXPECT_TRUE(log.Contains(nh::LogLevel::Warning,
                             "--- No language entry found with GUID 99999999-9999-4999-8999-999999999999"));
}

TEST_F(LanguageControllerTest, MainDataLoadsFirstAndDialogFilesWithTheFirstLookupOnly) {
    WriteMain();
    WriteDialog("a.json", "Prompts", TextEntry(Door, "Open door"));
    LanguageController::InitLanguageController();
    // Starting the controller reads the main data alone. The dialog files wait for the first
    // lookup, two lines further on.
    EXPECT_NE(LanguageController::controllerMainData, nullptr);
    EXPECT_TRUE(LanguageController::LoadedLibraries.empty());
    // No language has been set in this test, and the lookup still gives the English text.
    EXPECT_EQ(LanguageController::GetStringForEntryByGUID(Door), "Open door");
    ASSERT_EQ(LanguageController::LoadedLibraries.size(), 1u);
    // A file added now is not seen: the libraries are loaded once.
    WriteDialog("b.json", "Later", TextEntry(Key, "Key"));
    EXPECT_EQ(LanguageController::GetStringForEntryByGUID(Key), "");
    EXPECT_EQ(LanguageController::LoadedLibraries.size(), 1u);
}

TEST_F(LanguageControllerTest, FirstLoadedFileWinsForNamesAndGuids) {
    WriteMain();
    // The test relies on the files being loaded in the order of their names on disk: a, b, c.
    WriteDialog("a.json", "Prompts", TextEntry(Shared, "From the first"));
    WriteDialog("b.json", "Prompts", TextEntry(Door, "Never loaded"));
    WriteDialog("c.json", "Other", TextEntry(Shared, "From the third"));
    LanguageController::SetActiveLanguage(Lang(0));
    EXPECT_EQ(LanguageController::GetStringForEntryByGUID(Shared), "From the first");
    // Three files give two libraries. b.json repeats the name "Prompts" and is dropped whole,
    // which is why Door is not found below, while c.json is kept and only loses the shared GUID to
    // a.json.
    EXPECT_EQ(LanguageController::LoadedLibraries.size(), 2u);
    EXPECT_EQ(LanguageController::GetStringForEntryByGUID(Door), "");
}

TEST_F(LanguageControllerTest, NameLookupIgnoresCaseAndStaysInTheNamedFile) {
    WriteMain();
    WriteDialog("a.json", "Game Controls", TextEntry(Door, "Jump", "Saltar"));
    WriteDialog("b.json", "Menu", TextEntry(Key, "Options", "Opciones"));
    LanguageController::SetActiveLanguage(Lang(1));
    // Names are matched against the English text even though Spanish is active; the language only
    // decides which text is returned.
    EXPECT_EQ(LanguageController::GetEntryGUIDByName("JUMP", "Game Controls"), Door);
    EXPECT_EQ(LanguageController::GetStringByEnglishName("jump", "Game Controls"), "Saltar");
    // "Options" does exist, but in "Menu". A name is not searched for outside the file that was
    // asked for.
    EXPECT_EQ(LanguageController::GetEntryGUIDByName("Options", "Game Controls"), "");
    EXPECT_EQ(LanguageController::GetStringByEnglishName("Options", "Game Controls"), "");
}

TEST_F(LanguageControllerTest, UnknownLanguageIndexReadsAsTheBaseLanguage) {
    WriteMain();
    LanguageController::SetActiveLanguage(Lang(7));
    ASSERT_NE(LanguageController::ActiveLanguage(), nullptr);
    EXPECT_EQ(LanguageController::ActiveLanguage()->TranslationIdx, 0);
    // Index 3 belongs to the third entry of the list, at position 2, so this passes only if
    // languages are found by their index and not by their position.
    LanguageController::SetActiveLanguage(Lang(3));
    EXPECT_EQ(LanguageController::ActiveLanguage()->LanguageName, "Klingon");
}

TEST_F(LanguageControllerTest, EmptyLanguageListGivesNoActiveLanguageAndEmptyTexts) {
    // The main data is present and valid, but not even index 0 can be found in it, so there is no
    // base language to fall back to.
    Write("localization/main.json", R"({"translationList": []})");
    WriteDialog("a.json", "Prompts", TextEntry(Door, "Open door"));
    LanguageController::SetActiveLanguage(Lang(0));
    EXPECT_EQ(LanguageController::ActiveLanguage(), nullptr);
    EXPECT_EQ(LanguageController::GetStringForEntryByGUID(Door), "");
}

TEST_F(LanguageControllerTest, WithoutMainDataNothingLoadsAndLookupsGiveEmptyText) {
    // The dialog file is on disk but stays unread, because dialog files are not loaded without the
    // main data.
    WriteDialog("a.json", "Prompts", TextEntry(Door, "Open door"));
    LanguageController::SetActiveLanguage(Lang(1));
    EXPECT_EQ(LanguageController::ActiveLanguage(), nullptr);
    EXPECT_EQ(LanguageController::GetStringForEntryByGUID(Door), "");
    EXPECT_TRUE(LanguageController::LoadedLibraries.empty());
    // Absent main data is not logged as an error, whereas main data that is present but broken is.
    EXPECT_EQ(log.Count(nh::LogLevel::Error), 0);
}

TEST_F(LanguageControllerTest, EntryWithoutValueListReadsNullWithAnError) {
    WriteMain();
    // Written by hand because TextEntry() always adds a displayText list. An entry without the
    // list gives "NULL" and an error, while a list that only lacks the language gives empty text
    // and no message.
    WriteDialog("a.json", "Prompts", std::string(R"({"type": "Text", "entryGuid": ")") + Door + "\"}");
    LanguageController::SetActiveLanguage(Lang(0));
    EXPECT_EQ(LanguageController::GetStringForEntryByGUID(Door), "NULL");
    EXPECT_TRUE(log.Contains(nh::LogLevel::Error, std::string("--- No displayText found for ") + Door));
}

TEST_F(LanguageControllerTest, LoaderErrorsNameTheFileAndTheEntryAndKeepTheRest) {
    WriteMain();
    // One good entry, one whose value has no LanguageID and one of an unknown type. The bad ones
    // are skipped singly, so the first stays usable.
    WriteDialog("a.json", "Prompts",
                TextEntry(Door, "Open door") + R"(, {"type": "Text", "entryGuid": ")" + Key +
                    R"(", "displayText": [{"DisplayText": "no language"}]}, {"type": "Picture", "entryGuid": "x-y"})");
    // The JSON stops after a key, so this file cannot be parsed and gives no library at all.
    Write("localization/dialogs/b.json", "{ \"FileName\": ");
    LanguageController::SetActiveLanguage(Lang(0));
    EXPECT_EQ(LanguageController::GetStringForEntryByGUID(Door), "Open door");
    EXPECT_TRUE(log.Contains(nh::LogLevel::Error, std::string("localization/dialogs/a.json: entry \"") + Key +
                                                      "\": key \"dialogList.entries[1].displayText[0].LanguageID\": "
                                                      "missing; entry skipped"));
    // Positions are counted from 0 in the file itself: the third entry is entries[2] although the
    // second was skipped.
    EXPECT_TRUE(log.Contains(nh::LogLevel::Error,
                             "localization/dialogs/a.json: entry \"x-y\": key \"dialogList.entries[2].type\""));
    EXPECT_TRUE(log.Contains(nh::LogLevel::Error, "localization/dialogs/b.json"));
    EXPECT_EQ(LanguageController::LoadedLibraries.size(), 1u);
}

TEST_F(LanguageControllerTest, BrokenMainDataIsReportedWithItsFile) {
    // A translation without its index makes the whole main data fail; no partly filled object is
    // left behind.
    Write("localization/main.json", R"({"translationList": [{"LanguageName": "English"}]})");
    LanguageController::InitLanguageController();
    EXPECT_EQ(LanguageController::controllerMainData, nullptr);
    EXPECT_TRUE(log.Contains(nh::LogLevel::Error, "Load Language Controller Exception - localization/main.json: "
                                                  "key \"translationList[0].TranslationIdx\": missing"));
}

TEST_F(LanguageControllerTest, MissingDialogFileListsTheAvailableOnes) {
    WriteMain();
    WriteDialog("a.json", "Prompts", TextEntry(Door, "Open door"));
    LanguageController::SetActiveLanguage(Lang(0));
    // The argument is the FileName inside the JSON, not the name on disk, a.json.
    EXPECT_NE(LanguageController::LoadLanguageDialog("Prompts"), nullptr);
    EXPECT_EQ(LanguageController::LoadLanguageDialog("Nope"), nullptr);
    EXPECT_TRUE(
        log.Contains(nh::LogLevel::Error, "--- Unable to find a dialog file named Nope. Available filenames are:"));
    EXPECT_TRUE(log.Contains(nh::LogLevel::Error, "Prompts"));
}

TEST_F(LanguageControllerTest, DialogFileReportsWhatIsMissingForAGuid) {
    WriteMain();
    WriteDialog("a.json", "Prompts", TextEntry(Door, "Open door"));
    LanguageController::SetActiveLanguage(Lang(1));
    LanguageDialogFile* file = LanguageController::LoadLanguageDialog("Prompts");
    ASSERT_NE(file, nullptr);
    // Asked directly, a dialog file answers with a readable message where the controller gives
    // empty text. Key is not in the file at all; Door is, but has no Spanish value.
    EXPECT_EQ(file->GetLanguageForEntryGUID(Key), std::string("NO ENTRY FOUND FOR ") + Key);
    EXPECT_EQ(file->GetLanguageForEntryGUID(Door), std::string("ERR: NO ENTRY FOR ") + Door + " IN SELECTED LANGUAGE");
}

TEST_F(LanguageControllerTest, CategoriesAreFoundByName) {
    WriteMain();
    // Nothing has started the controller in this test, so asking for a category has to load the
    // main data by itself.
    ASSERT_NE(LanguageController::CharNamesCat(), nullptr);
    EXPECT_EQ(LanguageController::CharNamesCat()->CategoryIdx, 1);
    EXPECT_EQ(LanguageController::CharDialogCat()->CategoryIdx, 2);
    EXPECT_EQ(LanguageController::GetCategoryByName("Nope"), nullptr);
}

TEST_F(LanguageControllerTest, AuthoringAddsGuidEntriesAndMaintenanceDropsEmptySlots) {
    // Built in memory only, with no files and no active language.
    LanguageDialogFile file;
    LanguageCategory category{"Character Names", 1};
    LanguageTextEntry* text = file.dialogList.AddTextEntry(category, &file);
    // A GUID in text form has 32 hex digits and 4 hyphens, 36 characters.
    EXPECT_EQ(text->entryGuid.size(), 36u);
    EXPECT_EQ(text->myCategoryIdx, 1);
    EXPECT_EQ(text->owningDialogFile, &file);
    // A new text entry starts with one placeholder value, a new sprite entry with an empty list.
    EXPECT_EQ(text->displayText->size(), 1u);
    EXPECT_EQ(text->displayText->front().DisplayText, "NULL");
    LanguageSpriteEntry* sprite = file.dialogList.AddSpriteEntry(category, &file);
    EXPECT_TRUE(sprite->displaySprites->empty());
    EXPECT_NE(text->entryGuid, sprite->entryGuid);
    // An empty slot makes three entries; maintenance has to bring them back to two and keep both
    // real ones.
    file.dialogList.entries.push_back(nullptr);
    file.dialogList.PerformMaintenance();
    EXPECT_EQ(file.dialogList.entries.size(), 2u);
    // After this call text refers to an entry that has been removed and must not be used.
    file.dialogList.RemoveEntry(text->entryGuid);
    EXPECT_EQ(file.dialogList.entries.size(), 1u);
}

TEST_F(LanguageControllerTest, ShippedDataLoadsCleanlyWithTheFilesTheCodeNames) {
    // Has to come before the language is set, since it resets the controller.
    UseShippedData();
    LanguageController::SetActiveLanguage(Lang(1));
    EXPECT_EQ(LanguageController::ActiveLanguage()->TranslationIdx, 1);
    // These calls also get the dialog files loaded, so the log counts and the loop below cover
    // them.
    EXPECT_NE(LanguageController::LoadLanguageDialog("Game Controls"), nullptr);
    EXPECT_NE(LanguageController::LoadLanguageDialog("Xbox Terms"), nullptr);
    EXPECT_NE(LanguageController::CharNamesCat(), nullptr);
    EXPECT_NE(LanguageController::CharDialogCat(), nullptr);
    EXPECT_EQ(log.Count(nh::LogLevel::Error), 0);
    EXPECT_EQ(log.Count(nh::LogLevel::Warning), 0);
    // Every text, sprite and font has both languages and GUIDs are unique across files.
    std::set<std::string> guids;
    // The getters below take a translation as an argument, so both languages are checked without
    // switching the active one.
    const LanguageTranslation* english = LanguageController::getTranslationById(0);
    const LanguageTranslation* spanish = LanguageController::getTranslationById(1);
    for (const auto& file : LanguageController::LoadedLibraries)
        for (const auto& entry : file->dialogList.entries) {
            // The second member is false when the GUID was already in the set. A repeated GUID
            // would hide the later entry, because the first one loaded wins.
            EXPECT_TRUE(guids.insert(entry->entryGuid).second) << entry->entryGuid;
            if (const auto* sprite = dynamic_cast<const LanguageSpriteEntry*>(entry.get())) {
                EXPECT_FALSE(sprite->GetSprite(english).empty()) << entry->entryGuid;
                EXPECT_FALSE(sprite->GetSprite(spanish).empty()) << entry->entryGuid;
                continue;
            }
            if (const auto* font = dynamic_cast<const LanguageFontEntry*>(entry.get())) {
                EXPECT_FALSE(font->GetFont(english).empty()) << entry->entryGuid;
                EXPECT_FALSE(font->GetFont(spanish).empty()) << entry->entryGuid;
                continue;
            }
            // Sprites and fonts have been dealt with above, so what is left must be a text. Any
            // other kind of entry stops the test here.
            const auto* text = dynamic_cast<const LanguageTextEntry*>(entry.get());
            ASSERT_NE(text, nullptr);
            // The list can be absent, so it is checked before the texts are read.
            ASSERT_TRUE(text->displayText);
            EXPECT_FALSE(text->GetString(english).empty()) << entry->entryGuid;
            EXPECT_FALSE(text->GetString(spanish).empty()) << entry->entryGuid;
        }
}

} // namespace
