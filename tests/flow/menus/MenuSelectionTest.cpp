/*
 * Checks how menu pages steer selection: which element gets selected when a page is shown, and
 * where the tab headers lead from there. Pages are built inactive, their components are filled in,
 * and activating the page then sets off the behaviour under test. Results are read from the event
 * system, from the buttons' navigation links and from the default selections announced on the hub,
 * which the fixture records in order.
 */
#include "flow/menus/MenuSelection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hub/Message.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using Global::ControllerUIHandler;
using Global::UIHeaderSelectables;
using Global::UISetSelectable;
using Global::UpdateUIHeaders;

// Sits on a button and counts selections, because the current selection alone cannot show that an
// element was selected a second time.
struct SelectCounter : Component, SelectHandler {
    int selects = 0;
    void OnSelect() override { ++selects; }
};

// A menu page (inactive until shown) with buttons, and what the hub hears of default selections.
class MenuSelectionTest : public WorldFixture {
public:
    // A null object is recorded as "none", so clearing the selection shows up in the list as an
    // entry of its own.
    void OnDefault(GameObject* object) { announced.push_back(object ? object->name() : "none"); }

protected:
    MenuSelectionTest() {
        page = &Make("Page");
        page->SetActive(false);
        Message::Input::UiOnSelectDefault.Add(this, &MenuSelectionTest::OnDefault);
    }
    // The hub event outlives the fixture, so the same object and method are removed again.
    // Otherwise the next announcement would call into a destroyed test.
    ~MenuSelectionTest() override { Message::Input::UiOnSelectDefault.Remove(this, &MenuSelectionTest::OnDefault); }

    // Without a parent the button goes under `page`, and so stays out of sight until that page is
    // shown.
    Button& MakeButton(const std::string& name, Transform* parent = nullptr) {
        GameObject& object = Make(name, parent ? parent : &page->transform());
        object.AddComponent<RectTransform>();
        return object.AddComponent<Button>();
    }
    GameObject* Selected() { return EventSystem::Of(world()).currentSelectedGameObject(); }

    GameObject* page = nullptr;
    std::vector<std::string> announced;
};

