/*
 * Turns a named JSON file into a Document and registers that loader with the shared document cache
 * during static initialisation. Load checks the path first, then fills a fresh object inside the
 * read callback. The object is handed to the result only in the callback's last statement, so a
 * read that stops earlier returns null and not a half-filled document.
 */
#include "interactables/Document.h"

#include "engine/base/Format.h"
#include "engine/data/DataReader.h"
#include "engine/data/ResourceCache.h"
#include "engine/data/Resources.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace Data {

std::shared_ptr<Document> Document::Load(std::string_view name, std::string& error) {
    const std::string relative = nh::Str("documents/", name, ".document.json");
    // The finished path is tested, not the bare name, and before any file is opened.
    if (!nh::Resources::IsSafeRelativePath(relative)) {
        error = nh::Str("document name \"", name, "\" leaves the resource folder");
        return nullptr;
    }
    std::shared_ptr<Document> document;
    nh::ReadJsonFile(
        nh::Resources::FullPath(relative),
        [&](const nh::JsonReader& doc) {
            nh::CheckDocumentVersion(doc);
            doc.OnlyKeys({"version", "DocName", "DisplayName", "nameGUID", "Pages", "PagesMine"});
            auto made = std::make_shared<Document>();
            made->DocName = doc.String("DocName", "");
            made->DisplayName = doc.String("DisplayName", "");
            made->nameGUID = doc.String("nameGUID", "");
            // A new Document already holds one blank page, so an absent key leaves that page in
            // place. When the key is present the default is cleared first: two authored pages give
            // two, not three, and an empty list gives none. PagesMine below follows the same rule.
            if (auto pages = doc.Find("Pages")) {
                made->Pages.clear();
                pages->ForEach([&](size_t, const nh::JsonReader& page) { made->Pages.push_back(page.String()); });
            }
            if (auto pages = doc.Find("PagesMine")) {
                made->PagesMine.clear();
                pages->ForEach([&](size_t, const nh::JsonReader& item) {
                    item.OnlyKeys({"Text", "textGUID", "actions", "Image"});
                    Page page;
                    page.Text = item.String("Text", "");
                    page.textGUID = item.String("textGUID", "");
                    if (auto actions = item.Find("actions"))
                        actions->ForEach([&](size_t, const nh::JsonReader& action) {
                            page.actions.push_back(action.NonEmptyString());
                        });
                    if (auto image = item.Find("Image")) {
                        std::string why;
                        auto texture = nh::ResourceCache<nh::Texture2D>::Shared().TryGet(image->NonEmptyString(), why);
                        // The failure is raised on the Image value and carries the cache's own
                        // reason.
                        if (!texture) image->Fail(nh::Str("no texture named \"", image->String(), "\" (", why, ")"));
                        page.Image = std::make_shared<nh::Sprite>();
                        page.Image->texture = std::move(texture);
                    }
                    made->PagesMine.push_back(std::move(page));
                });
            }
            document = std::move(made);
        },
        error);
    return document;
}

namespace {
// The constant exists only so that its initialiser runs the registration. The order of static
// initialisation between source files is not fixed, so documents should not be requested from the
// cache by another file's static initialiser.
[[maybe_unused]] const bool documentLoader = [] {
    nh::ResourceCache<Document>::Shared().SetLoader(Document::Load);
    return true;
}();
} // namespace

} // namespace Data
