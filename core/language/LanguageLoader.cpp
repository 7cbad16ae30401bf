#include "core/language/LanguageLoader.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/data/Resources.h"

namespace Tessoral::Tools::Language {

namespace {

using nlohmann::json;

bool GetString(const json& object, const char* key, std::string& out, bool required, std::string& error) {
    auto it = object.find(key);
    if (it == object.end()) {
        if (required) error = std::string("'") + key + "' is missing";
        return !required;
    }
    if (!it->is_string()) {
        error = std::string("'") + key + "' is not a string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

bool GetInt(const json& object, const char* key, int& out, bool required, std::string& error) {
    auto it = object.find(key);
    if (it == object.end()) {
        if (required) error = std::string("'") + key + "' is missing";
        return !required;
    }
    if (!it->is_number_integer()) {
        error = std::string("'") + key + "' is not a whole number";
        return false;
    }
    out = it->get<int>();
    return true;
}

std::string& ValueOf(LocalizedTextElement& e) { return e.DisplayText; }
std::string& ValueOf(LocalizedSpriteElement& e) { return e.DisplaySprite; }
std::string& ValueOf(LocalizedFontElement& e) { return e.DisplayFont; }

// Reads a per-language value list; a missing key leaves the list missing.
template <class Element>
bool ReadElements(const json& entry, const char* listKey, const char* valueKey,
                  std::optional<std::vector<Element>>& out, std::string& error) {
    auto it = entry.find(listKey);
    if (it == entry.end()) {
        out.reset();
        return true;
    }
    if (!it->is_array()) {
        error = std::string("'") + listKey + "' is not a list";
        return false;
    }
    std::vector<Element> elements;
    for (size_t i = 0; i < it->size(); ++i) {
        const json& value = (*it)[i];
        std::string why;
        Element element;
        if (!value.is_object())
            why = "is not an object";
        else if (GetInt(value, "LanguageID", element.LanguageID, true, why))
            GetString(value, valueKey, ValueOf(element), false, why);
        if (!why.empty()) {
            error = std::string("'") + listKey + "' element " + std::to_string(i) + ": " + why;
            return false;
        }
        elements.push_back(std::move(element));
    }
    out = std::move(elements);
    return true;
}

std::unique_ptr<LanguageEntry> ReadEntry(const json& value, std::string& error) {
    if (!value.is_object()) {
        error = "is not an object";
        return nullptr;
    }
    std::string type;
    if (!GetString(value, "type", type, true, error)) return nullptr;
    std::unique_ptr<LanguageEntry> entry;
    if (type == "Text") {
        auto text = std::make_unique<LanguageTextEntry>();
        if (!ReadElements(value, "displayText", "DisplayText", text->displayText, error)) return nullptr;
        entry = std::move(text);
    } else if (type == "Sprite") {
        auto sprite = std::make_unique<LanguageSpriteEntry>();
        if (!GetString(value, "editorSpriteName", sprite->editorSpriteName, false, error)) return nullptr;
        if (!ReadElements(value, "displaySprites", "DisplaySprite", sprite->displaySprites, error)) return nullptr;
        entry = std::move(sprite);
    } else if (type == "Font") {
        auto font = std::make_unique<LanguageFontEntry>();
        if (!GetString(value, "editorFontName", font->editorFontName, false, error)) return nullptr;
        if (!ReadElements(value, "fontList", "DisplayFont", font->fontList, error)) return nullptr;
        entry = std::move(font);
    } else {
        error = "'type' must be \"Text\", \"Sprite\" or \"Font\", not \"" + type + "\"";
        return nullptr;
    }
    if (!GetString(value, "entryGuid", entry->entryGuid, true, error)) return nullptr;
    if (!GetInt(value, "entryId", entry->entryId, false, error)) return nullptr;
    if (!GetInt(value, "myCategoryIdx", entry->myCategoryIdx, false, error)) return nullptr;
    if (!GetString(value, "EntryNotes", entry->EntryNotes, false, error)) return nullptr;
    return entry;
}

} // namespace

bool LanguageLoader::LoadMainData(LanguageControllerMainData& out, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(nh::Resources::FullPath(MainDataPath), ec)) {
        error.clear(); // no main data at all is not an error of the file
        return false;
    }
    json root;
    if (!nh::Resources::LoadJson(MainDataPath, root, error)) return false;
    const std::string file = MainDataPath;
    if (!root.is_object()) {
        error = file + ": the file must hold an object";
        return false;
    }
    LanguageControllerMainData data;
    auto readList = [&](const char* key, auto&& readOne) {
        auto it = root.find(key);
        if (it == root.end()) return true;
        if (!it->is_array()) {
            error = file + ": '" + key + "' is not a list";
            return false;
        }
        for (size_t i = 0; i < it->size(); ++i) {
            std::string why;
            if (!(*it)[i].is_object())
                why = "is not an object";
            else
                readOne((*it)[i], why);
            if (!why.empty()) {
                error = file + ": " + key + " entry " + std::to_string(i) + ": " + why;
                return false;
            }
        }
        return true;
    };
    if (!readList("languageCategories", [&](const json& v, std::string& why) {
            LanguageCategory c;
            if (GetString(v, "CategoryName", c.CategoryName, true, why) &&
                GetInt(v, "CategoryIdx", c.CategoryIdx, true, why))
                data.languageCategories.push_back(std::move(c));
        }))
        return false;
    if (!readList("translationList", [&](const json& v, std::string& why) {
            LanguageTranslation t;
            if (GetString(v, "LanguageName", t.LanguageName, true, why) &&
                GetInt(v, "TranslationIdx", t.TranslationIdx, true, why))
                data.translationList.push_back(std::move(t));
        }))
        return false;
    out = std::move(data);
    return true;
}

std::unique_ptr<LanguageDialogFile> LanguageLoader::ParseDialogFile(const std::string& text, const std::string& label) {
    json root;
    std::string error;
    if (!nh::Resources::ParseJson(text, label, root, error)) {
        nh::Log::Error(error);
        return nullptr;
    }
    if (!root.is_object()) {
        nh::Log::Error(label, ": a dialog file must hold an object");
        return nullptr;
    }
    auto file = std::make_unique<LanguageDialogFile>();
    std::string why;
    if (!GetString(root, "FileName", file->FileName, true, why) ||
        !GetInt(root, "DialogFileVersion", file->DialogFileVersion, false, why)) {
        nh::Log::Error(label, ": ", why);
        return nullptr;
    }
    auto list = root.find("dialogList");
    if (list == root.end()) return file;
    if (!list->is_object() || !GetString(*list, "DialogName", file->dialogList.DialogName, false, why) ||
        !GetInt(*list, "DialogListIdx", file->dialogList.DialogListIdx, false, why)) {
        nh::Log::Error(label, ": 'dialogList' ", why.empty() ? "is not an object" : why);
        return nullptr;
    }
    auto entries = list->find("entries");
    if (entries == list->end()) return file;
    if (!entries->is_array()) {
        nh::Log::Error(label, ": 'dialogList.entries' is not a list");
        return nullptr;
    }
    for (size_t i = 0; i < entries->size(); ++i) {
        std::string entryError;
        std::unique_ptr<LanguageEntry> entry = ReadEntry((*entries)[i], entryError);
        if (!entry) {
            std::string guid;
            if ((*entries)[i].is_object()) {
                auto g = (*entries)[i].find("entryGuid");
                if (g != (*entries)[i].end() && g->is_string()) guid = " (" + g->get<std::string>() + ")";
            }
            nh::Log::Error(label, ": entry ", i, guid, ": ", entryError, "; entry skipped");
            continue;
        }
        entry->owningDialogFile = file.get();
        file->dialogList.entries.push_back(std::move(entry));
    }
    return file;
}

std::vector<std::unique_ptr<LanguageDialogFile>> LanguageLoader::LoadDialogFiles() {
    std::vector<std::unique_ptr<LanguageDialogFile>> files;
    const std::filesystem::path folder = nh::Resources::FullPath(DialogFolder);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return files;
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder, ec))
        if (item.is_regular_file(ec) && item.path().extension() == ".json")
            names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string relative = std::string(DialogFolder) + "/" + name;
        std::string text, error;
        if (!nh::Resources::LoadText(relative, text, error)) {
            nh::Log::Error(error);
            continue;
        }
        if (auto file = ParseDialogFile(text, relative)) files.push_back(std::move(file));
    }
    return files;
}

} // namespace Tessoral::Tools::Language