TEST_F(MenuSelectionTest, ShowingAPageSelectsItsDefaultOrItsBackUp) {
    struct Case {
        const char* name;
        bool first, firstShown, backUp, setOnEnable;
        // When a default is found, the hub hears a null selection before the element itself, hence
        // "none,Resume". With nothing to select, or with SetOnEnable off, it hears nothing and the
        // earlier selection stays.
        const char* selected;  // after the page is shown
        const char* announced; // what the hub heard, in order
    };
    const Case cases[] = {
        {"first choice shown", true, true, true, true, "Resume", "none,Resume"},
        {"first choice hidden", true, false, true, true, "Settings", "none,Settings"},
        {"no first choice", false, false, true, true, "Settings", "none,Settings"},
        {"neither set", false, false, false, true, "Previous", ""},
        {"not on enable", true, true, true, false, "Previous", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetWorld();
        // One fixture serves all the cases, so what the previous case announced has to go.
        announced.clear();
        GameObject& previous = Make("Previous");
        previous.AddComponent<RectTransform>();
        previous.AddComponent<Button>();
        // Starting from a selected button tells "left alone" apart from "cleared" in the cases
        // where the page changes nothing.
        EventSystem::Of(world()).SetSelectedGameObject(&previous);
        // The field must point at this case's page before MakeButton is called, since that is
        // where the buttons are attached.
        page = &Make("Page");
        page->SetActive(false);
        Button& resume = MakeButton("Resume");
        Button& settings = MakeButton("Settings");
        resume.gameObject().SetActive(c.firstShown);
        auto& chooser = page->AddComponent<UISetSelectable>();
        if (c.first) chooser.OnEnableDefault = &resume.gameObject();
        if (c.backUp) chooser.BackUpOnEnableDefault = &settings.gameObject();
        chooser.SetOnEnable = c.setOnEnable;
        // The choice is made on enabling, so the defaults and the flag have to be set before this
        // line.
        page->SetActive(true);
        ASSERT_NE(Selected(), nullptr);
        EXPECT_EQ(Selected()->name(), c.selected);
        std::string heard;
        // Joining the names with commas checks their number and order in one comparison.
        for (const std::string& name : announced) heard += (heard.empty() ? "" : ",") + name;
        EXPECT_EQ(heard, c.announced);
    }
}

TEST_F(MenuSelectionTest, TheControllerHandlerSelectsItsElementAfreshEachTimeThePageIsShown) {
    Button& resume = MakeButton("Resume");
    auto& counter = resume.gameObject().AddComponent<SelectCounter>();
    page->AddComponent<ControllerUIHandler>().DefaultSelectedUI = &resume.gameObject();
    page->SetActive(true);
    EXPECT_EQ(Selected(), &resume.gameObject());
    EXPECT_EQ(counter.selects, 1);
    // Hiding the page leaves the selection on the button, so checking the selected object would
    // pass even if the second showing did nothing. The count going from 1 to 2 is what decides.
    page->SetActive(false);
    page->SetActive(true);
    EXPECT_EQ(Selected(), &resume.gameObject());
    EXPECT_EQ(counter.selects, 2) << "selected again, though it never lost the selection";
    EXPECT_TRUE(announced.empty()) << "the handler sets the selection only";
}

TEST_F(MenuSelectionTest, APageLeadsTheTabHeadersDownIntoItsOwnElements) {
    GameObject& headerRow = Make("Headers");
    Button& video = MakeButton("VideoTab", &headerRow.transform());
    Button& audio = MakeButton("AudioTab", &headerRow.transform());
    // The first header starts out automatic and wrapping, so the explicit, non-wrapping state
    // expected below has to come from the update.
    video.navigation.mode = NavigationMode::Automatic;
    video.navigation.wrapAround = true;
    video.navigation.selectOnRight = &audio;
    audio.navigation.selectOnLeft = &video;
    auto& headers = headerRow.AddComponent<UIHeaderSelectables>();
    headers.headers = {&video, &audio};

    Button& back = MakeButton("Back");
    Button& quality = MakeButton("Quality");
    auto& pageHeaders = page->AddComponent<UpdateUIHeaders>();
    pageHeaders.UIHeader = &headers;
    pageHeaders.Up = &back;
    pageHeaders.Down = &quality;
    // Showing the page passes Up and Down to the header row, which in turn writes them into both
    // of its headers. The row itself is active all along.
    page->SetActive(true);

    EXPECT_EQ(headers.UpSelect.Get(), &back);
    EXPECT_EQ(headers.DownSelect.Get(), &quality);
    for (Button* header : {&video, &audio}) {
        SCOPED_TRACE(header->gameObject().name());
        EXPECT_EQ(header->navigation.mode, NavigationMode::Explicit);
        EXPECT_FALSE(header->navigation.wrapAround);
        EXPECT_EQ(header->navigation.selectOnUp.Get(), &back);
        EXPECT_EQ(header->navigation.selectOnDown.Get(), &quality);
    }
    // These links were set before the update, and existing sideways links must survive it.
    EXPECT_EQ(video.navigation.selectOnRight.Get(), &audio) << "sideways stays as it was";
    EXPECT_EQ(audio.navigation.selectOnLeft.Get(), &video);
}

TEST_F(MenuSelectionTest, HeadersWithoutSidewaysLinksLeadToTheirNeighboursInRowOrder) {
    GameObject& headerRow = Make("Headers");
    Button& video = MakeButton("VideoTab", &headerRow.transform());
    Button& controls = MakeButton("ControlsTab", &headerRow.transform());
    Button& audio = MakeButton("AudioTab", &headerRow.transform());
    auto& headers = headerRow.AddComponent<UIHeaderSelectables>();
    headers.headers = {&video, &controls, &audio};
    // Called directly with no page involved. Null is accepted for up and down, and the sideways
    // links are still filled in from the neighbours: the middle header gets both, the end ones get
    // one each.
    headers.UpdateUpDownSelectables(nullptr, nullptr);

    EXPECT_EQ(video.navigation.selectOnLeft.Get(), nullptr) << "the row does not wrap";
    EXPECT_EQ(video.navigation.selectOnRight.Get(), &controls);
    EXPECT_EQ(controls.navigation.selectOnLeft.Get(), &video);
    EXPECT_EQ(controls.navigation.selectOnRight.Get(), &audio);
    EXPECT_EQ(audio.navigation.selectOnLeft.Get(), &controls);
    EXPECT_EQ(audio.navigation.selectOnRight.Get(), nullptr);
}

} // namespace
} // namespace nh::test
