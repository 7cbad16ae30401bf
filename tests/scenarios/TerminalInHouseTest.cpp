/*
 * Works the bedroom terminal in the loaded house with injected keys and clicks, from walking up to
 * it to the open strongbox. The test first shows that the note contains the password, then submits
 * one wrong letter and after it the right word. HoldUntil turns the current letter by watching the
 * screen's input, Space moves on to the next letter and Click submits. The steps share one entry
 * on the screen, so their order matters: each begins from what the previous one left there.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/graph/GraphOwner.h"
#include "engine/input/InjectedInputBackend.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/ui/Graphic.h"
#include "interactables/Document.h"
#include "player/FirstPersonController.h"
#include "tests/scenarios/HouseScenario.h"
#include "world/screens/PasswordScreenTEMP.h"
#include "world/screens/VfdDisplay.h"

namespace {

using nh::GameObject;
using nh::Vector3;

// The bedroom terminal as shipped: the player walks up to it, picks the password the note beside it
// gives letter by letter, and the terminal lets go of its strongbox.
class TerminalInHouseTest : public nh::test::HouseScenario {
protected:
    // Holds a key until the entry's candidate is `letter` (at most `limit` seconds), then lets go.
    void HoldUntil(const char* key, const Computer::PasswordScreenTEMP& screen, char letter, float limit = 8) {
        keys().KeyDown(key);
        // The input is tested for being empty first because back() on an empty string is
        // undefined. Running out of time raises no failure here; the caller's next checks have to
        // catch it.
        for (float t = 0; t < limit && (screen.PasswordInput.empty() || screen.PasswordInput.back() != letter);
             t += Frame)
            PlayFrames(1);
        keys().KeyUp(key);
        PlayFrames(6); // past the step's repeat delay
    }
    // Press and release fall in different frames, so the game meets them as two separate changes.
    void Click() {
        keys().MouseButton(0, true);
        PlayFrames(1);
        keys().MouseButton(0, false);
        PlayFrames(2);
    }
};

TEST_F(TerminalInHouseTest, TypingThePasswordTheNoteGivesOpensTheStrongbox) {
    LoadHouse();
    Play(0.5f);
    GameObject* player = GameObject::Find("Player");
    GameObject* screen = GameObject::Find("TerminalScreen");
    GameObject* canvas = GameObject::Find("TerminalCanvas");
    GameObject* lid = GameObject::Find("TerminalStrongboxLid");
    GameObject* text = GameObject::Find("TerminalText");
    GameObject* failed = GameObject::Find("TerminalFailedLabel");
    ASSERT_TRUE(player && screen && canvas && lid && text && failed);
    auto* body = player->GetComponent<OrsolinClone::FirstPersonController>();
    auto* password = canvas->GetComponent<Computer::PasswordScreenTEMP>();
    ASSERT_TRUE(body && password);
    EXPECT_FALSE(password->enabled()) << "the entry listens only while the player is at the terminal";

    std::string error;
    const std::shared_ptr<Data::Document> note = Data::Document::Load("TerminalNote", error);
    ASSERT_TRUE(note) << error;
    // Must hold before the first page is read by index below.
    ASSERT_EQ(note->PagesMine.size(), 1u);
    EXPECT_NE(note->PagesMine[0].Text.find(password->ValidPassword), std::string::npos) << "the note tells it";
    ASSERT_TRUE(GameObject::Find("TerminalNote")) << "and lies on the desk";

    StandFacing(*player, *body, screen->transform().position(), screen->transform().position() + Vector3{2, 0, 0},
                1.0f);
    EXPECT_TRUE(password->enabled());
    Play(4);
    // A reference, not a copy: the check at the end of the test reads the same string again after
    // the terminal has written more.
    const std::string& typed = text->GetComponent<nh::Text>()->text;
    EXPECT_NE(typed.find("CELLAR LOCK: ENGAGED"), std::string::npos) << typed;

    HoldUntil("W", *password, 'N');
    Click();
    EXPECT_EQ(failed->GetComponent<nh::Text>()->text, "PASSWORD:") << "a wrong entry is listed";
    // The wrong letter is gone and the entry is back at its blank, which is where the search for O
    // starts.
    EXPECT_EQ(password->PasswordInput, "_");
    EXPECT_TRUE(lid->activeSelf());

    HoldUntil("W", *password, 'O');
    Press("Space");
    HoldUntil("W", *password, 'W');
    Press("Space");
    // W to L is a longer way round than the other letters, hence 12 seconds in place of the
    // default 8.
    HoldUntil("W", *password, 'L', 12); // round past 0 and _ to L
    // The last letter needs no Space: the letter being picked is already part of the input, so it
    // reads OWL before the click.
    EXPECT_EQ(password->PasswordInput, "OWL");
    Click();
    EXPECT_TRUE(log.Contains("COMPLETE"));
    EXPECT_FALSE(lid->activeSelf()) << "the right password opens the strongbox";
    Play(3);
    EXPECT_NE(typed.find("PASSWORD ACCEPTED"), std::string::npos) << typed;
}

} // namespace
