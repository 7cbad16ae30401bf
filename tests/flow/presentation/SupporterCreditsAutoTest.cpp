/*
 * Checks the credits task, which takes names from a text asset and shows them page by page on two
 * labels. One run of the task is one page: it fills the labels, waits WaitTime seconds and ends,
 * and Finished turns true only when the page that ends was the last. The same task object must be
 * ticked again for the next page, because the names still to be shown are kept in it between runs.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "engine/data/TextAsset.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Graphic.h"
#include "flow/presentation/SupporterCreditsAuto.h"
#include "tests/flow/presentation/TaskFixture.h"

namespace {

using nh::Status;

class SupporterCreditsAutoTest : public nh::test::TaskFixture {
protected:
    // The line count is per label, so a page holds up to twice as many names. Each page stays for
    // 4 seconds, which the step lengths in the tests depend on.
    std::unique_ptr<GraphTasks::SupporterCreditsAuto> Credits(std::string names, int lines) {
        auto asset = std::make_shared<nh::TextAsset>();
        asset->name = "Supporters";
        asset->text = std::move(names);
        auto credits = Task<GraphTasks::SupporterCreditsAuto>();
        credits->creditsUi1 = nh::Ref<nh::Text>(left);
        credits->creditsUi2 = nh::Ref<nh::Text>(right);
        credits->patronsText = std::shared_ptr<nh::TextAsset>(asset);
        credits->linesToDisplay = lines;
        credits->WaitTime = 4.0f;
        return credits;
    }
    // A line break at the end of the text doesn't add an empty last line, and an empty label gives
    // no lines, so the size is the number of names shown.
    static std::vector<std::string> Lines(const nh::Text& label) {
        std::vector<std::string> lines;
        std::istringstream in(label.text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // These initialisers call Make, which works because the base fixture is fully built before the
    // members of this class.
    nh::Text* left = &Make("Left").AddComponent<nh::Text>();
    nh::Text* right = &Make("Right").AddComponent<nh::Text>();
};

TEST_F(SupporterCreditsAutoTest, TwentyFiveNamesTenALineShowTwentyThenFiveThenFinish) {
    std::string names;
    for (int i = 1; i <= 25; ++i) names += "name" + std::to_string(i) + "\n";
    auto credits = Credits(names, 10);
    std::vector<std::string> shown;

    ASSERT_EQ(credits->Tick(), Status::Running);
    EXPECT_EQ(Lines(*left).size(), 10u);
    EXPECT_EQ(Lines(*right).size(), 10u);
    for (const nh::Text* label : {left, right})
        for (const std::string& line : Lines(*label)) shown.push_back(line);
    // 3.9 seconds is just short of the 4-second page; the next 0.2 takes it to 4.1, just past the
    // end.
    StepSeconds(3.9f, 0.05f);
    EXPECT_EQ(credits->status(), Status::Running) << "each page stays WaitTime seconds";
    StepSeconds(0.2f, 0.05f);
    EXPECT_EQ(credits->status(), Status::Success);
    // Five of the 25 names are still waiting, so the first page may end but not finish the
    // credits.
    EXPECT_FALSE(credits->Finished.value());

    // The page ended while the world was stepped, so this Tick only hands over that result. It
    // takes one more Tick to start the next page.
    EXPECT_EQ(credits->Tick(), Status::Success) << "the graph reads the page's end";
    ASSERT_EQ(credits->Tick(), Status::Running) << "and runs the next";
    EXPECT_EQ(Lines(*left).size(), 5u);
    // The five names left fit on the left label. The right one has to be cleared, or it would
    // still show ten names from the first page.
    EXPECT_TRUE(right->text.empty());
    for (const std::string& line : Lines(*left)) shown.push_back(line);
    EXPECT_EQ(shown.back(), "NAME25") << "the list's last name closes the credits";
    StepSeconds(4.1f, 0.05f);
    EXPECT_EQ(credits->status(), Status::Success);
    EXPECT_TRUE(credits->Finished.value());
    // 10 + 10 + 5 lines were collected, so 25 different ones means that no name was repeated or
    // left out. Apart from the last name, the order isn't checked.
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), 25u) << "each name once";
}

TEST_F(SupporterCreditsAutoTest, EmptyLinesAreNamesButTheFilesLastLineEndIsNot) {
    auto credits = Credits("ada\n\nbo\n", 10);
    ASSERT_EQ(credits->Tick(), Status::Running);
    // Ten lines per label leave room for all three entries, the empty one included, so nothing
    // stays in the list after the first page.
    EXPECT_EQ(credits->patrons.value().size(), 0u);
    // Only the length is compared, since the order of the entries before the last isn't fixed. The
    // names are shown in capitals.
    EXPECT_EQ(left->text.size(), std::string("ADA\n\nBO\n").size()) << left->text;
    EXPECT_TRUE(left->text.ends_with("BO\n"));
}

TEST_F(SupporterCreditsAutoTest, AStoppedPageNeitherEndsNorFinishesLater) {
    // With one line per label both names fit on a single page. It's therefore the last page, and
    // letting it end would set Finished, which is what the stop has to prevent.
    auto credits = Credits("ada\nbo", 1);
    ASSERT_EQ(credits->Tick(), Status::Running);
    credits->Interrupt();
    StepSeconds(5, 0.05f);
    EXPECT_NE(credits->status(), Status::Success);
    EXPECT_FALSE(credits->Finished.value());
}

TEST_F(SupporterCreditsAutoTest, WithoutItsTextTheTaskRefusesToRunAndSaysWhy) {
    auto credits = Task<GraphTasks::SupporterCreditsAuto>();
    EXPECT_EQ(credits->Tick(), Status::Error);
    EXPECT_TRUE(log.Contains(nh::LogLevel::Error, "patronsText"));
}

} // namespace
