/*
 * Opens documents in a DocumentReader, through the hub event or by direct call, and checks the
 * page shown, the buttons, the exit lock, the modes requested for the player and what reaches the
 * achievement file. The fixture builds the reader's objects and records mode requests and selected
 * buttons through two hub handlers. Save data goes to a directory made for the single test, since
 * the save file, data folder and hub are shared by the whole process and have to be set up and put
 * back around each test. Closing is refused for a short time after a reading starts, so tests call
 * Unlock before they expect the reader to close.
 */
#include "flow/documents/DocumentReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/achievements/AchievementManager.h"
#include "core/hub/Message.h"
#include "core/save/SaveFile.h"
#include "engine/object/GameObject.h"
#include "engine/store/DataFolder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using Global::DocumentReader;
using OrsolinClone::PlayerMode;

// A reader with its overlay, text, picture and three buttons, over a data folder of the test's own.
class DocumentReaderTest : public WorldFixture {
public:
    void OnModeRequest(PlayerMode mode) { requested.push_back(mode); }
    void OnSelect(GameObject* button) { selected = button; }

protected:
    DocumentReaderTest() {
        // The process id and test name make the directory unique, so test processes running side
        // by side do not touch each other's files.
        folder =
            std::filesystem::temp_directory_path() / ("nh-reader-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process id may have left, so the test starts
        // with no document read.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        DataFolder::Set(folder.string());
        SaveFile::Reset();
        GameObject& object = Make("DocumentReader");
        // The object stays inactive until all display fields and buttons are assigned, so the
        // reader is first activated with its references complete.
        object.SetActive(false);
        GameObject& overlay = Make("Overlay", &object.transform());
        overlay.AddComponent<Canvas>();
        reader = &object.AddComponent<DocumentReader>();
        reader->DocumentTextDisplay = &Make("Text", &overlay.transform()).AddComponent<Text>();
        reader->RawImageDisplay = &Make("Picture", &overlay.transform()).AddComponent<RawImage>();
        reader->NextButton = &Make("Next", &overlay.transform());
        reader->PreviousButton = &Make("Previous", &overlay.transform());
        reader->ExitButton = &Make("Exit", &overlay.transform());
        object.SetActive(true);
        Message::PlayerStateChangeEvent.Add(this, &DocumentReaderTest::OnModeRequest);
        Message::Input::UiOnSelectDefault.Add(this, &DocumentReaderTest::OnSelect);
    }
    // The hub outlives the fixture, so both handlers are removed first; a handler left behind
    // would be called on a destroyed object. The directory goes last, after the save file and the
    // data folder have let go of it.
    ~DocumentReaderTest() override {
        Message::PlayerStateChangeEvent.Remove(this, &DocumentReaderTest::OnModeRequest);
        Message::Input::UiOnSelectDefault.Remove(this, &DocumentReaderTest::OnSelect);
        SaveFile::Reset();
        DataFolder::Reset();
        std::filesystem::remove_all(folder);
    }
    // Page i reads "page i", so a test can tell which text is shown. Every document made here is
    // named "Letter", which is also its key in the achievement file; a test that needs two
    // different documents has to rename one.
    static Data::Document Pages(int count) {
        Data::Document document;
        document.DocName = "Letter";
        document.PagesMine.assign(size_t(count), {});
        for (int i = 0; i < count; ++i) document.PagesMine[size_t(i)].Text = "page " + std::to_string(i);
        return document;
    }
    int Lines(std::string_view text) const {
        int count = 0;
        // Whole lines are compared, so "Read Document" is not also counted inside "Haven't Read
        // Document".
        for (const LogLine& line : log.lines()) count += line.text == text;
        return count;
    }
    bool Shown(const Ref<GameObject>& button) const { return button->activeSelf(); }
    // 0.25 s is long enough for the exit lock to run out; a press after 0.1 s is still refused.
    void Unlock() { StepSeconds(0.25f, 0.05f); }

    std::filesystem::path folder;
    DocumentReader* reader = nullptr;
    std::vector<PlayerMode> requested;
    GameObject* selected = nullptr;
};

TEST_F(DocumentReaderTest, ReadingMarksTheDocumentReadOnceAndStopsThePlayer) {
    EXPECT_FALSE(reader->isOpen());
    Data::Document letter = Pages(1);
    Message::ReadDocumentEvent.Raise(&letter, false);
    EXPECT_TRUE(reader->isOpen());
    // Comparing the whole list also shows that opening asked for a mode exactly once.
    EXPECT_EQ(requested, std::vector<PlayerMode>{PlayerMode::CantMove});
    EXPECT_TRUE(SaveFile::GetAchievementFile().Load("Letter", false));
    EXPECT_EQ(Lines("Haven't Read Document"), 1);
    Unlock();
    reader->ExitButtonClick();
    Message::ReadDocumentEvent.Raise(&letter, false);
    EXPECT_EQ(Lines("Haven't Read Document"), 1) << "a second reading is no news";
    EXPECT_EQ(Lines("Read Document"), 2);
}

TEST_F(DocumentReaderTest, InvestigatorCountsEachDocumentOnceAndDiskHearsOnlyOfNewOnes) {
    auto list = std::make_shared<AllAchievements>();
    list->achievements.push_back({.callID = "Investigator", .requirementNeeded = 2});
    GameObject& managerObject = Make("AchievementManager");
    // The achievement list is put in place while the manager is inactive, so it is there when the
    // manager is activated.
    managerObject.SetActive(false);
    managerObject.AddComponent<AchievementManager>().allAchievements = list;
    managerObject.SetActive(true);
    // Reads the stored count anew on each call, with 0 when nothing has been counted yet.
    auto counter = [] { return SaveFile::GetAchievementFile().Load("Investigator_requirement", 0); };

    Data::Document letter = Pages(1), diary = Pages(1);
    diary.DocName = "Diary";
    Message::ReadDocumentEvent.Raise(&letter, false);
    EXPECT_EQ(counter(), 1);
    ASSERT_TRUE(KeyValueFile::FileExists(SaveFile::achievementCacheSettings)) << "the first reading is written at once";
    // With the file removed, its absence after the second reading shows that this reading wrote
    // nothing.
    KeyValueFile::DeleteFile(SaveFile::achievementCacheSettings);
    Unlock();
    reader->ExitButtonClick();
    Message::ReadDocumentEvent.Raise(&letter, false);
    EXPECT_EQ(counter(), 1) << "a second reading of one document counts nothing";
    EXPECT_FALSE(KeyValueFile::FileExists(SaveFile::achievementCacheSettings)) << "nor writes the file";
    EXPECT_EQ(Lines("Unlock achievement, since we've reached requirement"), 0);
    Unlock();
    reader->ExitButtonClick();
    Message::ReadDocumentEvent.Raise(&diary, false);
    EXPECT_EQ(counter(), 2);
    // The requirement is 2, so the second distinct document reaches it. How often the line is
    // logged is left open.
    EXPECT_GE(Lines("Unlock achievement, since we've reached requirement"), 1) << "the second document unlocks it";
}

TEST_F(DocumentReaderTest, TheButtonsShownFollowThePage) {
    Data::Document single = Pages(1);
    reader->ReadDocument(&single, false);
    EXPECT_FALSE(Shown(reader->NextButton));
    EXPECT_FALSE(Shown(reader->PreviousButton));
    EXPECT_TRUE(Shown(reader->ExitButton));
    EXPECT_EQ(selected, reader->ExitButton.Get());

    Data::Document three = Pages(3);
    // The three-page document is opened over the single page one, without closing the reader in
    // between.
    reader->ReadDocument(&three, false);
    // Holds one press and the state expected after it: the page, which of the two paging buttons
    // show, and the button selected.
    struct PageTurn {
        bool forward;
        int page;
        bool next, previous;
        const char* selected;
    };
    Unlock();
    // A press past either end (the button is hidden there, but a scene event can still reach it) stays put.
    const PageTurn turns[] = {{true, 1, true, true, "Next"},   {true, 2, false, true, "Exit"},
                              {true, 2, false, true, "Exit"},  {false, 1, true, true, "Next"},
                              {false, 0, true, false, "Next"}, {false, 0, true, false, "Next"}};
    for (const PageTurn& step : turns) {
        if (step.forward)
            reader->NextButtonClick();
        else
            reader->PreviousButtonClick();
        SCOPED_TRACE(step.page);
        EXPECT_EQ(reader->currentPage, step.page);
        EXPECT_EQ(Shown(reader->NextButton), step.next);
        EXPECT_EQ(Shown(reader->PreviousButton), step.previous);
        EXPECT_EQ(selected->name(), step.selected);
    }
}

TEST_F(DocumentReaderTest, ThePageTextFillsInBoundControlsAndFallsBackToTheStoredText) {
    struct Case {
        const char* format;
        std::vector<std::string> names;
        bool hasActions;
        const char* shown;
    };
    // Without actions the format is shown as it stands, braces included. With actions but no
    // control names the stored text takes its place. Otherwise each number picks a name by index,
    // as often as it occurs.
    const Case cases[] = {{"Press {0} to run", {}, false, "Press {0} to run"},
                          {"Press {0} to run", {}, true, "stored"},
                          {"Press {0} then {1}, {0} again", {"SHIFT", "E"}, true, "Press SHIFT then E, SHIFT again"}};
    for (const Case& c : cases)
        EXPECT_EQ(Global::FillControlNames(c.format, "stored", c.names, c.hasActions), c.shown) << c.format;

    Data::Document unbound = Pages(1);
    // An action that matches no control yields no names, which leads to the second case of the
    // table above.
    unbound.PagesMine[0].actions = {"NoSuchAction"};
    reader->ReadDocument(&unbound, false);
    EXPECT_EQ(reader->DocumentTextDisplay->text, "page 0") << "no control bound: the page's own text";
    EXPECT_FALSE(reader->RawImageDisplay->gameObject().activeSelf()) << "no picture on this page";
}

TEST_F(DocumentReaderTest, ExitWaitsOutTheLockAndSendsThePlayerBack) {
    Data::Document letter = Pages(1);
    reader->ReadDocument(&letter, false);
    StepSeconds(0.1f, 0.05f);
    reader->ExitButtonClick();
    EXPECT_TRUE(reader->isOpen()) << "a press carried over from opening";
    Unlock();
    reader->ExitButtonClick();
    EXPECT_FALSE(reader->isOpen());
    EXPECT_EQ(requested.back(), PlayerMode::Normal);

    reader->ReadDocument(&letter, true);
    // The second reading starts 0.15 s after the first. By the off event 0.25 s have passed since
    // the first, enough to unlock, but only 0.1 s since the second, so the reader stays open only
    // if the lock was restarted.
    StepSeconds(0.15f, 0.05f);
    reader->ReadDocument(&letter, true);
    StepSeconds(0.1f, 0.05f);
    Message::ReadDocumentOffEvent.Raise(false);
    EXPECT_TRUE(reader->isOpen()) << "the second reading locked the exit afresh";
    Unlock();
    Message::ReadDocumentOffEvent.Raise(false);
    EXPECT_FALSE(reader->isOpen());
    // The request checked before these readings was Normal, so CantMove came later, and closing
    // did not follow it with another Normal.
    EXPECT_EQ(requested.back(), PlayerMode::CantMove) << "no player to return to the viewer with";
}

TEST_F(DocumentReaderTest, AnotherModeClosesAnOpenReaderAndLeavesAClosedOneAlone) {
    Data::Document letter = Pages(1);
    reader->ReadDocument(&letter, false);
    Message::PlayerStateHasChangedEvent.Raise(PlayerMode::Hiding);
    EXPECT_TRUE(reader->isOpen()) << "still locked";
    Unlock();
    // The lock has run out by now, so it is the mode itself that leaves the reader open: Normal
    // does not close it, Cutscene does.
    Message::PlayerStateHasChangedEvent.Raise(PlayerMode::Normal);
    EXPECT_TRUE(reader->isOpen());
    Message::PlayerStateHasChangedEvent.Raise(PlayerMode::Cutscene);
    EXPECT_FALSE(reader->isOpen());
    // The count is taken after the reader has closed, so any request made in answer to the next
    // mode change would show up.
    const size_t requests = requested.size();
    Message::PlayerStateHasChangedEvent.Raise(PlayerMode::Hiding);
    EXPECT_EQ(requested.size(), requests) << "a closed reader asks for no mode";
}

} // namespace
} // namespace nh::test
