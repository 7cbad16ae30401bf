/*
 * Checks the lookup tables that turn element names into pad, key and mouse elements and back.
 * Lookups ignore case and give an empty optional for a name they don't know. Pad elements have
 * names in several styles that lead to the same element, so a name printed in one style can be
 * read back.
 */
#include <gtest/gtest.h>

#include "engine/input/InputElements.h"

namespace nh {
namespace {

TEST(InputElements, PadNamesOfEitherLabellingFindTheSameElementIgnoringCase) {
    struct Case {
        const char* name;
        GamepadElement element;
    };
    // The cases mix labellings and letter case on purpose: "CROSS BUTTON" and "a" both give A, and
    // "D-Pad Up" and "Up Button" both give DPadUp.
    for (const Case& c : {Case{"left stick x", GamepadElement::LeftStickX}, Case{"CROSS BUTTON", GamepadElement::A},
                          Case{"a", GamepadElement::A}, Case{"Right Bumper", GamepadElement::RightBumper},
                          Case{"R1 Button", GamepadElement::RightBumper}, Case{"D-Pad Up", GamepadElement::DPadUp},
                          Case{"Up Button", GamepadElement::DPadUp}, Case{"Options Button", GamepadElement::Menu},
                          Case{"Create Button", GamepadElement::View}, Case{"Share Button", GamepadElement::Misc},
                          Case{"L2 Button", GamepadElement::LeftTrigger}}) {
        auto found = InputElements::FindGamepadElement(c.name);
        // Stops the test here on a miss, because the next line dereferences the optional.
        ASSERT_TRUE(found.has_value()) << c.name;
        EXPECT_EQ(*found, c.element) << c.name;
    }
    EXPECT_FALSE(InputElements::FindGamepadElement("Left Stick Z").has_value());
}

TEST(InputElements, EveryPadElementNameRoundTripsInEachStyle) {
    // Running up to Count takes in a new element without a change here, as long as the values stay
    // contiguous from 0.
    for (int i = 0; i < static_cast<int>(GamepadElement::Count); ++i) {
        auto element = static_cast<GamepadElement>(i);
        // Comparing the optional with a plain element fails both for an empty result and for a
        // wrong one.
        EXPECT_EQ(InputElements::FindGamepadElement(InputElements::GamepadElementName(element)), element);
        // PlayStation 4's "Share Button" is its view button but reads back as the standard misc button;
        // maps are written in standard names, so only the prompt side sees it.
        if (element != GamepadElement::View) {
            EXPECT_EQ(InputElements::FindGamepadElement(
                          InputElements::GamepadElementName(element, JoystickStyle::PlayStation4)),
                      element);
        }
        EXPECT_EQ(
            InputElements::FindGamepadElement(InputElements::GamepadElementName(element, JoystickStyle::PlayStation5)),
            element);
    }
}

TEST(InputElements, KeyAndMouseNamesAreFoundIgnoringCase) {
    ASSERT_TRUE(InputElements::FindKey("left shift").has_value());
    // The lookup was in lower case, but the name comes back in its standard spelling.
    EXPECT_EQ(InputElements::KeyName(*InputElements::FindKey("left shift")), "Left Shift");
    EXPECT_TRUE(InputElements::FindKey("F12").has_value());
    EXPECT_FALSE(InputElements::FindKey("F13").has_value());
    EXPECT_EQ(InputElements::FindMouseElement("mouse vertical"), MouseElement::Vertical);
}

} // namespace
} // namespace nh
