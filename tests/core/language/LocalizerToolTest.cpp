/*
 * Checks how names of controller elements and actions become texts in the active language, using
 * the game's own data. An element name goes through an ordered table first, then the Xbox terms,
 * and in the end comes back in lower case. An action name is looked up among the game controls and
 * comes back unchanged if it is not there.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/language/LanguageController.h"
#include "core/language/LocalizerTool.h"
#include "tests/core/language/LanguageFixture.h"

namespace {

using namespace Tessoral::Tools::Language;

// The game's own localization data, in English or Spanish.
class LocalizerToolTest : public nh::test::LanguageFixture {
protected:
    LocalizerToolTest() { UseShippedData(); }
    void Use(int index) {
        LanguageTranslation t;
        t.TranslationIdx = index;
        LanguageController::SetActiveLanguage(t);
    }
};

TEST_F(LocalizerToolTest, ControllerElementsTranslateThroughTheFirstMatchingRow) {
    Use(0);
    // The order of the rows matters because the first match wins. Single letters have to equal the
    // whole name, or "A" would also catch "Backspace", which is meant to match on "back" and give
    // "View".
    const std::pair<const char*, const char*> cases[] = {
        {"LEFT STICK X", "Left Stick Horizontal"}, // contains, any case
        {"Cross Button", "Cross"},
        {"A", "A"}, // equality rows, either case
        {"a", "A"},
        {"Right Shoulder", "Right Bumper"},
        {"rb", "Right Bumper"},
        {"Backspace", "View"},     // anything holding "back"
        {"Share Button", "Share"}, // rows 5-24 come before 25-40
        {"D-Pad Up", "D-Pad Up"},
        {"Right Trigger", "Right Trigger"},
        {"Left Stick Button", "Left Stick Click"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(LocalizerTool::GetControllerTranslation(name), expected) << name;
}

TEST_F(LocalizerToolTest, ControllerElementsFallBackToXboxTermsThenToTheLoweredName) {
    Use(1);
    // No table row matches "Space", so the text comes from the Xbox terms, and the miss is still
    // logged. "Keypad 7" is in neither place and comes back lowered.
    EXPECT_EQ(LocalizerTool::GetControllerTranslation("Space"), "Espacio");
    EXPECT_TRUE(log.Contains("MISSING OR NULL"));
    EXPECT_EQ(LocalizerTool::GetControllerTranslation("Keypad 7"), "keypad 7");
    EXPECT_EQ(LocalizerTool::GetControllerTranslation("Cross Button"), "Equis");
}

TEST_F(LocalizerToolTest, ActionNamesComeFromGameControlsOrStayAsTheyAre) {
    Use(1);
    EXPECT_EQ(LocalizerTool::GetActionName("Jump"), "Saltar");
    EXPECT_EQ(LocalizerTool::GetActionName("move vertical"), "Avanzar y retroceder");
    // An unknown action keeps its capitals, unlike an unknown controller element.
    EXPECT_EQ(LocalizerTool::GetActionName("Not An Action"), "Not An Action");
}

TEST_F(LocalizerToolTest, StandardCapitalizationUppersOnlyTheFirstCharacter) {
    // The accented letters take two bytes each in UTF-8, so the change of case has to work on
    // whole characters: in "ÑANDÚ" the first stays upper and the last becomes "ú".
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"a", "A"}, {"hELLO wORLD", "Hello world"}, {"élan VITAL", "Élan vital"}, {"ÑANDÚ", "Ñandú"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(LocalizerTool::GetStandardCapitalization(in), out) << in;
}

} // namespace
