/*
 * Turns the localization JSON into the data model and keeps no state of its own. LoadDialogFiles
 * lists the folder and passes each text to ParseDialogFile, which builds entries through
 * ReadEntry, while LoadMainData reads the languages and categories. Damage is contained at the
 * smallest level: a bad entry costs that entry, a bad dialog file costs that file, and bad main
 * data leaves the caller's object unchanged.
 */
#include "core/language/LanguageLoader.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/data/DataReader.h"
#include "engine/data/Resources.h"
#include "engine/object/World.h"

namespace Tessoral::Tools::Language {

namespace {

// These overloads give ReadElements one way to reach the value, whose field name differs in each
// element type.
std::string& ValueOf(LocalizedTextElement& e) { return e.DisplayText; }
std::string& ValueOf(LocalizedSpriteElement& e) { return e.DisplaySprite; }
std::string& ValueOf(LocalizedFontElement& e) { return e.DisplayFont; }

// An absent optional key leaves the output as it was, so the defaults of the data structures stay
// in force: an entry without "EntryNotes" keeps "". A required key is read through operator[], so
// there is no absent case to skip.
void ReadString(const nh::JsonReader& object, const char* key, std::string& out, bool required) {
    if (auto value = required ? std::optional<nh::JsonReader>(object[key]) : object.Find(key)) out = value->String();
}

void ReadInt(const nh::JsonReader& object, const char* key, int& out, bool required) {
    if (auto value = required ? std::optional<nh::JsonReader>(object[key]) : object.Find(key)) out = value->Int();
}

// Reads a per-language value list; a missing key leaves the list missing.
template <class Element>
void ReadElements(const nh::JsonReader& entry, const char* listKey, const char* valueKey,
                  std::optional<std::vector<Element>>& out) {
    auto list = entry.Find(listKey);
    if (!list) {
        // The list members start out present but empty, so absence has to be set explicitly. For a
        // text entry this decides the result: a missing "displayText" later reads as "NULL", an
        // empty array as "".
        out.reset();
        return;
    }
    // Collected locally, so an exception in the middle leaves the output untouched.
    std::vector<Element> elements;
    list->ForEach([&](size_t, const nh::JsonReader& value) {
        value.ExpectObject();
        Element element;
        ReadInt(value, "LanguageID", element.LanguageID, true);
        // An element without a value is kept with "", while one without a LanguageID could never
        // be matched to its language.
        ReadString(value, valueKey, ValueOf(element), false);
        elements.push_back(std::move(element));
    });
    out = std::move(elements);
}

std::unique_ptr<LanguageEntry> ReadEntry(const nh::JsonReader& value) {
    value.ExpectObject();
    std::unique_ptr<LanguageEntry> entry;
    // The case numbers follow the order of the names passed to Choice, and the default branch
    // stands for "Font". Changing that order or adding a name means changing the cases too.
    switch (value["type"].Choice({"Text", "Sprite", "Font"})) {
    case 0: {
        // Uses the default constructor; the one taking a GUID would add a placeholder element for
        // the active language.
        auto text = std::make_unique<LanguageTextEntry>();
        ReadElements(value, "displayText", "DisplayText", text->displayText);
        entry = std::move(text);
        break;
    }
    case 1: {
        auto sprite = std::make_unique<LanguageSpriteEntry>();
        ReadString(value, "editorSpriteName", sprite->editorSpriteName, false);
        ReadElements(value, "displaySprites", "DisplaySprite", sprite->displaySprites);
        entry = std::move(sprite);
        break;
    }
    default: {
        auto font = std::make_unique<LanguageFontEntry>();
        ReadString(value, "editorFontName", font->editorFontName, false);
        ReadElements(value, "fontList", "DisplayFont", font->fontList);
        entry = std::move(font);
        break;
    }
    }
    // These fields belong to the base class, so they are read once for all types after the object
    // exists.
    ReadString(value, "entryGuid", entry->entryGuid, true);
    ReadInt(value, "entryId", entry->entryId, false);
    ReadInt(value, "myCategoryIdx", entry->myCategoryIdx, false);
    ReadString(value, "EntryNotes", entry->EntryNotes, false);
    return entry;
}

// A shipped text file that cannot be read is damaged authored data: logged, and reported to the
// world so the program can stop on it as on a scene that cannot be loaded.
void ReportDamaged(const std::string& error) {
    nh::Log::Error(error);
    // There may be no world yet; then the log is the only report.
    if (nh::World* world = nh::World::CurrentOrNull()) world->ReportDataFailed(error);
}

} // namespace

// Returns false in two ways: with an empty error when the file does not exist, and with a message
// when it cannot be read or parsed.
bool LanguageLoader::LoadMainData(LanguageControllerMainData& out, std::string& error) {
    std::error_code ec;
    // The error code form does not throw. If the check itself fails, it answers false and the file
    // counts as absent.
    if (!std::filesystem::exists(nh::Resources::FullPath(MainDataPath), ec)) {
        error.clear(); // no main data at all is not an error of the file
        return false;
    }
    std::string text;
    if (!nh::Resources::LoadText(MainDataPath, text, error)) return false;
    LanguageControllerMainData data;
    if (!nh::ReadJsonDocument(
            text, MainDataPath,
            [&](const nh::JsonReader& root) {
                root.ExpectObject();
                // Both lists are optional. A document without "translationList" still loads, but
                // then there is no active language.
                if (auto list = root.Find("languageCategories"))
                    list->ForEach([&](size_t, const nh::JsonReader& v) {
                        v.ExpectObject();
                        LanguageCategory c;
                        ReadString(v, "CategoryName", c.CategoryName, true);
                        ReadInt(v, "CategoryIdx", c.CategoryIdx, true);
                        data.languageCategories.push_back(std::move(c));
                    });
                if (auto list = root.Find("translationList"))
                    list->ForEach([&](size_t, const nh::JsonReader& v) {
                        v.ExpectObject();
                        LanguageTranslation t;
                        ReadString(v, "LanguageName", t.LanguageName, true);
                        ReadInt(v, "TranslationIdx", t.TranslationIdx, true);
                        // Keeps the order of the document, which matters because the first
                        // language is the fallback.
                        data.translationList.push_back(std::move(t));
                    });
            },
            error))
        return false;
    // Reached only after the whole document was read, so the caller never gets a partly filled
    // result.
    out = std::move(data);
    return true;
}

std::unique_ptr<LanguageDialogFile> LanguageLoader::ParseDialogFile(const std::string& text, const std::string& label) {
    auto file = std::make_unique<LanguageDialogFile>();
    std::string error;
    const bool read = nh::ReadJsonDocument(
        text, label,
        [&](const nh::JsonReader& root) {
            root.ExpectObject();
            ReadString(root, "FileName", file->FileName, true);
            ReadInt(root, "DialogFileVersion", file->DialogFileVersion, false);
            auto list = root.Find("dialogList");
            // Leaves just the callback. A file with no "dialogList", or no "entries" in it, is
            // still a valid file without entries.
            if (!list) return;
            list->ExpectObject();
            ReadString(*list, "DialogName", file->dialogList.DialogName, false);
            ReadInt(*list, "DialogListIdx", file->dialogList.DialogListIdx, false);
            auto entries = list->Find("entries");
            if (!entries) return;
            // A bad entry is skipped with its own error; the rest of the file is kept.
            entries->ForEach([&](size_t i, const nh::JsonReader& item) {
                // A label for the error message, worked out first because ReadEntry can fail
                // before it reaches the GUID. The fourth item is called "entries[3]" unless it has
                // a GUID.
                std::string guid = nh::Str("entries[", i, "]");
                // This runs outside the try block below, so the types are tested before anything
                // is read from the item.
                if (item.IsObject())
                    if (auto g = item.Find("entryGuid"); g && g->IsString()) guid = g->String();
                try {
                    std::unique_ptr<LanguageEntry> entry = ReadEntry(item);
                    // The file lives on the heap and only its owning pointer is returned, so this
                    // address stays right.
                    entry->owningDialogFile = file.get();
                    // The entry is added after it was read completely, so a failed one leaves no
                    // partial entry and no empty slot.
                    file->dialogList.entries.push_back(std::move(entry));
                } catch (nh::DataError& e) {
                    e.object = guid;
                    e.objectKind = "entry";
                    nh::Log::Error(e.ToString(), "; entry skipped");
                }
            });
        },
        error);
    if (!read) {
        // Whatever was read so far is discarded with the file.
        ReportDamaged(error);
        return nullptr;
    }
    return file;
}

std::vector<std::unique_ptr<LanguageDialogFile>> LanguageLoader::LoadDialogFiles() {
    std::vector<std::unique_ptr<LanguageDialogFile>> files;
    const std::filesystem::path folder = nh::Resources::FullPath(DialogFolder);
    std::error_code ec;
    // A missing folder is not an error and gives an empty list.
    if (!std::filesystem::is_directory(folder, ec)) return files;
    std::vector<std::string> names;
    // Looks at this folder only, not at those below it. The extension must match exactly, so
    // "A.JSON" is passed over.
    for (const auto& item : std::filesystem::directory_iterator(folder, ec))
        if (item.is_regular_file(ec) && item.path().extension() == ".json")
            names.push_back(item.path().filename().string());
    // The iterator promises no order. Sorting makes it repeatable which of two files with the same
    // FileName is kept. Names compare as text, so "10.json" comes before "2.json".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string relative = std::string(DialogFolder) + "/" + name;
        std::string text, error;
        if (!nh::Resources::LoadText(relative, text, error)) {
            ReportDamaged(error);
            // One unreadable file does not keep the others from loading.
            continue;
        }
        if (auto file = ParseDialogFile(text, relative)) files.push_back(std::move(file));
    }
    return files;
}

} // namespace Tessoral::Tools::Language
