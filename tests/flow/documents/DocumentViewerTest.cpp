/*
 * Fills a DocumentViewerManager from stored reading records and checks which documents its entries
 * hold, how paging wraps, how gamepad navigation is linked and what an entry opens. Build creates
 * the viewer inactive, the helpers write reads for the device or for the save, and Show then
 * activates the viewer so that it fills its entries from them. Records therefore have to be
 * written before Show. The save file, data folder and hub are shared by the whole process, so the
 * fixture moves them to its own directory and puts them back afterwards.
 */
#include "flow/documents/DocumentViewerManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/hub/Message.h"
#include "core/save/SaveFile.h"
#include "engine/object/GameObject.h"
#include "engine/store/DataFolder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "flow/documents/DocumentSelect.h"
#include "flow/documents/DocumentViewerPage.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using Global::DocumentSelect;
using Global::DocumentViewerManager;
using Global::DocumentViewerPage;

// A viewer of `pageCount` pages with `perPage` entries each, its page counter, each page's previous
// and next buttons and a back button, over a data folder of the test's own. The documents are A, B,
// C, D, E in menu order.
class DocumentViewerTest : public WorldFixture {
public:
    // Keeps the name and the flag as values, so a test can compare them directly with a literal
    // pair.
    void OnRead(Data::Document* document, bool fromViewer) { opened.push_back({document->DocName, fromViewer}); }

protected:
    DocumentViewerTest() {
        folder =
            std::filesystem::temp_directory_path() / ("nh-viewer-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        DataFolder::Set(folder.string());
        SaveFile::Reset();
        for (const char* name : {"A", "B", "C", "D", "E"}) {
            auto document = std::make_shared<Data::Document>();
            document->DocName = name;
            // The title differs from DocName, so a test can tell the text an entry displays from
            // the key under which a reading is stored.
            document->DisplayName = std::string("Title ") + name;
            documents.push_back(document);
        }
        Message::ReadDocumentEvent.Add(this, &DocumentViewerTest::OnRead);
    }
    ~DocumentViewerTest() override {
        // The hub keeps the handler beyond the fixture's life unless it is removed here.
        Message::ReadDocumentEvent.Remove(this, &DocumentViewerTest::OnRead);
        SaveFile::Reset();
        DataFolder::Reset();
        std::filesystem::remove_all(folder);
    }

    // Called once, before anything that uses `viewer`. Entries go into their page's list and into
    // the viewer's flat list in the same order, so entry e of page p is number p * perPage + e:
    // with two per page, number 2 is the first entry of the second page.
    void Build(int pageCount, int perPage) {
        viewerObject = &Make("DocumentViewer");
        viewerObject->SetActive(false);
        viewer = &viewerObject->AddComponent<DocumentViewerManager>();
        viewer->fullDocumentList = documents;
        viewer->pageText = &Make("Counter", &viewerObject->transform()).AddComponent<Text>();
        back = &Make("Back", &viewerObject->transform()).AddComponent<Button>();
        for (int p = 0; p < pageCount; ++p) {
            GameObject& pageObject = Make("Page" + std::to_string(p), &viewerObject->transform());
            auto& page = pageObject.AddComponent<DocumentViewerPage>();
            // One back button serves all pages, so its navigation links have to follow the page
            // that is active.
            page.backButton = back;
            for (int e = 0; e < perPage; ++e) {
                GameObject& entryObject = Make("Entry", &pageObject.transform());
                auto& entry = entryObject.AddComponent<DocumentSelect>();
                entry.documentName = &Make("Title", &entryObject.transform()).AddComponent<Text>();
                entry.bg = &entryObject.AddComponent<Image>();
                entry.btn = &entryObject.AddComponent<Button>();
                page.docsSelect.push_back(&entry);
                viewer->documentSelectList.push_back(&entry);
            }
            // The order matters to the navigation test: index 0 is Previous and index 1 is Next.
            for (const char* nav : {"Previous", "Next"})
                page.navButtons.push_back(&Make(nav, &pageObject.transform()).AddComponent<Button>());
            viewer->pages.push_back(&page);
        }
    }
    void Show() {
        // Switching off first makes each call a new activation, even when the viewer is already
        // showing.
        viewerObject->SetActive(false);
        viewerObject->SetActive(true);
    }
    // Device reads are flags in the achievement file, one per document name, so they carry no
    // reading order.
    void ReadOnDevice(std::initializer_list<const char*> names) {
        for (const char* name : names) SaveFile::GetAchievementFile().Save(name, true);
    }
    // The save keeps its reads as a list, in reading order. With onlySave set, the viewer takes
    // that list alone and leaves the device's flags aside.
    void ReadInSave(std::vector<std::string> names, bool onlySave) {
        SaveFile::GetCache().Save("ReadDocuments", names);
        SaveFile::GetCache().Save("newDocumentSave", onlySave);
    }
    std::vector<std::string> Listed() const {
        std::vector<std::string> names;
        // An empty entry becomes "-" so that its position stays visible in the result;
        // documentData is read only when the entry holds a document.
        for (const Ref<DocumentSelect>& entry : viewer->documentSelectList)
            names.push_back(entry->holdsDocument() ? entry->documentData->DocName : "-");
        return names;
    }
    std::string Counter() const { return viewer->pageText->text; }

    std::filesystem::path folder;
    std::vector<std::shared_ptr<Data::Document>> documents;
    GameObject* viewerObject = nullptr;
    DocumentViewerManager* viewer = nullptr;
    Button* back = nullptr;
    std::vector<std::pair<std::string, bool>> opened;
};

TEST_F(DocumentViewerTest, EntriesFillFromTheSourcesTheSlotFileChooses) {
    struct Case {
        const char* what;
        std::initializer_list<const char*> device;
        std::vector<std::string> save;
        bool onlySave;
        std::vector<std::string> listed;
    };
    // In the second row the device gives C and A, listed in menu order as A, C; the save's D, A, B
    // then adds D and B, as A is already there. In the third row the device's reads are ignored
    // and the repeated E appears once.
    const Case cases[] = {
        {"nothing read", {}, {}, false, {"-", "-", "-", "-"}},
        {"device reads in menu order, then the save's", {"C", "A"}, {"D", "A", "B"}, false, {"A", "C", "D", "B"}},
        {"only the save's list, in reading order", {"A", "B"}, {"E", "C", "E"}, true, {"E", "C", "-", "-"}},
        {"a name without a document is passed over", {}, {"Gone", "B"}, true, {"B", "-", "-", "-"}},
        {"more reads than entries: the surplus is left out",
         {"A", "B", "C", "D", "E"},
         {},
         false,
         {"A", "B", "C", "D"}},
    };
    Build(2, 2);
    for (const Case& c : cases) {
        // Clears the records of the previous row, which would otherwise add to this one.
        SaveFile::Reset();
        ReadOnDevice(c.device);
        ReadInSave(c.save, c.onlySave);
        Show();
        EXPECT_EQ(Listed(), c.listed) << c.what;
    }
}

TEST_F(DocumentViewerTest, EntriesShowTheirDocumentOrAFaintEmptySlot) {
    Build(1, 2);
    ReadOnDevice({"B"});
    Show();
    const DocumentSelect& filled = *viewer->documentSelectList[0];
    const DocumentSelect& empty = *viewer->documentSelectList[1];
    EXPECT_EQ(filled.documentName->text, "Title B");
    EXPECT_TRUE(filled.btn->interactable);
    EXPECT_FLOAT_EQ(filled.bg->color.a, 1.0f);
    EXPECT_EQ(empty.documentName->text, "");
    EXPECT_FALSE(empty.btn->interactable);
    EXPECT_FLOAT_EQ(empty.bg->color.a, DocumentSelect::BlankAlpha);
}

TEST_F(DocumentViewerTest, PagingWrapsWithinThePagesThatHoldDocuments) {
    Build(3, 2);
    Show();
    EXPECT_EQ(Counter(), "0/0");
    EXPECT_TRUE(viewer->pages[0]->gameObject().activeSelf()) << "the empty first page is still shown";

    ReadOnDevice({"A", "B", "C"});
    // Three documents at two per page fill two of the three pages, so the counter's total is 2 and
    // the empty third page is left out of the wrap.
    Show();
    EXPECT_EQ(Counter(), "1/2");
    viewer->NextPage();
    EXPECT_EQ(Counter(), "2/2");
    EXPECT_TRUE(viewer->pages[1]->gameObject().activeSelf());
    EXPECT_FALSE(viewer->pages[0]->gameObject().activeSelf());
    viewer->NextPage();
    EXPECT_EQ(Counter(), "1/2");
    viewer->PreviousPage();
    EXPECT_EQ(Counter(), "2/2") << "previous from the first page goes to the last that holds documents";
}

TEST_F(DocumentViewerTest, ThePageLinksTheGamepadBetweenEntriesNavButtonsAndBack) {
    Build(2, 2);
    ReadOnDevice({"A"});
    Show();
    DocumentViewerPage& full = *viewer->pages[0];
    // With A on the first page, both up from Previous and down from Back lead to the entry that
    // holds it.
    EXPECT_EQ(full.navButtons[0]->navigation.selectOnUp.Get(), full.docsSelect[0]->btn.Get());
    EXPECT_EQ(back->navigation.selectOnDown.Get(), full.docsSelect[0]->btn.Get());

    // The second page holds no document, so paging would not reach it; it is activated directly.
    // That alone has to relink the shared back button.
    viewer->pages[1]->gameObject().SetActive(true);
    DocumentViewerPage& empty = *viewer->pages[1];
    // With no filled entry to stop at, up from Next goes straight to Back, and down from Back goes
    // to Previous.
    EXPECT_EQ(empty.navButtons[1]->navigation.selectOnUp.Get(), back);
    EXPECT_EQ(back->navigation.selectOnDown.Get(), empty.navButtons[0].Get());
}

TEST_F(DocumentViewerTest, AnEntryOpensItsDocumentInTheReaderAsFromTheViewer) {
    Build(1, 2);
    ReadInSave({"D"}, true);
    Show();
    // D is the only document in the save, so the second entry is empty and pressing it must raise
    // no event.
    viewer->documentSelectList[1]->OpenDocument();
    EXPECT_TRUE(opened.empty()) << "an empty entry opens nothing";
    viewer->documentSelectList[0]->OpenDocument();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (std::pair<std::string, bool>{"D", true}));
}

TEST_F(DocumentViewerTest, UpdateDocFollowsTheChosenReadList) {
    Build(1, 1);
    DocumentSelect& entry = *viewer->documentSelectList[0];
    // The viewer is never shown in this test, so the entry changes only through the direct calls
    // made here.
    entry.SetDocument(documents[0]);
    entry.UpdateDoc();
    EXPECT_FALSE(entry.holdsDocument()) << "A is read nowhere";
    ReadOnDevice({"A"});
    // The UpdateDoc above emptied the entry, so A has to be set again before the next check.
    entry.SetDocument(documents[0]);
    entry.UpdateDoc();
    EXPECT_TRUE(entry.holdsDocument());
    // A still has its flag on the device, but now only the save's list counts and it names just B,
    // so the entry is emptied.
    ReadInSave({"B"}, true);
    entry.UpdateDoc();
    EXPECT_FALSE(entry.holdsDocument()) << "this save has not read A";
}

} // namespace
} // namespace nh::test
