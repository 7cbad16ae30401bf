#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "interactables/Document.h"

namespace nh {
class Button;
class Image;
class Text;
} // namespace nh

namespace Global {

// One entry of the document viewer: the title of a document read, the button that opens it again in
// the reader, and a background that is faint while the entry is empty.
class DocumentSelect : public nh::Component {
public:
    static constexpr float BlankAlpha = 0.2f;

    nh::Ref<nh::Text> documentName;
    std::shared_ptr<Data::Document> documentData;
    nh::Ref<nh::Button> btn;
    nh::Ref<nh::Image> bg;

    void BlankDoc();
    void SetDocument(std::shared_ptr<Data::Document> document);
    // Shows the entry's document only when the list the slot file chooses says it has been read.
    void UpdateDoc();
    void OpenDocument();
    bool holdsDocument() const { return documentData != nullptr; }
};

// The slot file's "newDocumentSave": true when only this save's "ReadDocuments" lists the documents
// read, false when the device-wide record in the achievement-progress file counts as well.
bool UsesSaveReadList();
// This save's "ReadDocuments" as last stored in the slot file (empty when there is none).
std::vector<std::string> SaveReadList();
// Whether the source that "newDocumentSave" chooses says the document has been read.
bool HasReadDocument(const Data::Document& document);

} // namespace Global
