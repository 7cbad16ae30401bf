#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The localization data model. Every text a player reads is an entry addressed by a GUID string,
// with one value per language; entries live in dialog files, and one main data set lists the
// languages and the text categories. Sprites and fonts are named by their resource names (empty:
// none). All comparisons are exact unless said otherwise.
namespace Tessoral::Tools::Language {

class LanguageDialogFile;

struct LanguageCategory {
    std::string CategoryName;
    int CategoryIdx = 0;
};

// Two translations are the same language when their indexes are equal.
struct LanguageTranslation {
    std::string LanguageName;
    int TranslationIdx = 0;
};

struct LanguageControllerMainData {
    std::vector<LanguageCategory> languageCategories;
    // Entry 0 is the base language, in which the texts are authored.
    std::vector<LanguageTranslation> translationList;
};

struct LocalizedElement {
    int LanguageID = -1;
};
struct LocalizedTextElement : LocalizedElement {
    std::string DisplayText;
};
struct LocalizedSpriteElement : LocalizedElement {
    std::string DisplaySprite;
};
struct LocalizedFontElement : LocalizedElement {
    std::string DisplayFont;
};

class LanguageEntry {
public:
    enum class EntryTypes { None = 0, Text = 1, Sprite = 2, Font = 3 };

    virtual ~LanguageEntry() = default;

    int myCategoryIdx = 0;
    std::string entryGuid;
    int entryId = 0;
    std::string EntryNotes;
    EntryTypes myEntryType = EntryTypes::None;
    // Set when the file is loaded; the file owns the entry.
    LanguageDialogFile* owningDialogFile = nullptr;

protected:
    LanguageEntry() = default;
    explicit LanguageEntry(EntryTypes type) : myEntryType(type) {}
};

class LanguageTextEntry : public LanguageEntry {
public:
    // Missing (not merely empty) when the data gives no value list.
    std::optional<std::vector<LocalizedTextElement>> displayText = std::vector<LocalizedTextElement>{};

    LanguageTextEntry() : LanguageEntry(EntryTypes::Text) {}
    // A new entry: one element for the active language, reading "NULL".
    explicit LanguageTextEntry(std::string guid);

    // "NULL" with an error when the value list or the language is missing; "" when the language
    // has no element (there is no fall-back to the base language).
    std::string GetString(const LanguageTranslation* language) const;
    std::string GetString() const;
};

class LanguageSpriteEntry : public LanguageEntry {
public:
    std::optional<std::vector<LocalizedSpriteElement>> displaySprites = std::vector<LocalizedSpriteElement>{};
    std::string editorSpriteName;

    LanguageSpriteEntry() : LanguageEntry(EntryTypes::Sprite) {}
    explicit LanguageSpriteEntry(std::string guid);

    std::string GetSprite(const LanguageTranslation* language) const;
    std::string GetSprite() const;
};

class LanguageFontEntry : public LanguageEntry {
public:
    std::optional<std::vector<LocalizedFontElement>> fontList = std::vector<LocalizedFontElement>{};
    std::string editorFontName;

    LanguageFontEntry() : LanguageEntry(EntryTypes::Font) {}
    // A new entry: one element for the active language, without a font.
    explicit LanguageFontEntry(std::string guid);

    std::string GetFont(const LanguageTranslation* language) const;
    std::string GetFont() const;
};

class LanguageDialogList {
public:
    // A slot may be empty after authoring edits; PerformMaintenance removes those.
    std::vector<std::unique_ptr<LanguageEntry>> entries;
    std::string DialogName;
    int DialogListIdx = 0;

    LanguageEntry* GetEntryByGUID(std::string_view guid) const;
    LanguageEntry* GetEntryByOldID(int id) const;

    LanguageTextEntry* AddTextEntry(const LanguageCategory& category, LanguageDialogFile* file);
    LanguageSpriteEntry* AddSpriteEntry(const LanguageCategory& category, LanguageDialogFile* file);
    LanguageFontEntry* AddFontEntry(const LanguageCategory& category, LanguageDialogFile* file);
    LanguageEntry* SetupNewLanguageEntry(std::unique_ptr<LanguageEntry> entry, const LanguageCategory& category,
                                         LanguageDialogFile* file);
    void RemoveEntry(std::string_view guid);
    void PerformMaintenance();
};

class LanguageDialogFile {
public:
    LanguageDialogList dialogList;
    std::string FileName;
    int DialogFileVersion = 0;

    LanguageEntry* GetEntryByGUID(std::string_view guid) const { return dialogList.GetEntryByGUID(guid); }
    LanguageEntry* GetEntryByOldEntryID(int id) const { return dialogList.GetEntryByOldID(id); }
    // The entry's text in the active language, or a message saying what is missing.
    std::string GetLanguageForEntryGUID(std::string_view guid) const;
};

// A new random GUID in its 36-character lower-case hyphenated form.
std::string NewGuid();

} // namespace Tessoral::Tools::Language
