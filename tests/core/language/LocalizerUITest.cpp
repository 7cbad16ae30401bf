/*
 * Checks that labels get their text from a guid and the active language, and that they follow a
 * change of language. The fixture writes two entries in two languages and picks index 0; each test
 * then builds a label on an inactive object, sets its fields and activates it, so that activation
 * does the first translation. LocalizerUI labels also react to Message::UpdateTranslations, while
 * AutoTranslater labels translate again only when they are re-enabled.
 */
#include <gtest/gtest.h>

#include "core/hub/Message.h"
#include "core/language/AutoTranslater.h"
#include "core/language/LanguageController.h"
#include "core/language/LocalizerUI.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "tests/core/language/LanguageFixture.h"

namespace {

using namespace Tessoral::Tools::Language;

class LocalizerUITest : public nh::test::LanguageFixture {
protected:
    // TextEntry takes the guid and then the text for language 0 and language 1. The door-open
    // texts are lower case in both languages, so a capitalisation option shows up in the result;
    // the door-shut texts already start with a capital.
    LocalizerUITest() {
        WriteMain();
        WriteDialog("doors.json", "Doors",
                    TextEntry("door-open", "open the door", "abrir la puerta") + "," +
                        TextEntry("door-shut", "Shut", "Cerrar"));
        Use(0);
    }
    // Sets the active language without raising the event, so labels that are already shown keep
    // their text.
    void Use(int index) {
        LanguageTranslation t;
        t.TranslationIdx = index;
        LanguageController::SetActiveLanguage(t);
    }
    // The language has to be set before the event is raised, because listeners look up their text
    // while Raise() runs.
    void SwitchTo(int index) {
        Use(index);
        Message::UpdateTranslations.Raise();
    }
};

TEST_F(LocalizerUITest, ALanguageSwitchReTranslatesShownLabels) {
    nh::GameObject& go = Make("label");
    go.SetActive(false);
    auto& plain = go.AddComponent<nh::Text>();
    auto& mesh = Make("mesh").AddComponent<nh::TextMesh>();
    auto& rich = Make("rich").AddComponent<nh::Text>();
    auto& localizer = go.AddComponent<LocalizerUI>();
    localizer.guid = "door-open";
    localizer.AllCaps = true;
    // The two extra labels sit on objects of their own and must be assigned by hand; textUI is
    // left unset and is found on the localizer's own object.
    localizer.textMesh = mesh;
    localizer.textRich = rich;
    go.SetActive(true);

    ASSERT_EQ(localizer.textUI.Get(), &plain);
    EXPECT_EQ(plain.text, "OPEN THE DOOR"); // AllCaps reaches the plain label only
    EXPECT_EQ(mesh.text, "open the door");
    EXPECT_EQ(rich.text, "open the door");

    SwitchTo(1);
    EXPECT_EQ(plain.text, "ABRIR LA PUERTA");
    EXPECT_EQ(mesh.text, "abrir la puerta");
    EXPECT_EQ(rich.text, "abrir la puerta");

    // Disabled labels stop listening and catch up when shown again.
    localizer.SetEnabled(false);
    // The event goes out while the localizer is disabled, so mesh keeps the Spanish text until
    // enabling translates it to language 0.
    SwitchTo(0);
    EXPECT_EQ(mesh.text, "abrir la puerta");
    localizer.SetEnabled(true);
    EXPECT_EQ(mesh.text, "open the door");

    // Destroyed labels leave the event: a later switch must not reach them.
    world().DestroyImmediate(go);
    // Because mesh belongs to another object it outlives go, and its unchanged English text shows
    // that nothing handled this switch.
    SwitchTo(1);
    EXPECT_EQ(mesh.text, "open the door");
}

TEST_F(LocalizerUITest, CapitalisationAndUnknownEntriesWithoutTouchingSizing) {
    nh::GameObject& go = Make("label");
    go.SetActive(false);
    auto& label = go.AddComponent<nh::Text>();
    label.resizeTextForBestFit = true;
    label.resizeTextMinSize = 12;
    label.resizeTextMaxSize = 30;
    label.horizontalOverflow = nh::HorizontalWrapMode::Overflow;
    auto& localizer = go.AddComponent<LocalizerUI>();
    localizer.guid = "door-open";
    localizer.StandardCapitalization = true;
    go.SetActive(true);

    EXPECT_EQ(localizer.GetTranslation(), "Open the door");
    EXPECT_EQ(label.text, "Open the door");
    EXPECT_TRUE(localizer.overflowText); // read from the label at creation
    EXPECT_FALSE(localizer.wrapText);
    SwitchTo(1);
    EXPECT_TRUE(label.resizeTextForBestFit); // BestFit is off: sizing stays as authored
    EXPECT_EQ(label.resizeTextMinSize, 12);
    EXPECT_EQ(label.resizeTextMaxSize, 30);

    // An unknown guid empties the label instead of leaving the earlier translation on it.
    localizer.guid = "no-such-entry";
    localizer.UpdateTranslation();
    EXPECT_EQ(label.text, "");
    localizer.guid.clear();
    EXPECT_FALSE(localizer.HasGUID());
    localizer.UpdateTranslation();
    EXPECT_EQ(label.text, "");
}

TEST_F(LocalizerUITest, AutoTranslaterTranslatesOnEnableOnly) {
    nh::GameObject& go = Make("label");
    go.SetActive(false);
    auto& label = go.AddComponent<nh::Text>();
    auto& translater = go.AddComponent<AutoTranslater>();
    translater.baseGUID = "door-shut";
    go.SetActive(true);
    EXPECT_EQ(label.text, "Shut");

    SwitchTo(1);
    EXPECT_EQ(label.text, "Shut"); // not a listener
    // Switching the object off and on runs the enable step again, which now reads language 1.
    go.SetActive(false);
    go.SetActive(true);
    EXPECT_EQ(label.text, "Cerrar");

    // Not an entry nor a "Game Controls" action: the name itself.
    translater.baseGUID = "Crouch";
    go.SetActive(false);
    go.SetActive(true);
    EXPECT_EQ(label.text, "Crouch");
}

TEST_F(LocalizerUITest, AutoTranslaterShowsTheTranslatedActionName) {
    // Replaces the entries written by the constructor, so the expected word comes from the shipped
    // data.
    UseShippedData();
    Use(1);
    nh::GameObject& go = Make("label");
    go.SetActive(false);
    auto& label = go.AddComponent<nh::Text>();
    auto& translater = go.AddComponent<AutoTranslater>();
    translater.baseGUID = "Jump";
    go.SetActive(true);
    EXPECT_EQ(label.text, "Saltar");
}

} // namespace
