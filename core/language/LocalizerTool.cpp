/*
 * Turns action and controller names into translated text and adjusts labels to the active
 * language. Controller names are lower-cased, matched against a fixed table that yields an entry
 * GUID, and looked up; a missing result leads to a second lookup by name and then to the lowered
 * name itself. The sizing overloads all branch on whether the base language is active: that branch
 * switches best fit off, the other only sets size limits. The functions keep no state of their
 * own, but the language must be set before they are called.
 */
#include "core/language/LocalizerTool.h"

#include <array>
#include <utility>

#include "core/language/LanguageController.h"
#include "engine/base/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextUtil.h"

using Tessoral::Tools::Language::LanguageController;

namespace {

enum class Test { Contains, Equals };
// One lookup rule: a name that passes the test against one of the texts gets the guid. The texts
// must be lower case, because they are compared with a name that has already been lowered.
struct Row {
    Test test;
    std::array<std::string_view, 3> texts; // any one matches; empty slots are unused
    std::string_view guid;
};

// Checked in order: the first matching row wins. The PlayStation-style names come before the
// Xbox-style ones, so "Cross Button" never reaches the short "rb"/"lb"/"back" tests below.
constexpr Row ControllerRows[] = {
    {Test::Contains, {"left stick x"}, "d73f189c-6560-485d-92e4-1617594088fa"},
    {Test::Contains, {"left stick y"}, "2e4bd0e1-af08-4917-806f-55a0f0c8d158"},
    {Test::Contains, {"right stick x"}, "395c8e67-7219-473d-a443-c148fc32102c"},
    {Test::Contains, {"right stick y"}, "e25147d4-8434-4029-9a3a-8cefc43b771e"},
    {Test::Contains, {"cross button"}, "35319f0b-042f-4d06-835e-190e8c3668b5"},
    {Test::Contains, {"circle button"}, "2ca2d2f2-beb8-4882-af0c-013aeac8ee3f"},
    {Test::Contains, {"square button"}, "43043463-cc30-4317-8405-d348f49b49a4"},
    {Test::Contains, {"triangle button"}, "c3e3a0de-df14-4c6f-87ef-6e5a26f0b40f"},
    {Test::Contains, {"l1 button"}, "cc84481d-8c38-4671-b7e7-0fa5f72a0455"},
    {Test::Contains, {"l2 button"}, "1387e2b6-e76f-4923-8113-f00c362cb4ae"},
    {Test::Contains, {"l3 button"}, "a11c24e3-2449-4a22-9656-f9d32f3129d6"},
    {Test::Contains, {"r1 button"}, "1424ebff-85b0-42aa-bf1d-5afcb09d91bf"},
    {Test::Contains, {"r2 button"}, "9f15c844-2a51-4beb-8f4e-10510523ffa7"},
    {Test::Contains, {"r3 button"}, "b012ada8-54e6-4f93-9b3b-6c67eaa7ba73"},
    {Test::Contains, {"touch pad button"}, "28f26d76-89f6-460c-9c34-f2d67d961a3d"},
    {Test::Contains, {"options button"}, "3f17a37b-bcf1-42f6-9210-315f89276218"},
    {Test::Contains, {"up button"}, "f6dbc903-1d8c-4864-8ff3-8941e4b85dca"},
    {Test::Contains, {"right button"}, "bf5c0b10-13e3-403a-b0b9-07c14daf5cd8"},
    {Test::Contains, {"down button"}, "e5884be5-caac-4ee7-a7d7-0fcc77d66ab8"},
    {Test::Contains, {"left button"}, "8349e922-052c-473b-ae3c-11b780f9f67e"},
    {Test::Contains, {"mute button"}, "f9030dcc-7f20-41ac-acd5-8d8ac3205528"},
    {Test::Contains, {"create button"}, "03214c49-3bcc-4de3-9762-9f995bb8807e"},
    {Test::Contains, {"share button"}, "2425820f-0325-429e-ad6c-e2e9cb097dd6"},
    {Test::Contains, {"ps button"}, "558c039b-0cf3-4ae9-96b9-1340990ceafc"},
    {Test::Contains, {"view button", "back"}, "f5c4bdf1-954b-4c46-9356-69cd25ac34d2"},
    {Test::Contains, {"menu button"}, "23b6c1da-0952-4c71-9ed4-d971451560d1"},
    {Test::Contains, {"left trigger"}, "04203fa2-917b-4368-a03f-46ec3e88bd28"},
    {Test::Contains, {"right trigger"}, "fe83aade-dd0e-4aad-ade7-51df8153f2be"},
    {Test::Contains, {"left stick button"}, "541831f2-ac4c-4204-9c26-f7914f7cda26"},
    {Test::Contains, {"right stick button"}, "40526d24-84f1-4a81-b4c1-bd6332666bcd"},
    {Test::Contains, {"right bumper", "right shoulder", "rb"}, "d239c61d-6cc3-41ff-9d89-473b0ebb3746"},
    {Test::Contains, {"left bumper", "left shoulder", "lb"}, "446d79e4-2304-4081-a76f-6fd15cd21c2d"},
    {Test::Contains, {"d-pad right"}, "fbcf3837-c609-492a-b7d4-4c66cef44935"},
    {Test::Contains, {"d-pad left"}, "25184c2f-dd7b-4322-9b23-638c8cdc1a22"},
    {Test::Contains, {"d-pad up"}, "31d881d5-ef72-4e63-927d-d3da16b7c1bb"},
    {Test::Contains, {"d-pad down"}, "84a3074f-64bb-4a65-9f0c-4b631c5969f9"},
    {Test::Equals, {"a"}, "4884527b-f477-4dab-bb7d-283ce37cb2c6"},
    {Test::Equals, {"b"}, "61ee2c5a-8369-4075-900a-31591d05687e"},
    {Test::Equals, {"x"}, "1b875f37-7b87-41ad-affd-c26910085753"},
    {Test::Equals, {"y"}, "1c58f4ff-c6ae-449a-b93a-1c8f7e36771e"},
};

bool Matches(const Row& row, std::string_view lowered) {
    for (std::string_view text : row.texts) {
        // An empty text is found at position 0 of every string, so without this skip each Contains
        // row with a free slot would match every name.
        if (text.empty()) continue;
        // Single letters need Equals: as a Contains test, "a" would also catch an unlisted name
        // such as "start".
        if (row.test == Test::Equals ? lowered == text : lowered.find(text) != std::string_view::npos) return true;
    }
    return false;
}

std::string_view TrimSpace(std::string_view text) {
    const char* space = " \t\r\n\f\v";
    // For "  ab " the first kept index is 2 and the last is 3, so the length is 3 - 2 + 1 = 2 and
    // the result is "ab".
    const size_t first = text.find_first_not_of(space);
    // Text that is empty or all white space stops here; substr would throw on a start of npos.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Bytes of the UTF-8 character starting at text[0] (1 for a stray byte).
size_t FirstCharLength(std::string_view text) {
    // Reads text[0] without a check, so the caller must pass non-empty text. The cast to unsigned
    // keeps bytes from 0x80 up from comparing as negative.
    const auto b = static_cast<unsigned char>(text[0]);
    // The high bits of the lead byte give the length: 0x41 is below 0x80 and gives 1, while 0xC3
    // masked with 0xE0 is 0xC0 and gives 2. A continuation byte such as 0xA9 fits no pattern and
    // counts as 1.
    size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
    // A sequence cut off by the end of the text counts as one byte, so the length never exceeds
    // the text.
    return n <= text.size() ? n : 1;
}

constexpr int SmallestFitSize = 5;

bool BaseLanguageActive() {
    // No active language counts as the base language, just like index 0.
    const auto* active = LanguageController::ActiveLanguage();
    return !active || active->TranslationIdx == 0;
}

// Toggling the label makes it lay itself out again with the new sizing. A hidden label stays
// hidden: it lays out when it is next shown anyway.
void Relayout(nh::Text& label) {
    const bool wasEnabled = label.enabled();
    label.SetEnabled(false);
    label.SetEnabled(wasEnabled);
}

} // namespace

// The two flags act on different axes for a rich label, vertical overflow and horizontal wrap, so
// both can apply together. They have an effect only in the base language.
void LocalizerTool::BestFitText(nh::Text* richLabel, bool overflowEnglish, bool wrapText) {
    if (!richLabel) return;
    if (BaseLanguageActive()) {
        richLabel->resizeTextForBestFit = false;
        if (overflowEnglish) richLabel->verticalOverflow = nh::VerticalWrapMode::Overflow;
        if (wrapText) richLabel->horizontalOverflow = nh::HorizontalWrapMode::Wrap;
    } else {
        // Only the lower limit is set; the label's own maximum size stays in force.
        richLabel->resizeTextMinSize = SmallestFitSize;
    }
    Relayout(*richLabel);
}

void LocalizerTool::BestFitText(PlainLabel plain, bool overflowEnglish, bool wrapText) {
    nh::Text* label = plain.label;
    if (!label) return;
    if (BaseLanguageActive()) {
        label->resizeTextForBestFit = false;
        if (overflowEnglish) label->horizontalOverflow = nh::HorizontalWrapMode::Overflow;
        // Both flags write the same field on a plain label, so when both are set wrapping wins by
        // coming second.
        if (wrapText) label->horizontalOverflow = nh::HorizontalWrapMode::Wrap;
    } else {
        // Capping at the font size means best fit can shrink the text but not enlarge it: a label
        // of size 24 gets the range 5 to 24.
        label->resizeTextMaxSize = label->fontSize;
        label->resizeTextMinSize = SmallestFitSize;
    }
    Relayout(*label);
}

// Without flags the overflow modes stay as they are; otherwise sizing works as in the
// three-argument plain version.
void LocalizerTool::BestFitText(PlainLabel plain) {
    nh::Text* label = plain.label;
    if (!label) return;
    if (BaseLanguageActive()) {
        label->resizeTextForBestFit = false;
    } else {
        label->resizeTextMaxSize = label->fontSize;
        label->resizeTextMinSize = SmallestFitSize;
    }
    Relayout(*label);
}

void LocalizerTool::BestFitText(nh::Text* richLabel) {
    if (!richLabel) return;
    if (BaseLanguageActive()) {
        richLabel->resizeTextForBestFit = false;
        // This overload takes no flags and sets horizontal overflow on every call in the base
        // language.
        richLabel->horizontalOverflow = nh::HorizontalWrapMode::Overflow;
    } else {
        richLabel->resizeTextMinSize = SmallestFitSize;
    }
}

std::string LocalizerTool::GetActionName(std::string_view actionName) {
    const std::string guid = LanguageController::GetEntryGUIDByName(actionName, "Game Controls");
    // An empty GUID and the text "DIALOG MISSING" both mean that no entry was found, so the caller
    // gets its own name back.
    if (guid.empty() || guid == "DIALOG MISSING") return std::string(actionName);
    return LanguageController::GetStringForEntryByGUID(guid);
}

std::string LocalizerTool::GetControllerTranslation(std::string_view actionName) {
    const std::string lowered = nh::ToLowerText(actionName);
    nh::Log::Info("@@@@", lowered);
    std::string candidate;
    bool matched = false;
    // The search stops at the first hit. "Back" is lowered to "back", passes none of the earlier
    // rows and matches the second text of the "view button" row.
    for (const Row& row : ControllerRows)
        if (Matches(row, lowered)) {
            candidate = LanguageController::GetStringForEntryByGUID(row.guid);
            matched = true;
            break;
        }
    // With no matching row the lowered name itself serves as the GUID.
    if (!matched) candidate = LanguageController::GetStringForEntryByGUID(lowered);
    // This view points into candidate, so it must not be read after candidate is assigned again
    // below.
    const std::string_view trimmed = TrimSpace(candidate);
    if (trimmed.empty() || trimmed == "DIALOG MISSING") {
        // The second lookup takes the name in the caller's own casing, not the lowered one.
        candidate = LanguageController::GetStringForEntryByGUID(
            LanguageController::GetEntryGUIDByName(actionName, "Xbox Terms"));
        nh::Log::Info("MISSING OR NULL");
    }
    if (!candidate.empty()) {
        nh::Log::Info(actionName, " VS ", candidate);
        return candidate;
    }
    // Reached only when the "Xbox Terms" lookup gave an empty string.
    return lowered;
}

std::string LocalizerTool::GetStandardCapitalization(std::string_view text) {
    if (text.empty()) return {};
    // Cutting at a whole character keeps a multi-byte first letter from being split between the
    // two case conversions. "START GAME" is cut into "S" and "TART GAME" and becomes "Start game".
    const size_t first = FirstCharLength(text);
    return nh::ToUpperText(text.substr(0, first)) + nh::ToLowerText(text.substr(first));
}
