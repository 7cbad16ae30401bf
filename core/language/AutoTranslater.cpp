/*
 * Looks up baseGUID as a language entry, falls back to treating it as an action name, and writes
 * the result to one or two labels.
 */
#include "core/language/AutoTranslater.h"

#include "core/language/LanguageController.h"
#include "core/language/LocalizerTool.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Graphic.h"

NH_REGISTER(AutoTranslater, "AutoTranslater")
    .Field("baseGUID", &AutoTranslater::baseGUID)
    .Field("textRich", &AutoTranslater::textRich)
    .Field("text", &AutoTranslater::text);

void AutoTranslater::OnEnable() {
    nh::Text* own = GetComponent<nh::Text>();
    if (!textRich && !text) textRich = own;
    // The object's own label fills only one role: with neither reference set it becomes textRich
    // and text stays empty.
    if (!text && own != textRich.Get()) text = own;
    if (baseGUID.empty()) return;
    std::string translated = Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(baseGUID);
    // The lookup can answer with a placeholder text instead of an empty string, so both count as
    // not found.
    if (translated.empty() || translated.find("DIALOG MISSING") != std::string::npos)
        translated = LocalizerTool::GetActionName(baseGUID);
    if (nh::Text* rich = textRich.Get()) rich->text = translated;
    if (nh::Text* plain = text.Get(); plain && plain != textRich.Get()) plain->text = translated;
}
