/*
 * Finds one font entry by dialog file name and GUID and copies the active language's font resource
 * into currentFont. The value is only stored here, not applied to a label. A failed lookup leaves
 * the previous value standing.
 */
#include "core/language/LanguageRuntimeFontUpdater.h"

#include "core/language/LanguageController.h"
#include "engine/base/Log.h"
#include "engine/reflect/TypeRegistry.h"

namespace Tessoral::Tools::Language {

NH_REGISTER(LanguageRuntimeFontUpdater, "LanguageRuntimeFontUpdater")
    .Field("LanguageFilename", &LanguageRuntimeFontUpdater::LanguageFilename)
    .Field("LanguageEntryGUID", &LanguageRuntimeFontUpdater::LanguageEntryGUID)
    .Op("UpdateFontDisplay", &LanguageRuntimeFontUpdater::UpdateFontDisplay);

void LanguageRuntimeFontUpdater::UpdateFontDisplay() {
    LanguageDialogFile* file = LanguageController::LoadLanguageDialog(LanguageFilename);
    if (!file) {
        nh::Log::Error("--- No dialog file named ", LanguageFilename, " could be found.");
        return;
    }
    // A null entry or one of another entry type both give null from the cast, so currentFont stays
    // unchanged and nothing is logged.
    if (const auto* entry = dynamic_cast<const LanguageFontEntry*>(file->GetEntryByGUID(LanguageEntryGUID)))
        currentFont = entry->GetFont(LanguageController::ActiveLanguage());
}

} // namespace Tessoral::Tools::Language
