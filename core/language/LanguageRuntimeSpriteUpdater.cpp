/*
 * Resolves a sprite entry in two steps, the dialog file by name and then the entry by GUID, and
 * stores the active language's sprite resource in displayedSprite. Nothing here runs by itself:
 * the registered operation has to be called, and called again after a language change.
 */
#include "core/language/LanguageRuntimeSpriteUpdater.h"

#include "core/language/LanguageController.h"
#include "engine/base/Log.h"
#include "engine/reflect/TypeRegistry.h"

namespace Tessoral::Tools::Language {

NH_REGISTER(LanguageRuntimeSpriteUpdater, "LanguageRuntimeSpriteUpdater")
    .Field("LanguageFilename", &LanguageRuntimeSpriteUpdater::LanguageFilename)
    .Field("LanguageEntryGUID", &LanguageRuntimeSpriteUpdater::LanguageEntryGUID)
    .Op("UpdateSpriteDisplay", &LanguageRuntimeSpriteUpdater::UpdateSpriteDisplay);

void LanguageRuntimeSpriteUpdater::UpdateSpriteDisplay() {
    LanguageDialogFile* file = LanguageController::LoadLanguageDialog(LanguageFilename);
    if (!file) {
        nh::Log::Error("--- No dialog file named ", LanguageFilename, " could be found.");
        return;
    }
    // The cast also rejects an entry that is not a sprite entry; displayedSprite then keeps its
    // last value and nothing is logged.
    if (const auto* entry = dynamic_cast<const LanguageSpriteEntry*>(file->GetEntryByGUID(LanguageEntryGUID)))
        displayedSprite = entry->GetSprite(LanguageController::ActiveLanguage());
}

} // namespace Tessoral::Tools::Language
