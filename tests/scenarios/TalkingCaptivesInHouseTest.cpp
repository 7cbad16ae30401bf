/*
 * Walks the player up to caged and freed captives and checks text, name, voice, mouth and dialogue
 * state as they talk. SetUp subscribes the fixture to two dialogue messages, whose handlers fill
 * lines and givers for the helpers and tests to read. A conversation has a fixed order: Talk opens
 * it, ExpectLine plays the current line to its end, Next moves on, and EndConversation presses
 * once more and expects the box to be gone. Free must come before a talk with a freed captive,
 * since opening the cell changes the dialogue state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "characters/talking/TalkingActor.h"
#include "characters/victims/VictimBindData.h"
#include "characters/victims/VictimStates.h"
#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/data/ResourceCache.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"
#include "flow/dialogue/DialogueSystemUi.h"
#include "interactables/ItemInteractable.h"
#include "player/FirstPersonController.h"
#include "player/InteractionSystem.h"
#include "player/Inventory.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

using Tessoral::Tools::Language::LanguageController;

// The captives in the cells north of the study talk when the player looks at one through the side bars
// and presses the interact key: what they say follows their dialogue state, each line typed into the
// dialogue box in the captive's own voice while its mouth moves.
class TalkingCaptivesInHouseTest : public HouseScenario {
protected:
    void SetUp() override {
        LoadHouseInEnglish();
        Play(0.5f);
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        body = player->GetComponent<OrsolinClone::FirstPersonController>();
        inventory = player->GetComponent<OrsolinClone::Inventory>();
        ui = GameObject::Find("DialogueBox")->GetComponent<DialogueSystemUi>();
        ASSERT_TRUE(body && inventory && ui);
        // Subscribed after the first half second of play, so lines and givers hold just what
        // happens from here on.
        said_ = Message::FpsDialogue::SayDialogueEvent.Subscribe(this, &TalkingCaptivesInHouseTest::OnSay);
        given_ = Message::FpsDialogue::NPCGiveItem.Subscribe(this, &TalkingCaptivesInHouseTest::OnGive);
    }

    void OnSay(std::string speaker, std::string textGuid) {
        lines.emplace_back(std::move(speaker), std::move(textGuid));
    }
    void OnGive(VictimBindData* victim) { givers.push_back(victim); }

    // Gives null both for a missing object and for one without the component; the tests assert on
    // it before use.
    static VictimBindData* Captive(const char* name) {
        GameObject* object = GameObject::Find(name);
        return object ? object->GetComponent<VictimBindData>() : nullptr;
    }
    AudioSource* Voice(VictimBindData& captive) const { return captive.dialogueSource.Get(); }

    // Looks at the captive's chest from the side of its cell (the door's bars are the door's to open)
    // and presses the interact key.
    // A freed captive walks on meanwhile: the look follows it frame by frame until it rests on it.
    void Talk(VictimBindData& captive, const Vector3& side) {
        // The chest is taken as 0.7 above the captive's origin. The side is an offset from it, so
        // (1, 0, 0) puts the player on the positive x side.
        const Vector3 chest = captive.transform().position() + Vector3{0, 0.7f, 0};
        StandFacing(*player, *body, chest, chest + side, 1.3f);
        auto* look = player->GetComponent<OrsolinClone::InteractionSystem>();
        auto* wanted = captive.GetComponent<OrsolinClone::Interactable>();
        // Ends as soon as the captive is the object looked at, or after 60 frames, so that a
        // captive who can't be reached fails the assertion below instead of hanging the test.
        for (int frame = 0; frame < 60 && look->currentlyLookingAt.Get() != wanted; ++frame) {
            // Measured again on each pass, from the camera, because both the captive and the view
            // may have moved since the last frame.
            const Vector3 to =
                captive.transform().position() + Vector3{0, 0.7f, 0} - Camera::main()->transform().position();
            const float yaw = std::atan2(to.x, to.z) * Mathf::Rad2Deg;
            // Positive pitch looks down: a chest 0.7 below the camera and 1.3 away gives about 28
            // degrees.
            const float pitch = -std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z)) * Mathf::Rad2Deg;
            body->mouseLook.characterTargetRot = Quaternion::Euler(0, yaw, 0);
            body->mouseLook.cameraTargetRot = Quaternion::Euler(pitch, 0, 0);
            player->transform().SetRotation(Quaternion::Euler(0, yaw, 0));
            PlayFrames(1);
        }
        ASSERT_EQ(look->currentlyLookingAt.Get(), captive.GetComponent<OrsolinClone::Interactable>())
            << "looking at "
            << (look->currentlyLookingAt.Get() ? look->currentlyLookingAt.Get()->gameObject().name() : "nothing");
        EXPECT_EQ(look->interactionText(), "TALK") << "the prompt names what pressing does";
        Press("E");
        Play(0.1f);
        EXPECT_EQ(look->interactionText(), "") << "no prompt over the dialogue box";
    }
    // The key that opens a conversation also moves it on. The tests call this after ExpectLine, so
    // the press comes once the voice has ended and the text is whole.
    void Next() {
        Press("E");
        Play(0.1f);
    }

    // The line now up: announced under the captive's name, typed out whole, spoken in its own recording
    // heard to the end with the mouth moving.
    void ExpectLine(VictimBindData& captive, const std::string& clip, const std::string& name) {
        // Stops here when nothing was announced, since back() on an empty vector is undefined.
        ASSERT_FALSE(lines.empty());
        // The message carries a GUID and not the words, so the expected text is looked up in the
        // current language.
        const std::string text = LanguageController::GetStringForEntryByGUID(lines.back().second);
        ASSERT_FALSE(text.empty()) << lines.back().second;
        EXPECT_EQ(lines.back().first, captive.victimData.victimNameGUID);
        std::string error;
        // The clip is compared by pointer below, so the captive's source must hold the very object
        // the shared cache returns for this path.
        auto recording = ResourceCache<AudioClip>::Shared().TryGet("voice/en/Captives/" + clip, error);
        ASSERT_NE(recording, nullptr) << error;
        AudioSource* voice = Voice(captive);
        ASSERT_NE(voice, nullptr);
        EXPECT_TRUE(voice->isPlaying()) << clip;
        EXPECT_EQ(voice->clip, recording) << clip;
        EXPECT_GT(recording->length(), 0.5f) << clip;
        TalkingActor* mouth = captive.talkingActor.Get();
        ASSERT_NE(mouth, nullptr);
        bool mouthMoved = false;
        // The mouth opens and shuts while the voice plays, so it is sampled on each frame; a
        // single look could catch it shut. The cap of 400 frames ends the wait if the voice never
        // stops.
        for (int frame = 0; frame < 400 && voice->isPlaying(); ++frame) {
            PlayFrames(1);
            mouthMoved = mouthMoved || mouth->mouthOpen();
        }
        EXPECT_FALSE(voice->isPlaying()) << clip << " plays to its end";
        EXPECT_TRUE(mouthMoved) << clip;
        EXPECT_FALSE(mouth->mouthOpen()) << "the mouth shuts when the voice ends";
        EXPECT_TRUE(ui->dialogueCanvas.Get()->activeSelf());
        // Compared after the voice has ended, because the line is typed out bit by bit and would
        // be incomplete earlier.
        EXPECT_EQ(ui->dialogueUi.Get()->text, text) << clip;
        EXPECT_EQ(ui->characterNameUi.Get()->text, name);
    }

    // Picks up the cell key and opens the cell with it.
    void Free(const char* cellName, const Vector3& doorSide) {
        auto* key = GameObject::Find("CellKey")->GetComponent<OrsolinClone::ItemInteractable>();
        // With the key already in hand the pick-up is skipped and the player goes straight to the
        // door.
        if (key && inventory->EquippedItem.Get() != key) {
            StandFacing(*player, *body, key->transform().position(), {1.2f, 0, 12.5f});
            Press("E");
            ASSERT_EQ(inventory->EquippedItem.Get(), key) << "the key is in hand";
        }
        GameObject* cell = GameObject::Find(cellName);
        ASSERT_NE(cell, nullptr);
        GameObject* door = Child(cell, "CageDoor");
        StandFacing(*player, *body, door->transform().position(), doorSide, 1.2f);
        Press("E");
        Play(0.2f);
    }
    void EndConversation() {
        Next();
        Play(0.7f);
        EXPECT_FALSE(ui->dialogueCanvas.Get()->activeSelf()) << "the conversation is over";
        auto* look = player->GetComponent<OrsolinClone::InteractionSystem>();
        // A freed captive may have walked out of view by now; with nothing looked at there is no
        // prompt to expect.
        if (look->currentlyLookingAt) EXPECT_FALSE(look->interactionText().empty()) << "the prompt is back";
    }

    GameObject* player = nullptr;
    OrsolinClone::FirstPersonController* body = nullptr;
    OrsolinClone::Inventory* inventory = nullptr;
    DialogueSystemUi* ui = nullptr;
    // Speaker name GUID and text GUID of each announced line, oldest first. Tests clear it between
    // conversations so that the counts start again.
    std::vector<std::pair<std::string, std::string>> lines;
    std::vector<VictimBindData*> givers;

private:
    // Members are destroyed in reverse order, so both subscriptions go before the vectors their
    // handlers write to.
    Subscription said_, given_;
};

TEST_F(TalkingCaptivesInHouseTest, AdaPleadsInHerCellAndTalksOfTheWayOutOnceFreed) {
    VictimBindData* ada = Captive("Victim_Ada");
    ASSERT_NE(ada, nullptr);
    EXPECT_EQ(ada->DialogueState, VictimDialogueStates::InCage);
    Talk(*ada, {1, 0, 0});
    ASSERT_EQ(lines.size(), 1u);
    ExpectLine(*ada, "Ada/Caged1", "Ada");
    Next();
    // The second caged line has been appended by now, and ExpectLine reads the last entry.
    ExpectLine(*ada, "Ada/Caged2", "Ada");
    EndConversation();
    EXPECT_EQ(ada->DialogueState, VictimDialogueStates::InCage) << "the caged pool keeps the state";

    Free("CellA", {-1.6f, 0, 17.5f});
    // The freed line depends on this state, so the test stops if the door did not free her.
    ASSERT_EQ(ada->DialogueState, VictimDialogueStates::JustFreed);
    lines.clear();
    Talk(*ada, {0, 0, -1}); // through the open door
    ASSERT_EQ(lines.size(), 1u);
    ExpectLine(*ada, "Ada/Freed", "Ada");
    EndConversation();
    EXPECT_EQ(ada->DialogueState, VictimDialogueStates::Sneaking);
    EXPECT_TRUE(givers.empty()) << "Ada has nothing to give";
}

TEST_F(TalkingCaptivesInHouseTest, BramHandsOverHisHairpinWhenFreedAndOnlyOnce) {
    VictimBindData* bram = Captive("Victim_Bram");
    ASSERT_NE(bram, nullptr);
    ASSERT_NE(bram->itemToGive.Get(), nullptr);
    EXPECT_FALSE(bram->itemToGive->gameObject().activeSelf()) << "hidden in his hand until given";

    Free("CellB", {1.6f, 0, 17.5f});
    ASSERT_EQ(bram->DialogueState, VictimDialogueStates::JustFreed);
    Talk(*bram, {0, 0, -1});
    ExpectLine(*bram, "Bram/Freed", "Bram");
    Next(); // the hand-over line: the pin goes to the player and the box closes
    Play(0.7f);
    // Guards the access to givers[0] on the next line.
    ASSERT_EQ(givers.size(), 1u);
    EXPECT_EQ(givers[0], bram);
    EXPECT_FALSE(ui->dialogueCanvas.Get()->activeSelf());
    // The whole inventory is searched by name, passing over empty slots, as the pin need not be
    // the equipped item.
    bool carried = false;
    for (auto& item : inventory->items)
        carried = carried || (item.Get() && item.Get()->gameObject().name() == "Hairpin");
    EXPECT_TRUE(carried) << "the player keeps the hairpin";
    EXPECT_EQ(bram->DialogueState, VictimDialogueStates::Sneaking);

    // The talk after the hand-over has to use the sneaking line, and the count of givers must stay
    // at one.
    lines.clear();
    Talk(*bram, {0, 0, -1});
    ExpectLine(*bram, "Bram/Sneaking", "Bram");
    EndConversation();
    EXPECT_EQ(givers.size(), 1u) << "a second talk gives nothing";
}

} // namespace
} // namespace nh::test
