/*
 * Checks that the GUID set on the component leads to a language entry and logs a warning when it
 * does not. It writes no text to a label.
 */
#include "core/language/LanguageRuntimeTextUpdater.h"

#include "core/language/LanguageController.h"
#include "engine/base/Log.h"
#include "engine/reflect/TypeRegistry.h"

namespace Tessoral::Tools::Language {

NH_REGISTER(LanguageRuntimeTextUpdater, "LanguageRuntimeTextUpdater")
    .Field("LanguageFilename", &LanguageRuntimeTextUpdater::LanguageFilename)
    .Field("LanguageEntryGUID", &LanguageRuntimeTextUpdater::LanguageEntryGUID)
    .Op("UpdateTextDisplay", &LanguageRuntimeTextUpdater::UpdateTextDisplay);

void LanguageRuntimeTextUpdater::UpdateTextDisplay() {
    // The lookup goes by GUID alone, without loading a named dialog file first.
    if (!LanguageController::GetLangEntryByGUID(LanguageEntryGUID))
        nh::Log::Warning("--- No language entry with ID ", LanguageEntryGUID, " was found!");
}

} // namespace Tessoral::Tools::Language
