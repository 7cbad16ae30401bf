/*
 * Answers lookups of localized texts, sprites and fonts by GUID from static state that all callers
 * share. A lookup goes through RefreshLanguageDialogLibraries, searches LoadedLibraries for the
 * entry and asks that entry for its value in ActiveLanguage. Loading takes two refreshes: one that
 * finds no controllerMainData fills it, and a later one reads the dialog files. Results are mostly
 * raw pointers into this state, so callers must not keep them across a forced refresh or Reset.
 */
#include "core/language/LanguageController.h"

#include <exception>

#include "core/language/LanguageLoader.h"
#include "engine/base/Log.h"
#include "engine/base/StaticResets.h"
#include "engine/object/World.h"
#include "engine/ui/TextUtil.h"

NH_STATIC_RESET(LanguageController, Session, Tessoral::Tools::Language::LanguageController::Reset());

namespace Tessoral::Tools::Language {

namespace {

// The result points into translationList and lives only as long as controllerMainData. If two
// languages share an index, the earlier one wins.
const LanguageTranslation* FirstWithIndex(int index) {
    if (!LanguageController::controllerMainData) return nullptr;
    for (const LanguageTranslation& t : LanguageController::controllerMainData->translationList)
        if (t.TranslationIdx == index) return &t;
    return nullptr;
}

// The slot owns a copy, made from the first language at the first read, so later reads return the
// same object until it is written or reset. With no languages the slot stays empty, and a read
// after the main data arrives can still fill it.
const LanguageTranslation* ReadLanguage(std::unique_ptr<LanguageTranslation>& slot) {
    if (!slot) {
        if (!LanguageController::controllerMainData || LanguageController::controllerMainData->translationList.empty())
            return nullptr;
        slot = std::make_unique<LanguageTranslation>(LanguageController::controllerMainData->translationList.front());
    }
    return slot.get();
}

// Only the index of the argument counts; the name comes from the list. With indexes 0 and 3
// loaded, writing 7 empties the slot, and the next read falls back to the first language. The copy
// is complete before the old object is destroyed, so the argument may be the slot's own language.
// Pointers read from the slot earlier are dead afterwards.
void WriteLanguage(std::unique_ptr<LanguageTranslation>& slot, const LanguageTranslation& language) {
    const LanguageTranslation* found = FirstWithIndex(language.TranslationIdx);
    slot = found ? std::make_unique<LanguageTranslation>(*found) : nullptr;
}

} // namespace

const LanguageTranslation* LanguageController::ActiveLanguage() { return ReadLanguage(activeLanguage_); }
void LanguageController::SetActiveLanguageValue(const LanguageTranslation& language) {
    WriteLanguage(activeLanguage_, language);
}
const LanguageTranslation* LanguageController::DefaultLanguage() { return ReadLanguage(defaultLanguage_); }
void LanguageController::SetDefaultLanguageValue(const LanguageTranslation& language) {
    WriteLanguage(defaultLanguage_, language);
}

void LanguageController::InitLanguageController() {
    // The second flag stops a nested call from starting another load; during that time
    // IsInitalized answers false.
    if (ControllerInitalized || initalizationActive) return;
    initalizationActive = true;
    RefreshLanguageDialogLibraries(false);
    // Set even when no main data could be loaded, so it means that loading was tried. Callers that
    // need the data must still test controllerMainData.
    ControllerInitalized = true;
    initalizationActive = false;
    nh::Log::Info("--- Language ready");
}

bool LanguageController::IsInitalized() {
    if (ControllerInitalized) return true;
    InitLanguageController();
    return ControllerInitalized;
}

// A forced call rereads the dialog files but keeps the main data, which only Reset drops. While
// LoadedLibraries is empty, each unforced call tries to load again.
void LanguageController::RefreshLanguageDialogLibraries(bool forceUpdate) {
    if (!LoadedLibraries.empty() && !forceUpdate) return;
    if (controllerMainData) {
        if (forceUpdate) LoadedLibraries.clear();
        for (auto& file : LanguageLoader::LoadDialogFiles()) {
            bool known = false;
            // Compares the FileName stored inside the JSON, not the name on disk. If a.json and
            // b.json both say "Main", a.json is kept because files arrive in name order.
            for (const auto& loaded : LoadedLibraries)
                if (loaded->FileName == file->FileName) {
                    known = true;
                    break;
                }
            if (known) {
                nh::Log::Warning("--- Dialog file \"", file->FileName,
                                 "\" is loaded already; the later copy is ignored");
                continue;
            }
            // The back pointers must be set before the move below empties the local pointer. The
            // move changes the owner but not the file's address, so they stay valid.
            for (auto& entry : file->dialogList.entries)
                if (entry) entry->owningDialogFile = file.get();
            LoadedLibraries.push_back(std::move(file));
        }
    }
    // Comes after the dialog block, so a call that loads the main data here returns without
    // reading dialog files.
    if (!controllerMainData) {
        try {
            // Filled in a local object and published only on success. After a failure
            // controllerMainData stays null and the next refresh tries again.
            auto data = std::make_unique<LanguageControllerMainData>();
            std::string error;
            if (!LanguageLoader::LoadMainData(*data, error)) {
                // An empty error means that there is no main data file, which passes without a log
                // line.
                if (!error.empty()) {
                    nh::Log::Error("Load Language Controller Exception - ", error, " / ");
                    if (nh::World* world = nh::World::CurrentOrNull()) world->ReportDataFailed(error);
                }
                return;
            }
            controllerMainData = std::move(data);
        } catch (const std::exception& e) {
            nh::Log::Error("Load Language Controller Exception - ", e.what(), " / ");
        }
    }
}

void LanguageController::SetActiveLanguage(const LanguageTranslation& inLang) {
    // The main data must be loaded before the choice is written; with an empty list no index would
    // match and the choice would be lost.
    if (IsInitalized()) SetActiveLanguageValue(inLang);
}

std::string LanguageController::GetStringForEntryByGUID(std::string_view inGuid) {
    // A GUID contains hyphens, so other arguments end here before the search can log a warning
    // about them.
    if (inGuid.empty() || inGuid.find('-') == std::string_view::npos) return {};
    // The cast turns both a missing entry and an entry of another type into null, so one test
    // covers both.
    const auto* text = dynamic_cast<const LanguageTextEntry*>(GetLangEntryByGUID(inGuid));
    if (!text) return {};
    // No language to read (an empty language list): nothing to show, rather than the "NULL" marker.
    const LanguageTranslation* active = ActiveLanguage();
    if (!active) return {};
    return text->GetString(active);
}

LanguageEntry* LanguageController::GetLangEntryByGUID(std::string_view inGuid) {
    RefreshLanguageDialogLibraries(false);
    // The first file holding the GUID wins, in load order. The file keeps ownership of the entry.
    for (const auto& file : LoadedLibraries)
        if (LanguageEntry* entry = file->GetEntryByGUID(inGuid)) return entry;
    nh::Log::Warning("--- No language entry found with GUID ", inGuid);
    return nullptr;
}

std::string LanguageController::GetSpriteForEntryByGUID(std::string_view inGuid) {
    const auto* sprite = dynamic_cast<const LanguageSpriteEntry*>(GetLangEntryByGUID(inGuid));
    // With no language at all, GetSprite logs an error and returns "".
    return sprite ? sprite->GetSprite(ActiveLanguage()) : std::string();
}

std::string LanguageController::GetFontForEntryByGUID(std::string_view inGuid) {
    const auto* font = dynamic_cast<const LanguageFontEntry*>(GetLangEntryByGUID(inGuid));
    return font ? font->GetFont(ActiveLanguage()) : std::string();
}

std::string LanguageController::GetEntryGUIDByName(std::string_view english, std::string_view dialogFileName) {
    RefreshLanguageDialogLibraries(false);
    const std::string wanted = nh::ToLowerText(english);
    for (const auto& file : LoadedLibraries) {
        if (file->FileName != dialogFileName) continue;
        for (const auto& entry : file->dialogList.entries) {
            const auto* text = dynamic_cast<const LanguageTextEntry*>(entry.get());
            // Only the first element of the value list is compared, whatever its LanguageID. Empty
            // slots in entries drop out too, since casting null gives null.
            if (!text || !text->displayText || text->displayText->empty()) continue;
            if (nh::ToLowerText(text->displayText->front().DisplayText) == wanted) return text->entryGuid;
        }
    }
    return {};
}

std::string LanguageController::GetStringByEnglishName(std::string_view english, std::string_view dialogFileName) {
    const std::string guid = GetEntryGUIDByName(english, dialogFileName);
    // The GUID search covers all loaded files in order, not just the named one, so a GUID present
    // in two files gives the text of the earlier file.
    return guid.empty() ? std::string() : GetStringForEntryByGUID(guid);
}

LanguageDialogFile* LanguageController::LoadLanguageDialog(std::string_view inFileName, bool) {
    auto find = [&]() -> LanguageDialogFile* {
        for (const auto& file : LoadedLibraries)
            if (file->FileName == inFileName) return file.get();
        return nullptr;
    };
    LanguageDialogFile* file = find();
    if (!file) {
        // Searched again because this refresh may have just loaded the files. If any were loaded
        // already, it changes nothing and the name is simply unknown.
        RefreshLanguageDialogLibraries(false);
        file = find();
    }
    if (!file) {
        nh::Log::Error("--- Unable to find a dialog file named ", inFileName, ". Available filenames are:");
        for (const auto& loaded : LoadedLibraries) nh::Log::Error(loaded->FileName);
    }
    return file;
}

const LanguageCategory* LanguageController::GetCategoryByName(std::string_view inName) {
    if (!IsInitalized() || !controllerMainData) return nullptr;
    for (const LanguageCategory& c : controllerMainData->languageCategories)
        if (c.CategoryName == inName) return &c;
    return nullptr;
}

// The two lists run in parallel: indexes[i] belongs to names[i]. Old contents are cleared first,
// and no load is started, so both stay empty until the main data is there.
void LanguageController::GetCategoryArrays(std::vector<int>& indexes, std::vector<std::string>& names) {
    indexes.clear();
    names.clear();
    if (!controllerMainData) return;
    for (const LanguageCategory& c : controllerMainData->languageCategories) {
        indexes.push_back(c.CategoryIdx);
        names.push_back(c.CategoryName);
    }
}

const LanguageTranslation* LanguageController::getTranslationById(int inId) { return FirstWithIndex(inId); }

const LanguageTranslation* LanguageController::getTranslationByName(std::string_view inName) {
    if (!controllerMainData) return nullptr;
    for (const LanguageTranslation& t : controllerMainData->translationList)
        if (t.LanguageName == inName) return &t;
    return nullptr;
}

// The language slots are copies that would outlive the main data, so they are cleared with it.
// Clearing the flags lets the next IsInitalized load again.
void LanguageController::Reset() {
    LoadedLibraries.clear();
    controllerMainData.reset();
    activeLanguage_.reset();
    defaultLanguage_.reset();
    ControllerInitalized = false;
    initalizationActive = false;
}

} // namespace Tessoral::Tools::Language
