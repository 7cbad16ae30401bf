/*
 * Applies a language choice in a fixed order: active language, stored setting, file sync, then
 * notification. The notification comes last because listeners such as LocalizerUI look their text
 * up in the active language at once. Leaving the page is separate and only sends an event to the
 * options graph.
 */
#include "core/language/LanguageSettingController.h"

#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "core/save/SaveFile.h"
#include "engine/graph/GraphOwner.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(LanguageSettingController, "LanguageSettingController")
    .Field("UpdateTranslation", &LanguageSettingController::UpdateTranslation)
    .Field("OptionsFSM", &LanguageSettingController::OptionsFSM)
    .Field("SyncSave", &LanguageSettingController::SyncSave)
    .Op("SetLanguage", &LanguageSettingController::SetLanguage)
    .Op("Exit", &LanguageSettingController::Exit);

void LanguageSettingController::SetLanguage(int id) {
    Tessoral::Tools::Language::LanguageTranslation language;
    language.TranslationIdx = id;
    Tessoral::Tools::Language::LanguageController::SetActiveLanguage(language);
    SaveFile::GetConfig().Save("CurrentLanguage", id);
    // Both branches sync the config that now holds the new id; SyncSave only picks the forced
    // variant.
    if (SyncSave)
        SaveFile::ForceSyncConfig();
    else
        SaveFile::SyncConfig();
    Message::UpdateTranslations.Raise();
    UpdateTranslation.Invoke();
}

void LanguageSettingController::Exit() {
    if (nh::GraphOwner* fsm = OptionsFSM.Get()) fsm->SendEvent("Options");
}
