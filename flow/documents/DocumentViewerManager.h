#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "interactables/Document.h"

namespace nh {
class Text;
}

namespace Global {

class DocumentSelect;
class DocumentViewerPage;

// The menu that lists the documents already read, several entries to a page, each opening its
// document in the reader again. It is rebuilt every time it is shown: from the device-wide record in
// the achievement-progress file (unless the slot file's "newDocumentSave" says only this save's list
// counts), then from this save's "ReadDocuments".
class DocumentViewerManager : public nh::Component {
public:
    std::vector<std::shared_ptr<Data::Document>> fullDocumentList; // every document, in menu order
    std::vector<nh::Ref<DocumentSelect>> documentSelectList;       // every entry of every page, in order
    std::vector<nh::Ref<DocumentViewerPage>> pages;
    nh::Ref<nh::Text> pageText;
    int currentPage = 0;
    int maxPages = 0; // the pages that hold at least one document: entries fill in order

    void Setup();
    void UpdateList();
    void NextPage();
    void PreviousPage();
    void UpdatePageText();
    void DisableAllPages();

protected:
    void OnEnable() override;

private:
    void ShowCurrentPage();
    // Puts the document into the first empty entry; false when every entry is taken.
    bool Place(const std::shared_ptr<Data::Document>& document);
    bool Listed(const Data::Document& document) const;
};

} // namespace Global
