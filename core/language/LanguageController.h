#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/language/LanguageData.h"

namespace Tessoral::Tools::Language {

// The lookup of localized texts. Nothing loads until the first call; the main data comes with the
// first refresh and the dialog files with the next one (every lookup refreshes first). With no main
// data there is no active language and every lookup gives "".
//
// The data is read from the resources folder: localization/main.json and every
// localization/dialogs/*.json in name order (see docs/localization-format.md).
class LanguageController {
public:
    static inline std::string DefaultDisplayString = "NULL";
    static inline std::string LanguageSaveFolder = "Language";
    static inline std::string LanguageFileExtension = "txt";
    static inline std::unique_ptr<LanguageControllerMainData> controllerMainData;
    static inline std::vector<std::unique_ptr<LanguageDialogFile>> LoadedLibraries;
    static inline bool ControllerInitalized = false;
    static inline bool initalizationActive = false;

    // Read: falls back to the first language when none is set (null with no languages at all).
    static const LanguageTranslation* ActiveLanguage();
    // The first language with the same index; none when no language has it.
    static void SetActiveLanguageValue(const LanguageTranslation& language);
    static const LanguageTranslation* DefaultLanguage();
    static void SetDefaultLanguageValue(const LanguageTranslation& language);

    static std::string LangFolder() { return LanguageSaveFolder + "/"; }
    static std::string DirectLangFolder() { return LangFolder(); }
    static std::string DialogFolderPath() { return LangFolder() + "Dialogs/"; }
    static std::string DirectDialogFolderPath() { return DialogFolderPath(); }

    static void InitLanguageController();
    static bool IsInitalized();
    static void RefreshLanguageDialogLibraries(bool forceUpdate);
    static void SetActiveLanguage(const LanguageTranslation& inLang);

    // The text in the active language; "" for an empty or non-GUID argument (silently), a missing
    // entry (with a warning), a non-text entry or a language without a value.
    static std::string GetStringForEntryByGUID(std::string_view inGuid);
    static LanguageEntry* GetLangEntryByGUID(std::string_view inGuid);
    static std::string GetSpriteForEntryByGUID(std::string_view inGuid);
    static std::string GetFontForEntryByGUID(std::string_view inGuid);
    // The first text entry of that file whose base-language text matches, ignoring case; "" when none.
    static std::string GetEntryGUIDByName(std::string_view english, std::string_view dialogFileName);
    static std::string GetStringByEnglishName(std::string_view english, std::string_view dialogFileName);
    static LanguageDialogFile* LoadLanguageDialog(std::string_view inFileName, bool createIfNotFound = false);
    static const LanguageCategory* GetCategoryByName(std::string_view inName);
    static const LanguageCategory* CharNamesCat() { return GetCategoryByName("Character Names"); }
    static const LanguageCategory* CharDialogCat() { return GetCategoryByName("Character Dialog"); }
    static void GetCategoryArrays(std::vector<int>& indexes, std::vector<std::string>& names);
    static const LanguageTranslation* getTranslationById(int inId);
    static const LanguageTranslation* getTranslationByName(std::string_view inName);

    // Forgets everything loaded and chosen (tests, and a change of the resources folder).
    static void Reset();

private:
    static inline std::unique_ptr<LanguageTranslation> activeLanguage_;
    static inline std::unique_ptr<LanguageTranslation> defaultLanguage_;
};

} // namespace Tessoral::Tools::Language
