/*
 * Fetches the text of one GUID and writes it to up to three labels: plain, mesh and rich. Awake
 * assigns the object's own label to a role and reads the authored overflow modes into flags, which
 * the sizing step uses later. While enabled, the component listens to the translation message, so
 * a language change runs the same update as enabling does. Disabling and destroying both end the
 * subscription.
 */
#include "core/language/LocalizerUI.h"

#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "core/language/LocalizerTool.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextUtil.h"

NH_REGISTER(LocalizerUI, "LocalizerUI")
    .Field("textUI", &LocalizerUI::textUI)
    .Field("textMesh", &LocalizerUI::textMesh)
    .Field("textRich", &LocalizerUI::textRich)
    .Field("originalText", &LocalizerUI::originalText)
    .Field("guid", &LocalizerUI::guid)
    .Field("setup", &LocalizerUI::setup)
    .Field("UpdateOnEnable", &LocalizerUI::UpdateOnEnable)
    .Field("BestFit", &LocalizerUI::BestFit)
    .Field("overflowText", &LocalizerUI::overflowText)
    .Field("wrapText", &LocalizerUI::wrapText)
    .Field("AllCaps", &LocalizerUI::AllCaps)
    .Field("StandardCapitalization", &LocalizerUI::StandardCapitalization)
    .Op("UpdateTranslation", &LocalizerUI::UpdateTranslation)
    .Op("UpdateGUID", &LocalizerUI::UpdateGUID);

void LocalizerUI::Awake() {
    // One UI label per object: it goes into a single role, so it is never written twice.
    nh::Text* own = GetComponent<nh::Text>();
    // Once textUI takes the object's label, the next line finds the same pointer there and leaves
    // textRich empty.
    if (!textUI && own != textRich.Get()) textUI = own;
    if (!textRich && own != textUI.Get()) textRich = own;
    if (nh::Text* plain = textUI.Get()) {
        // The flags are only ever switched on here, so a value set in the scene survives. They
        // hold the authored modes for BestFitText, which may later write to those same fields.
        if (plain->horizontalOverflow == nh::HorizontalWrapMode::Overflow) overflowText = true;
        if (plain->horizontalOverflow == nh::HorizontalWrapMode::Wrap) wrapText = true;
    }
    if (nh::Text* rich = textRich.Get()) {
        if (rich->verticalOverflow == nh::VerticalWrapMode::Overflow) overflowText = true;
        if (rich->horizontalOverflow == nh::HorizontalWrapMode::Wrap) wrapText = true;
    }
}

void LocalizerUI::OnEnable() {
    if (UpdateOnEnable) UpdateTranslation();
    // The flag keeps the handler registered at most once, and StopListening relies on it to remove
    // the handler just once when disable is followed by destroy.
    if (!listening_) {
        Message::UpdateTranslations.Add(this, &LocalizerUI::UpdateTranslation);
        listening_ = true;
    }
}

void LocalizerUI::OnDisable() { StopListening(); }
void LocalizerUI::OnDestroy() { StopListening(); }

void LocalizerUI::StopListening() {
    if (!listening_) return;
    Message::UpdateTranslations.Remove(this, &LocalizerUI::UpdateTranslation);
    listening_ = false;
}

std::string LocalizerUI::GetTranslation() const {
    std::string text = Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(guid);
    return StandardCapitalization ? LocalizerTool::GetStandardCapitalization(text) : text;
}

void LocalizerUI::UpdateTranslation() {
    const std::string text = GetTranslation();
    if (nh::Text* plain = textUI.Get()) {
        // Capitals are applied after GetTranslation, so on this label AllCaps overrides
        // StandardCapitalization.
        plain->text = AllCaps ? nh::ToUpperText(text) : text;
        if (BestFit) LocalizerTool::BestFitText(PlainLabel{plain}, overflowText, wrapText);
    }
    if (nh::TextMesh* mesh = textMesh.Get()) mesh->text = text;
    // Looks again for a label that was not found in Awake; one already used as textUI is passed
    // over so it is not written twice.
    if (!textRich) {
        nh::Text* own = GetComponent<nh::Text>();
        if (own != textUI.Get()) textRich = own;
    }
    if (nh::Text* rich = textRich.Get()) {
        rich->text = text;
        if (BestFit) LocalizerTool::BestFitText(rich, overflowText, wrapText);
    }
}

void LocalizerUI::UpdateGUID() {
    if (!textUI) textUI = GetComponent<nh::Text>();
    // Only an empty originalText is filled, so calling this again after a translation does not
    // replace the remembered text. The mesh is searched for only when there is no UI label.
    if (nh::Text* plain = textUI.Get(); plain && originalText.empty()) originalText = plain->text;
    if (!textUI && !textMesh) textMesh = GetComponent<nh::TextMesh>();
    if (nh::TextMesh* mesh = textMesh.Get(); mesh && originalText.empty()) originalText = mesh->text;
}
