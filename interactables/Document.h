#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/reflect/ResourceKind.h"
#include "interactables/decl/Document.h"

namespace nh {
struct Sprite;
}

namespace Data {

// The authored content of one document, read by name from documents/<name>.document.json:
//   {"version": 1, "DocName": "Letter", "DisplayName": "A letter", "nameGUID": "...",
//    "PagesMine": [{"Text": "Dear...", "textGUID": "...", "actions": ["Action"], "Image": "LetterPhoto"}]}
// Every key but "version" may be left out; "Image" names a texture shown whole.
class Document {
public:
    struct Page {
        std::string Text; // empty: a blank page
        std::string textGUID;
        std::vector<std::string> actions;  // their bound controls fill {0}, {1}, ... of the page text
        std::shared_ptr<nh::Sprite> Image; // none: no picture
    };

    std::string DocName; // the key its reading is remembered under
    std::string DisplayName;
    std::string nameGUID;
    std::vector<std::string> Pages{std::string()}; // authored plain pages; the reader uses PagesMine
    std::vector<Page> PagesMine{Page()};

    // The document of that name, or null with `error` naming the file and the key.
    static std::shared_ptr<Document> Load(std::string_view name, std::string& error);
};

} // namespace Data

namespace nh {
NH_RESOURCE_KIND(Data::Document, "document");
}
