/*
 * Plays the ending through the real controls: walk up to the front door, press the use key, and
 * watch prompts, fade, credit pages and the scene change. SetUp gathers the player's components
 * and the credits canvas, then waits out the opening. One test tries the door without the key and
 * expects nothing to start; the other fetches the key first and follows the sequence to its end.
 * That second test is one timeline: each Play continues from the last, so changing one wait shifts
 * every later check.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "engine/graph/GraphOwner.h"
#include "engine/object/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "interactables/ItemInteractable.h"
#include "interactables/StateInteractable.h"
#include "player/InteractionSystem.h"
#include "player/Inventory.h"
#include "player/PlayerStates.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

using OrsolinClone::FirstPersonController;
using OrsolinClone::InteractionSystem;
using OrsolinClone::Inventory;

// The game's end: the front door opens with its key from the locks room, and leaving the house rolls
// the credits over a black screen, then goes back to the start.
class CreditsInHouseTest : public HouseScenario {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests use these pointers
    // without checking them again. The scene owns the objects; the fixture only points at them.
    void SetUp() override {
        LoadHouseInEnglish();
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        body = player->GetComponent<FirstPersonController>();
        look = player->GetComponent<InteractionSystem>();
        inventory = player->GetComponent<Inventory>();
        ASSERT_TRUE(body && look && inventory);
        prompt = look->interactionTextPsx.Get();
        ASSERT_NE(prompt, nullptr);
        exit = GameObject::Find("FrontDoorExit");
        credits = GameObject::Find("Credits");
        ASSERT_TRUE(exit && credits);
        canvas = Child(credits, "CreditsCanvas");
        ASSERT_NE(canvas, nullptr);
        Play(6.0f); // past the opening
    }
    // Looks the label up afresh under CreditsTexts and dereferences without a null check, so a
    // wrong name crashes instead of failing an expectation.
    Text& Label(const char* name) { return *Child(Child(canvas, "CreditsTexts"), name)->GetComponent<Text>(); }
    // An empty label gives no lines at all, and a trailing line break adds no empty one, so an
    // unused column contributes nothing to the count of names.
    static std::vector<std::string> Lines(const Text& label) {
        std::vector<std::string> lines;
        std::istringstream in(label.text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Checks that the door is really the thing looked at before pressing, so a missed aim is not
    // mistaken for a locked door. A failed ASSERT leaves only this helper; the calling test goes
    // on.
    void UseTheFrontDoor() {
        StandFacing(*player, *body, exit->transform().position(), {0, 1.6f, 0}, 1.2f);
        ASSERT_EQ(look->currentlyLookingAt.Get(), exit->GetComponent<OrsolinClone::StateInteractable>());
        Press("E");
    }

    GameObject* player = nullptr;
    FirstPersonController* body = nullptr;
    InteractionSystem* look = nullptr;
    Inventory* inventory = nullptr;
    Text* prompt = nullptr;
    GameObject* exit = nullptr;
    GameObject* credits = nullptr;
    GameObject* canvas = nullptr;
};

TEST_F(CreditsInHouseTest, TheFrontDoorStaysShutWithoutItsKey) {
    UseTheFrontDoor();
    Play(0.1f);
    EXPECT_EQ(prompt->text, "The front door is locked. Its key must be somewhere in the house");
    // With the key, the other test finds the canvas up a little over 2.8 seconds after the press
    // (three frames, 2.2 and 0.6). Here 3.1 seconds pass, long enough for credits started by
    // mistake to show.
    Play(3.0f);
    EXPECT_FALSE(canvas->activeSelf());
    EXPECT_EQ(nh::SceneManager::GetActiveScene()->name(), "House");
}

TEST_F(CreditsInHouseTest, LeavingWithTheKeyRollsTheCreditsAndGoesBackToTheStart) {
    GameObject* key = GameObject::Find("FrontDoorKey");
    ASSERT_NE(key, nullptr);
    StandFacing(*player, *body, key->transform().position(), {0, 0, 12});
    EXPECT_EQ(prompt->text, "Pick up the front door key");
    Press("E");
    Play(1.0f);
    ASSERT_TRUE(inventory->CheckForItem("FrontDoorKey"));

    EXPECT_EQ(inventory->EquippedItem.Get(), key->GetComponent<OrsolinClone::ItemInteractable>());
    StandFacing(*player, *body, exit->transform().position(), {0, 1.6f, 0}, 1.2f);
    EXPECT_EQ(prompt->text, "Leave the house");
    Press("E");
    EXPECT_NE(credits->GetComponent<GraphOwner>()->currentStateName(), "Waiting");
    EXPECT_EQ(player->GetComponent<OrsolinClone::PlayerStates>()->StateCheck(), OrsolinClone::PlayerMode::Cutscene)
        << "the player stops where they are";
    // Taken before any more time is played, so that the distance measured later is the leaflet's
    // own movement since the door opened.
    const Vector3 leafletAt = Child(GameObject::Find("DoorDraft"), "Leaflet")->transform().position();
    const Transform* fade = GameObject::Find("HudWidgets")->transform().Find("ScreenFade/FadeCanvas");
    ASSERT_NE(fade, nullptr);
    PlayFrames(3);
    EXPECT_TRUE(fade->gameObject().activeSelf()) << "the screen fades to black";
    Play(2.2f);
    EXPECT_GT((Child(GameObject::Find("DoorDraft"), "Leaflet")->transform().position() - leafletAt).magnitude(), 0.2f)
        << "the night air blows the leaflets in from the open door";
    EXPECT_EQ(exit->layer(), 2) << "the open door offers nothing more";
    Play(0.6f);
    EXPECT_TRUE(canvas->activeSelf());
    EXPECT_EQ(Label("CreditsTitle").text, "You got out of the house");
    Play(1.6f);
    EXPECT_FLOAT_EQ(Child(canvas, "CreditsTexts")->GetComponent<CanvasGroup>()->alpha, 1.0f);
    Play(3.1f);
    EXPECT_EQ(Label("CreditsTitle").text, "With thanks to the supporters of the game");

    std::set<std::string> names;
    // Adds the names of the page now showing to the same set. It has to run once per page, while
    // that page is up, because the labels are reused for the next one.
    auto gather = [&] {
        for (const char* column : {"CreditsLeft", "CreditsRight"})
            for (const std::string& line : Lines(Label(column))) names.insert(line);
    };
    gather();
    EXPECT_EQ(names.size(), 16u) << "a first page of two columns of eight";
    Play(4.1f);
    gather();
    // The set merges repeats, so this counts distinct names: 16 from the first page plus 10 new
    // ones from the second. A second page that repeated a name of the first would leave the total
    // short.
    EXPECT_EQ(names.size(), 26u) << "every supporter, once, in upper case";
    EXPECT_EQ(names.count("ZELDA HARTIGAN"), 1u);
    Play(4.1f);
    EXPECT_EQ(Label("CreditsTitle").text, "Thank you for playing");
    EXPECT_TRUE(Label("CreditsLeft").text.empty());

    // Waits in quarter seconds, ten seconds at most, and stops as soon as the scene changes. After
    // this only the scene's name and the log are read, not the fixture's pointers, whose objects
    // belong to the house.
    for (int i = 0; i < 40 && nh::SceneManager::GetActiveScene()->name() == "House"; ++i) Play(0.25f);
    EXPECT_EQ(nh::SceneManager::GetActiveScene()->name(), "StartUp") << "back to the start";
    // On failure the message shows the newest log line, which need not be the error itself. The
    // empty check keeps back() from being called on an empty list.
    EXPECT_EQ(log.Count(nh::LogLevel::Error), 0) << (log.lines().empty() ? "" : log.lines().back().text);
}

} // namespace
} // namespace nh::test
