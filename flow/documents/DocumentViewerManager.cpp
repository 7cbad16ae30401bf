/*
 * Fills the viewer's entries with the documents read and turns its pages. Each time it is enabled
 * it blanks the entries, places documents from the device-wide record if that counts, then adds
 * those from this save's list that are not there yet. The page count comes from the filled
 * entries, so it is taken only after placing. Page turns wrap around within that count.
 */
#include "flow/documents/DocumentViewerManager.h"

#include <algorithm>

#include "core/save/SaveFile.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "flow/documents/DocumentSelect.h"
#include "flow/documents/DocumentViewerPage.h"

namespace Global {

NH_REGISTER(DocumentViewerManager, "DocumentViewerManager")
    .Field("fullDocumentList", &DocumentViewerManager::fullDocumentList)
    .Field("documentSelectList", &DocumentViewerManager::documentSelectList)
    .Field("pages", &DocumentViewerManager::pages)
    .Field("pageText", &DocumentViewerManager::pageText)
    .Op("NextPage", &DocumentViewerManager::NextPage)
    .Op("PreviousPage", &DocumentViewerManager::PreviousPage);

namespace {

// Keeps the first of each equal item and the order of the rest, which sorting would lose: b, a, b
// becomes b, a.
template <class T>
void RemoveDuplicates(std::vector<T>& list) {
    std::vector<T> kept;
    for (T& item : list)
        if (std::find(kept.begin(), kept.end(), item) == kept.end()) kept.push_back(std::move(item));
    list = std::move(kept);
}

} // namespace

void DocumentViewerManager::OnEnable() {
    // Place looks for empty entries only, so without this blanking the documents from the last
    // showing would stay and be placed a second time.
    Setup();
    UpdateList();
}

void DocumentViewerManager::Setup() {
    for (const nh::Ref<DocumentSelect>& entry : documentSelectList)
        if (DocumentSelect* select = entry.Get()) select->BlankDoc();
}

bool DocumentViewerManager::Place(const std::shared_ptr<Data::Document>& document) {
    for (const nh::Ref<DocumentSelect>& entry : documentSelectList)
        if (DocumentSelect* select = entry.Get(); select && !select->holdsDocument()) {
            select->SetDocument(document);
            return true;
        }
    return false;
}

bool DocumentViewerManager::Listed(const Data::Document& document) const {
    for (const nh::Ref<DocumentSelect>& entry : documentSelectList)
        if (const DocumentSelect* select = entry.Get();
            select && select->holdsDocument() && select->documentData->DocName == document.DocName)
            return true;
    return false;
}

void DocumentViewerManager::UpdateList() {
    if (!UsesSaveReadList()) {
        RemoveDuplicates(documentSelectList);
        nh::KeyValueFile& progress = SaveFile::GetAchievementFile();
        for (const std::shared_ptr<Data::Document>& document : fullDocumentList)
            if (document && progress.Load(document->DocName, false)) Place(document);
    }
    std::vector<std::string> readDocuments = SaveReadList();
    RemoveDuplicates(readDocuments);
    for (const std::string& name : readDocuments) {
        // A name that matches no document is skipped. Entries added here follow the order of the
        // save's list, not the menu order.
        auto found = std::find_if(fullDocumentList.begin(), fullDocumentList.end(),
                                  [&](const std::shared_ptr<Data::Document>& d) { return d && d->DocName == name; });
        // A document read on this device and in this save is one entry, not two.
        if (found == fullDocumentList.end() || Listed(**found)) continue;
        Place(*found);
    }
    currentPage = 0;
    // Entries fill in order, so the filled pages come first and the count also bounds the index.
    // With four entries to a page, five documents give 2.
    maxPages = int(std::count_if(pages.begin(), pages.end(), [](const nh::Ref<DocumentViewerPage>& page) {
        return page.Get() && page->isActivePage();
    }));
    UpdatePageText();
    ShowCurrentPage();
}

void DocumentViewerManager::ShowCurrentPage() {
    // Hiding every page first means the current one is shown anew even if it was already up, so it
    // links its navigation to the entries as they are now.
    DisableAllPages();
    if (currentPage >= 0 && size_t(currentPage) < pages.size())
        if (DocumentViewerPage* page = pages[size_t(currentPage)].Get()) page->gameObject().SetActive(true);
}

void DocumentViewerManager::NextPage() {
    if (pages.empty()) return;
    // With three pages, index 2 goes to 0. With none filled, 0 + 1 >= 0 keeps the index at 0.
    currentPage = currentPage + 1 >= maxPages ? 0 : currentPage + 1;
    ShowCurrentPage();
    UpdatePageText();
}

void DocumentViewerManager::PreviousPage() {
    if (pages.empty()) return;
    // With three pages, index 0 goes to 2. The max keeps the index at 0 instead of -1 when no page
    // is filled.
    currentPage = currentPage - 1 < 0 ? std::max(maxPages - 1, 0) : currentPage - 1;
    ShowCurrentPage();
    UpdatePageText();
}

void DocumentViewerManager::UpdatePageText() {
    nh::Text* label = pageText.Get();
    if (!label) return;
    label->SetText(maxPages == 0 ? "0/0" : std::to_string(currentPage + 1) + "/" + std::to_string(maxPages));
}

void DocumentViewerManager::DisableAllPages() {
    for (const nh::Ref<DocumentViewerPage>& page : pages)
        if (DocumentViewerPage* p = page.Get()) p->gameObject().SetActive(false);
}

} // namespace Global
