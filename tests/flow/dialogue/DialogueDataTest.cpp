/*
 * Checks how dialogue pools are read from JSON text and how a line's speaker and voice are worked
 * out. Parse fills a pool that the caller passes in and reports success, putting any failure into
 * an error string. The tests feed it one full pool and a table of damaged ones. The remaining
 * checks call the small helper functions directly, with no world or fixture.
 */
#include <gtest/gtest.h>

#include "flow/dialogue/DialogueData.h"

namespace nh::test {
namespace {

TEST(DialogueDataTest, APoolFileReadsItsStatesChangeAndLines) {
    DialoguePool pool;
    std::string error;
    ASSERT_TRUE(DialoguePool::Parse(R"({"version": 1, "RequiredStates": ["InCage", 3],
        "ChangeDialogueStateAtEnd": true, "ChangeDialogueState": "TradeSuccess",
        "Sequence": [{"speaker": "Custom", "CustomName": "Guard", "CustomNameGUID": "guard-guid",
                      "statement": {"text": "Halt", "textGuid": "halt-guid", "voiceClip": "Guard/Halt"}},
                     {"GiveItem": true}]})",
                                    "Guard.pool.json", pool, error))
        << error;
    // A required state may be given by name or by number, and both can be mixed in one list: here
    // 3 is read as MainSafe.
    EXPECT_EQ(pool.RequiredStates,
              (std::vector<VictimDialogueStates>{VictimDialogueStates::InCage, VictimDialogueStates::MainSafe}));
    EXPECT_TRUE(pool.ChangeDialogueStateAtEnd);
    EXPECT_EQ(pool.ChangeDialogueState, VictimDialogueStates::TradeSuccess);
    ASSERT_EQ(pool.Sequence.size(), 2u);
    EXPECT_EQ(pool.Sequence[0].speaker, DialogueSpeaker::Custom);
    EXPECT_EQ(pool.Sequence[0].statement.textGuid, "halt-guid");
    // A line that gives an item needs no statement, whereas the damaged cases below show that a
    // spoken line without one is refused.
    EXPECT_TRUE(pool.Sequence[1].GiveItem);
}

// A damaged pool is refused with the file and the key, and the pool it was read into is left alone.
TEST(DialogueDataTest, ADamagedPoolNamesTheFileAndTheKey) {
    // `key` is the path that the error must contain, with list positions counted from 0, so the
    // first line's speaker is "Sequence[0].speaker".
    struct Case {
        const char* text;
        const char* key;
    };
    const Case cases[] = {
        {R"({"version": 1, "Sequence": []})", "Sequence"},
        {R"({"version": 1, "RequiredStates": ["Asleep"], "Sequence": [{"GiveItem": true}]})", "RequiredStates[0]"},
        {R"({"version": 1, "Sequence": [{"speaker": "Dog", "statement": {}}]})", "Sequence[0].speaker"},
        {R"({"version": 1, "Sequence": [{"speaker": "Victim"}]})", "Sequence[0].statement"},
        {R"({"version": 1, "Sequence": [{"statement": {"voiceClip": "../../etc/passwd"}}]})",
         "Sequence[0].statement.voiceClip"},
        {R"({"version": 1, "Sequence": [{"statement": {"textGuid": 7}}]})", "Sequence[0].statement.textGuid"},
        {R"({"version": 1, "Sequence": [{"statement": {}, "Volume": 2}]})", "Sequence[0].Volume"},
        {R"({"version": 1, "Sequence": [{"statement": {}}])", ""},
        {R"({"Sequence": [{"statement": {}}]})", "version"},
    };
    for (const Case& c : cases) {
        DialoguePool pool;
        // The three blank lines are a marker: the size must still be 3 after the failed Parse,
        // even where the damage comes late in the text.
        pool.Sequence.resize(3);
        std::string error;
        EXPECT_FALSE(DialoguePool::Parse(c.text, "Broken.pool.json", pool, error)) << c.text;
        EXPECT_NE(error.find("Broken.pool.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.key), std::string::npos) << error;
        EXPECT_EQ(pool.Sequence.size(), 3u);
    }
}

TEST(DialogueDataTest, EligibilityAndSpeakerNamesFollowTheLineAndThePool) {
    DialoguePool every, several;
    several.RequiredStates = {VictimDialogueStates::MainSafe, VictimDialogueStates::IdleSafe};
    // Goes through the state numbers 0 to 9: a pool with no required states is eligible in each of
    // them.
    for (int state = 0; state < 10; ++state) EXPECT_TRUE(every.EligibleIn(VictimDialogueStates(state)));
    EXPECT_TRUE(several.EligibleIn(VictimDialogueStates::MainSafe));
    EXPECT_TRUE(several.EligibleIn(VictimDialogueStates::IdleSafe));
    EXPECT_FALSE(several.EligibleIn(VictimDialogueStates::InCage));

    DialogueContainer line;
    line.CustomName = "Guard";
    line.CustomNameGUID = "guard-guid";
    // The speaker is still the default here, and the victim's GUID comes back although both custom
    // fields are filled. They count only once the speaker is Custom.
    EXPECT_EQ(SpeakerGuidOf(line, "victim-guid"), "victim-guid");
    line.speaker = DialogueSpeaker::Player;
    EXPECT_EQ(SpeakerGuidOf(line, "victim-guid"), PlayerSpeakerGuid);
    line.speaker = DialogueSpeaker::Custom;
    EXPECT_EQ(SpeakerGuidOf(line, "victim-guid"), "guard-guid");

    // The player and the unanimated speaker are the exceptions, and a victim's GUID moves the
    // mouth.
    EXPECT_FALSE(SpeakerMovesMouth(PlayerSpeakerGuid));
    EXPECT_FALSE(SpeakerMovesMouth(UnanimatedSpeakerGuid));
    EXPECT_TRUE(SpeakerMovesMouth("victim-guid"));
    EXPECT_TRUE(SpeakerMovesMouth(""));

    Statement voiced{"", "", "Prisoner/Greeting", ""};
    // The second argument picks the language folder, 0 for "en" and 1 for "es", and the
    // statement's clip name is added after it unchanged.
    EXPECT_EQ(VoiceClipName(voiced, 0), "voice/en/Prisoner/Greeting");
    EXPECT_EQ(VoiceClipName(voiced, 1), "voice/es/Prisoner/Greeting");
    EXPECT_EQ(VoiceClipName(Statement{}, 1), "");
}

} // namespace
} // namespace nh::test
