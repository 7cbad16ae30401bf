/*
 * Holds conversations with the caged prisoner in the loaded house and checks text, voice, mouth
 * and stored state together. SetUp finds the objects and subscribes to two dialogue events, whose
 * handlers append each announced text id to one shared list. Talk and Next press the interact key,
 * and ExpectLine then checks the newest id in that list, so it has to run after the press that
 * brings its line and before the next one. The last test holds no conversation: it walks the
 * dialogue pools on disk and checks that their lines have recordings in two languages.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "characters/talking/TalkingActor.h"
#include "characters/victims/VictimStates.h"
#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/data/ResourceCache.h"
#include "engine/data/Resources.h"
#include "engine/graph/Blackboard.h"
#include "engine/graph/GraphOwner.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "flow/dialogue/DialogueData.h"
#include "flow/dialogue/DialogueSystemUi.h"
#include "player/FirstPersonController.h"
#include "player/InteractionSystem.h"
#include "player/Inventory.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

using Tessoral::Tools::Language::LanguageController;

// The prisoner behind bars in the hall: the player walks up, talks, picks an answer, and every line is
// typed into the dialogue box while its voice plays and the prisoner's mouth moves.
class TalkingPrisonerInHouseTest : public HouseScenario {
protected:
    void SetUp() override {
        LoadHouseInEnglish();
        Play(0.5f);
        player = GameObject::Find("Player");
        prisoner = GameObject::Find("Prisoner");
        ASSERT_TRUE(player && prisoner);
        ui = GameObject::Find("DialogueBox")->GetComponent<DialogueSystemUi>();
        voice = Child(prisoner, "PrisonerVoice")->GetComponent<AudioSource>();
        mouth = Child(Child(prisoner, "PrisonerRig"), "PrisonerHead")->GetComponent<TalkingActor>();
        // A fatal failure in SetUp makes GoogleTest skip the test body, which is why the tests use
        // these pointers without checking them again.
        ASSERT_TRUE(ui && voice && mouth);
        // Subscribed after the half second of play above, so nothing announced while the house
        // starts gets into lines.
        said_ = Message::FpsDialogue::SayDialogueEvent.Subscribe(this, &TalkingPrisonerInHouseTest::OnSay);
        choice_ = Message::FpsDialogue::ChoiceDialogueEvent.Subscribe(this, &TalkingPrisonerInHouseTest::OnChoice);
        auto* body = player->GetComponent<OrsolinClone::FirstPersonController>();
        // The look target is raised 1.3 above the prisoner's origin. Talk relies on this
        // placement: it asserts that the prisoner is what the player looks at, so an offset that
        // no longer fits fails there.
        StandFacing(*player, *body, prisoner->transform().position() + Vector3{0.1f, 1.3f, 0.1f},
                    prisoner->transform().position() + Vector3{-3, 0, -3}, 1.9f);
    }

    // Only the text id is kept. Both handlers append to the same list, so a question with answers
    // counts as a line just like a spoken one.
    void OnSay(std::string, std::string textGuid) { lines.push_back(std::move(textGuid)); }
    void OnChoice(std::string, std::string textGuid, std::vector<std::string>) { lines.push_back(std::move(textGuid)); }

    std::string Shown() const { return ui->dialogueUi.Get()->text; }
    std::string Name() const { return ui->characterNameUi.Get()->text; }
    VictimDialogueStates State() const {
        return prisoner->GetComponent<GraphOwner>()->activeBlackboard()->Get<VictimDialogueStates>("DialogueState");
    }

    // The line now announced: its whole text typed out, its voice the recording of that line in
    // English, heard to its end, with the mouth moving while the prisoner speaks.
    void ExpectLine(const std::string& clip, bool prisonerSpeaks) {
        // Calling back() on an empty vector is undefined, hence the check first. A failed ASSERT
        // leaves only this helper; the calling test goes on with its next step.
        ASSERT_FALSE(lines.empty());
        const std::string text = LanguageController::GetStringForEntryByGUID(lines.back());
        ASSERT_FALSE(text.empty()) << lines.back();
        std::string error;
        auto recording = ResourceCache<AudioClip>::Shared().TryGet("voice/en/Prisoner/" + clip, error);
        ASSERT_NE(recording, nullptr) << error;
        // The voice must already be playing on entry; the 0.1 seconds played by Talk and Next give
        // it time to start.
        EXPECT_TRUE(voice->isPlaying()) << clip;
        EXPECT_EQ(voice->clip, recording) << clip;
        EXPECT_GT(recording->length(), 0.5f) << clip;
        bool mouthMoved = false;
        // Goes frame by frame because the mouth opens and shuts while the voice runs, and one open
        // frame is enough. The cap of 300 frames turns a voice that never stops into a failed
        // check below instead of an endless loop.
        for (int frame = 0; frame < 300 && voice->isPlaying(); ++frame) {
            PlayFrames(1);
            mouthMoved = mouthMoved || mouth->mouthOpen();
        }
        EXPECT_FALSE(voice->isPlaying()) << clip << " plays to its end";
        // Works both ways: for one of the player's own lines the prisoner's mouth must have stayed
        // shut in every sampled frame.
        EXPECT_EQ(mouthMoved, prisonerSpeaks) << clip;
        EXPECT_FALSE(mouth->mouthOpen()) << "the mouth shuts when the voice ends";
        // Compared only once the voice has ended, since earlier the box may hold just the part
        // typed so far.
        EXPECT_EQ(Shown(), text) << clip;
        EXPECT_EQ(Name(), prisonerSpeaks ? "Tobias" : "You");
    }
    // Opens a conversation. The look target is checked before the key press, so a badly placed
    // player is reported as such and not as a missing line.
    void Talk() {
        auto* look = player->GetComponent<OrsolinClone::InteractionSystem>();
        ASSERT_EQ(look->currentlyLookingAt.Get(), prisoner->GetComponent<OrsolinClone::Interactable>())
            << "looking at "
            << (look->currentlyLookingAt.Get() ? look->currentlyLookingAt.Get()->gameObject().name() : "nothing");
        Press("E");
        Play(0.1f);
    }
    void Next() {
        Press("E");
        Play(0.1f);
    }

    GameObject* player = nullptr;
    GameObject* prisoner = nullptr;
    DialogueSystemUi* ui = nullptr;
    AudioSource* voice = nullptr;
    TalkingActor* mouth = nullptr;
    std::vector<std::string> lines;

private:
    // Kept as members so that both last beyond SetUp. Being declared after lines, they are
    // destroyed before the list their handlers write to.
    Subscription said_, choice_;
};

TEST_F(TalkingPrisonerInHouseTest, AGreetingAChoiceAndTheMatchesHandedOverThenThanksNextTime) {
    EXPECT_EQ(State(), VictimDialogueStates::InCage);
    Talk();
    ASSERT_TRUE(ui->dialogueCanvas.Get()->activeSelf());
    ASSERT_EQ(lines.size(), 1u);
    // Two openings are accepted. Searching with rfind from position 0 can match only at the very
    // start, so a text that begins with "Hey" calls for the recording Greeting1.
    const bool loud = Shown().empty() || LanguageController::GetStringForEntryByGUID(lines[0]).rfind("Hey", 0) == 0;
    ExpectLine(loud ? "Greeting1" : "Greeting3", true);
    Next();
    ExpectLine("Greeting2", true);
    Next();

    ExpectLine("Question", true);
    int shown = 0;
    std::vector<std::string> answers;
    // The list may also hold buttons that are not in use; only active ones count as offered
    // answers.
    for (auto& [button, label] : ui->choiceButtons)
        if (button.Get()->gameObject().activeSelf()) {
            ++shown;
            answers.push_back(label.Get()->text);
        }
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(answers, (std::vector<std::string>{"I will find a way to get you out.",
                                                 "Do you have anything that could help me?", "I have to go."}));
    // The index counts all buttons, hidden ones too. That Trade1 comes next shows the request for
    // help was the one pressed.
    ui->choiceButtons[1].first.Get()->Press();
    Play(0.1f);

    ExpectLine("Trade1", false);
    Next();
    ExpectLine("Trade2", true);
    Next();
    ExpectLine("HandOver", true); // ends with its voice, without a press
    Play(0.7f);
    EXPECT_FALSE(ui->dialogueCanvas.Get()->activeSelf()) << "the conversation is over";
    EXPECT_EQ(State(), VictimDialogueStates::TradeSuccess);
    auto* inventory = player->GetComponent<OrsolinClone::Inventory>();
    bool carried = false;
    // An entry of the inventory can be empty, so it is tested before its object's name is read.
    for (auto& item : inventory->items)
        carried = carried || (item.Get() && item.Get()->gameObject().name() == "PrisonerMatches");
    EXPECT_TRUE(carried) << "the player keeps the matches";
    // The greeting, Greeting2, Question, Trade1, Trade2 and HandOver make six.
    EXPECT_EQ(lines.size(), 6u);

    Talk(); // again: the state chooses the thanks
    ExpectLine("Thanks", true);
}

TEST_F(TalkingPrisonerInHouseTest, APromiseChangesThePrisonersStateAndWhatHeSaysNext) {
    Talk();
    // Gets past the two greetings unchecked, giving each four seconds before the key press; the
    // extra wait after the loop is for the question, whose answers must be up before one is
    // pressed.
    for (int line = 0; line < 2; ++line) {
        Play(4.0f);
        Next();
    }
    Play(1.5f);
    ui->choiceButtons[0].first.Get()->Press();
    Play(0.1f);
    ExpectLine("Promise1", false);
    Next();
    ExpectLine("Promise2", true);
    Next();
    Play(0.6f);
    EXPECT_EQ(State(), VictimDialogueStates::MainSafe);

    // This second talk depends on the MainSafe state left by the first; from InCage the prisoner
    // would open with a greeting.
    Talk();
    ExpectLine("Reassured", true);
}

// Every line the prisoner's pools and graph speak names a recording, made for both shipped languages.
class TalkingPrisonerVoices : public HouseScenario {};

TEST_F(TalkingPrisonerVoices, EveryLineHasARecordingInEnglishAndInSpanish) {
    Connect();
    std::string error;
    std::vector<std::string> voices;
    for (const auto& entry : std::filesystem::directory_iterator(GameData::AssetsRoot() / "dialogue"))
        if (entry.path().string().ends_with(".pool.json")) {
            std::string name = entry.path().filename().string();
            // Cuts the ten characters of the suffix, so "A.pool.json" becomes "A", the name the
            // cache is asked for. The ends_with test above guarantees that the name is long
            // enough.
            name.resize(name.size() - std::string(".pool.json").size());
            auto pool = ResourceCache<DialoguePool>::Shared().Get(name, &error);
            ASSERT_NE(pool, nullptr) << error;
            // Entries that hand over an item are passed over, so their voice clips are not checked
            // here.
            for (const DialogueContainer& line : pool->Sequence)
                if (!line.GiveItem) voices.push_back(line.statement.voiceClip);
        }
    // Without a minimum the loop below would pass on an empty list, for instance when no pool was
    // found.
    ASSERT_GE(voices.size(), 10u);
    for (const std::string& voice : voices)
        for (int language : {0, 1}) {
            ASSERT_FALSE(voice.empty());
            auto clip =
                ResourceCache<AudioClip>::Shared().TryGet(VoiceClipName(Statement{"", "", voice, ""}, language), error);
            ASSERT_NE(clip, nullptr) << error;
            EXPECT_GT(clip->length(), 0.5f) << voice << " in language " << language;
        }
}

} // namespace
} // namespace nh::test
