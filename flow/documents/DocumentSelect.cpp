/*
 * Handles one entry of the document viewer and answers which documents count as read. The answer
 * comes either from the current save's own list or from the achievement-progress file, as a flag
 * in the slot file decides. A non-null documentData is what marks an entry as filled, and
 * OpenDocument sends that document to the reader through an event.
 */
#include "flow/documents/DocumentSelect.h"

#include <algorithm>

#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "core/save/SaveFile.h"
#include "engine/base/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

namespace Global {

NH_REGISTER(DocumentSelect, "DocumentSelect")
    .Field("documentName", &DocumentSelect::documentName)
    .Field("documentData", &DocumentSelect::documentData)
    .Field("btn", &DocumentSelect::btn)
    .Field("bg", &DocumentSelect::bg)
    .Op("OpenDocument", &DocumentSelect::OpenDocument);

// A slot file without this key gives false, which selects the achievement-progress file.
bool UsesSaveReadList() { return SaveFile::GetCache().Load("newDocumentSave", false); }

std::vector<std::string> SaveReadList() {
    return SaveFile::GetCache().Load("ReadDocuments", std::vector<std::string>());
}

bool HasReadDocument(const Data::Document& document) {
    if (!UsesSaveReadList()) return SaveFile::GetAchievementFile().Load(document.DocName, false);
    const std::vector<std::string> read = SaveReadList();
    return std::find(read.begin(), read.end(), document.DocName) != read.end();
}

void DocumentSelect::BlankDoc() {
    documentData = nullptr;
    if (nh::Text* title = documentName.Get()) title->SetText("");
    if (nh::Button* button = btn.Get()) button->SetInteractable(false);
    if (nh::Image* back = bg.Get()) back->SetColor(nh::Color{1, 1, 1, BlankAlpha});
}

void DocumentSelect::SetDocument(std::shared_ptr<Data::Document> document) {
    documentData = std::move(document);
    if (!documentData) return;
    if (nh::Text* title = documentName.Get()) {
        std::string text =
            Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(documentData->nameGUID);
        // A title not yet localized still names the document.
        title->SetText(text.empty() ? documentData->DisplayName : text);
    }
    if (nh::Button* button = btn.Get()) button->SetInteractable(true);
    if (nh::Image* back = bg.Get()) back->SetColor(nh::Color::white());
}

void DocumentSelect::UpdateDoc() {
    // BlankDoc resets documentData, so this copy keeps the document alive and at hand for the
    // check that follows.
    std::shared_ptr<Data::Document> document = documentData;
    BlankDoc();
    if (document && HasReadDocument(*document)) SetDocument(std::move(document));
}

void DocumentSelect::OpenDocument() {
    if (!documentData || !Message::ReadDocumentEvent.HasHandlers()) return;
    nh::Log::Info("Open Document");
    // The entry keeps ownership and passes a plain pointer. The true marks the reading as coming
    // from the viewer menu, which Exit uses to choose the mode to return to.
    Message::ReadDocumentEvent.Raise(documentData.get(), true);
}

} // namespace Global
