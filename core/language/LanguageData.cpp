/*
 * Implements the entries and the dialog lists that own them. An entry picks its value by matching
 * an element's LanguageID to the TranslationIdx of a language, and the overloads without a
 * language take the active one from LanguageController. New entries get a fresh GUID, then pass
 * through SetupNewLanguageEntry, which links them to their file and category and hands them to the
 * list.
 */
#include "core/language/LanguageData.h"

#include <cstdio>
#include <random>

#include "core/language/LanguageController.h"
#include "engine/base/Log.h"
#include "engine/reflect/TypeRegistry.h"

namespace Tessoral::Tools::Language {

NH_REGISTER_ENUM_AS(LanguageEntryTypes, LanguageEntry::EntryTypes, "LanguageEntry.EntryTypes",
                    {"None", LanguageEntry::EntryTypes::None}, {"Text", LanguageEntry::EntryTypes::Text},
                    {"Sprite", LanguageEntry::EntryTypes::Sprite}, {"Font", LanguageEntry::EntryTypes::Font});

namespace {

// Matches by index, not by position. With elements for languages 0 and 2, index 2 gives the second
// element and index 1 gives null. The pointer is good until the vector changes.
template <class Element>
const Element* FindElement(const std::vector<Element>& list, const LanguageTranslation& language) {
    for (const Element& element : list)
        if (element.LanguageID == language.TranslationIdx) return &element;
    return nullptr;
}

// Starts no load itself. Without a language it gives -1, the same value an element has by default.
int ActiveIndex() {
    const LanguageTranslation* active = LanguageController::ActiveLanguage();
    return active ? active->TranslationIdx : -1;
}

} // namespace

std::string NewGuid() {
    // Seeded once, at the first call; later calls continue the same sequence.
    static std::mt19937_64 engine{std::random_device{}()};
    const uint64_t a = engine(), b = engine();
    unsigned char bytes[16];
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<unsigned char>(a >> (8 * i));
        bytes[8 + i] = static_cast<unsigned char>(b >> (8 * i));
    }
    // Keeps the low four bits and forces the high four to 4, so 0xAB becomes 0x4B and the third
    // group starts with "4".
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    // Forces the top two bits to 10, so 0xFF becomes 0xBF and the fourth group starts with 8, 9, a
    // or b.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // variant 1
    // Room for 32 hex digits, 4 hyphens and the closing zero.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

// The member initializer has already created an empty list, so the push below is valid. The
// element belongs to the language active at this moment; other languages read "" until they get
// their own.
LanguageTextEntry::LanguageTextEntry(std::string guid) : LanguageEntry(EntryTypes::Text) {
    entryGuid = std::move(guid);
    LocalizedTextElement element;
    element.LanguageID = ActiveIndex();
    element.DisplayText = LanguageController::DefaultDisplayString;
    displayText->push_back(std::move(element));
}

// The marker text shows that the list or the language is missing, while "" means just that this
// language has no element. LanguageController handles a missing language before calling, so its
// callers get "" in that case.
std::string LanguageTextEntry::GetString(const LanguageTranslation* language) const {
    if (!displayText) {
        nh::Log::Error("--- No displayText found for ", entryGuid);
        return LanguageController::DefaultDisplayString;
    }
    if (!language) {
        nh::Log::Error("--- No language defined when getting string for ", entryGuid);
        return LanguageController::DefaultDisplayString;
    }
    const LocalizedTextElement* element = FindElement(*displayText, *language);
    return element ? element->DisplayText : std::string();
}

std::string LanguageTextEntry::GetString() const { return GetString(LanguageController::ActiveLanguage()); }

// Adds no element, unlike the text and font constructors, so GetSprite gives "" until one is
// added.
LanguageSpriteEntry::LanguageSpriteEntry(std::string guid) : LanguageEntry(EntryTypes::Sprite) {
    entryGuid = std::move(guid);
}

std::string LanguageSpriteEntry::GetSprite(const LanguageTranslation* language) const {
    if (!displaySprites) {
        nh::Log::Error("--- No displayText found for ", entryGuid);
        return {};
    }
    if (!language) {
        nh::Log::Error("--- No language defined when getting string for ", entryGuid);
        return {};
    }
    const LocalizedSpriteElement* element = FindElement(*displaySprites, *language);
    return element ? element->DisplaySprite : std::string();
}

std::string LanguageSpriteEntry::GetSprite() const { return GetSprite(LanguageController::ActiveLanguage()); }

LanguageFontEntry::LanguageFontEntry(std::string guid) : LanguageEntry(EntryTypes::Font) {
    entryGuid = std::move(guid);
    LocalizedFontElement element;
    element.LanguageID = ActiveIndex();
    fontList->push_back(std::move(element));
}

std::string LanguageFontEntry::GetFont(const LanguageTranslation* language) const {
    if (!fontList) {
        nh::Log::Error("--- No font found for ", entryGuid);
        return {};
    }
    if (!language) {
        nh::Log::Error("--- No language defined when getting string for ", entryGuid);
        return {};
    }
    const LocalizedFontElement* element = FindElement(*fontList, *language);
    return element ? element->DisplayFont : std::string();
}

std::string LanguageFontEntry::GetFont() const { return GetFont(LanguageController::ActiveLanguage()); }

// The comparison is exact, so the case of the hex digits matters. Empty slots are skipped, and the
// first of several equal GUIDs wins.
LanguageEntry* LanguageDialogList::GetEntryByGUID(std::string_view guid) const {
    for (const auto& entry : entries)
        if (entry && entry->entryGuid == guid) return entry.get();
    return nullptr;
}

// Entries whose data gives no id keep 0, so asking for 0 returns the first of those.
LanguageEntry* LanguageDialogList::GetEntryByOldID(int id) const {
    for (const auto& entry : entries)
        if (entry && entry->entryId == id) return entry.get();
    return nullptr;
}

// The entry must not be null. The list does not know its file, so the caller passes the file that
// holds this list. The returned pointer survives later growth of the vector, which moves the
// owning pointers and not the entries.
LanguageEntry* LanguageDialogList::SetupNewLanguageEntry(std::unique_ptr<LanguageEntry> entry,
                                                         const LanguageCategory& category, LanguageDialogFile* file) {
    entry->owningDialogFile = file;
    entry->myCategoryIdx = category.CategoryIdx;
    entries.push_back(std::move(entry));
    return entries.back().get();
}

LanguageTextEntry* LanguageDialogList::AddTextEntry(const LanguageCategory& category, LanguageDialogFile* file) {
    // The cast is valid because the object returned is the one just created here.
    return static_cast<LanguageTextEntry*>(
        SetupNewLanguageEntry(std::make_unique<LanguageTextEntry>(NewGuid()), category, file));
}

LanguageSpriteEntry* LanguageDialogList::AddSpriteEntry(const LanguageCategory& category, LanguageDialogFile* file) {
    return static_cast<LanguageSpriteEntry*>(
        SetupNewLanguageEntry(std::make_unique<LanguageSpriteEntry>(NewGuid()), category, file));
}

LanguageFontEntry* LanguageDialogList::AddFontEntry(const LanguageCategory& category, LanguageDialogFile* file) {
    return static_cast<LanguageFontEntry*>(
        SetupNewLanguageEntry(std::make_unique<LanguageFontEntry>(NewGuid()), category, file));
}

void LanguageDialogList::RemoveEntry(std::string_view guid) {
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (*it && (*it)->entryGuid == guid) {
            // Destroys the entry, so pointers to it are dead. The erase also invalidates the
            // iterator, hence the immediate return; a second entry with the same GUID would
            // remain.
            entries.erase(it);
            return;
        }
}

void LanguageDialogList::PerformMaintenance() {
    // Goes backwards so that an erase shifts only slots already visited. For A, empty, empty, B it
    // erases index 2, then index 1, and skips none. An empty list ends at the first test.
    for (size_t i = entries.size(); i-- > 0;)
        if (!entries[i]) entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
}

// Searches this file alone and loads nothing. Unlike the lookups by GUID in LanguageController, it
// puts the reason for a failure into the returned text.
std::string LanguageDialogFile::GetLanguageForEntryGUID(std::string_view guid) const {
    const LanguageEntry* entry = GetEntryByGUID(guid);
    const auto* text = dynamic_cast<const LanguageTextEntry*>(entry);
    if (!text) return "NO ENTRY FOUND FOR " + std::string(guid);
    if (!text->displayText) return "NO DISPLAY TEXT FOUND FOR " + std::string(guid);
    const LanguageTranslation* active = LanguageController::ActiveLanguage();
    // No active language and no element for it end in the same message.
    const LocalizedTextElement* element = active ? FindElement(*text->displayText, *active) : nullptr;
    if (!element) return "ERR: NO ENTRY FOR " + std::string(guid) + " IN SELECTED LANGUAGE";
    return element->DisplayText;
}

} // namespace Tessoral::Tools::Language
