/*
 * Checks font lookup by family name and direct loading by path: success gives an object that
 * measures glyphs and lines, failure gives an empty result and a message in the caller's string.
 * The tests read real system files, so DejaVuSans and its bold face must be installed.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/ui/Font.h"

namespace nh::test {
namespace {

TEST(Font, DefaultFamilyIsFoundInTheStandardFolders) {
    std::string error;
    auto font = Font::Find("DejaVuSans", error);
    ASSERT_TRUE(font) << error;
    EXPECT_NE(font->path().find("DejaVuSans.ttf"), std::string::npos);
    // Larger sizes have taller lines and wider glyphs.
    EXPECT_GT(font->LineHeight(40), font->LineHeight(20));
    EXPECT_GT(font->Glyph(U'W', 40).advance, font->Glyph(U'W', 20).advance);
    // The layout tests measure Cyrillic text with this same family, so it has to cover those
    // letters.
    EXPECT_TRUE(font->Glyph(U'Ж', 20).found);
}

TEST(Font, MissingFamilyNamesEveryPathItLookedFor) {
    std::string error;
    EXPECT_FALSE(Font::Find("NoSuchFontFamily", error));
    EXPECT_NE(error.find("NoSuchFontFamily"), std::string::npos);
    EXPECT_NE(error.find("/usr/share/fonts/truetype/dejavu/NoSuchFontFamily.ttf"), std::string::npos);
}

TEST(Font, FamilyNameCannotReachOutsideTheFontFolders) {
    std::string error;
    EXPECT_FALSE(Font::Find("../../../etc/passwd", error));
    // A missing file would give an empty result too; only this text shows that the name was
    // refused before any lookup.
    EXPECT_NE(error.find("not a plain name"), std::string::npos);
}

TEST(Font, FileThatIsNotAFontIsRejectedWithItsPath) {
    std::string error;
    EXPECT_FALSE(Font::Load("/etc/hostname", error));
    EXPECT_NE(error.find("/etc/hostname"), std::string::npos);
}

TEST(Font, BoldStyleComesFromTheSiblingFile) {
    std::string error;
    auto font = Font::Find("DejaVuSans", error);
    ASSERT_TRUE(font) << error;
    // The bold face of this family is wider than the regular one.
    EXPECT_GT(font->Glyph(U'm', 32, FontStyle::Bold).advance, font->Glyph(U'm', 32).advance);
}

} // namespace
} // namespace nh::test
