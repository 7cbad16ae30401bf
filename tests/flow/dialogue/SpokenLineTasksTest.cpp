/*
 * Runs the spoken line tasks frame by frame and checks how a line starts, what ends it and what it
 * leaves behind in the voice, the mouth and the dialogue box. A test prepares a task, calls Tick
 * once to start it and then advances it with Frames or Press. Interrupt stands for the graph
 * leaving the line early, and several tests tick the same task again afterwards to show that
 * nothing from the earlier run reaches the new one. Frames are a thirtieth of a second, so 9 of
 * them make 0.3 s.
 */
#include <gtest/gtest.h>

#include "core/input/ControllerState.h"
#include "flow/dialogue/DialogueData.h"
#include "flow/dialogue/SayWaitInputBase.h"
#include "tests/flow/dialogue/DialogueFixture.h"

namespace nh::test {
namespace {

using namespace GraphTasks;

class SpokenLineTasksTest : public DialogueFixture {
protected:
    // Returns a line that is set up but not started, so a test can still change its settings
    // before the first Tick. An empty voice name gives a line without a voice.
    std::unique_ptr<SayWaitInput> InputLine(std::string voiceName = {}, bool byAudio = false) {
        auto line = Task<SayWaitInput>();
        line->CharacterNameGUID.SetLiteral("c41fbc40-3a26-565c-9d43-13ec3f7d44e8");
        line->statement.SetLiteral(Line("line-guid", std::move(voiceName)));
        line->AudioSource.SetLiteral(voice);
        line->TalkingActor.SetLiteral(&speaker->transform());
        line->AutoStepByAudio.SetLiteral(byAudio);
        return line;
    }
};

TEST_F(SpokenLineTasksTest, ALineIsAnnouncedVoicedAndMouthedAndEndsOnAConfirmPressFromTheNextFrameOn) {
    auto line = InputLine("Test/Line");
    keys().KeyDown("E"); // the press that ended the line before comes in the frame this one starts
    Step(Frame);
    line->Tick();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].first, "c41fbc40-3a26-565c-9d43-13ec3f7d44e8");
    EXPECT_EQ(said[0].second, "line-guid");
    EXPECT_TRUE(voice->isPlaying());
    EXPECT_EQ(voice->clip->name(), "TestLine");
    EXPECT_TRUE(actor->isTalking());
    // The voice source is moved to two units above the speaker, so the sound comes from there and
    // not from where the source stood before.
    EXPECT_EQ(voice->transform().position(), (speaker->transform().position() + Vector3{0, 2, 0}));
    Frames(*line, 1);
    EXPECT_TRUE(line->isRunning()) << "the press seen in the line's first frame does not end it";
    // The key is let go and two frames pass, so the Enter press that follows is a new press at a
    // time when the line can be ended.
    keys().KeyUp("E");
    Frames(*line, 2);
    EXPECT_TRUE(line->canEnd);
    Press(*line, "Enter");
    EXPECT_EQ(line->status(), Status::Success);
    EXPECT_FALSE(voice->isPlaying()) << "ending the line stops its voice";
    EXPECT_FALSE(actor->isTalking());
}

TEST_F(SpokenLineTasksTest, WithAGamepadAPressDuringTheLockOutShutsTheMouthButTheLineGoesOn) {
    OrsolinClone::ControllerState::Controller = ControllerType::Joystick;
    auto line = InputLine();
    line->Tick();
    // Three frames are 0.1 s, well inside the lock-out, so the press below can shut the mouth but
    // cannot end the line.
    Frames(*line, 3);
    EXPECT_TRUE(actor->isTalking());
    Press(*line, "E");
    EXPECT_TRUE(line->isRunning());
    EXPECT_FALSE(actor->isTalking());
    Frames(*line, 15); // past the 0.5 s lock-out
    Press(*line, "E");
    EXPECT_EQ(line->status(), Status::Success);
}

// How each line ends: {task, steps by audio, voice, frames after which it has ended or not}.
struct EndCase {
    const char* name;
    bool timer;
    bool byAudio;
    const char* voice;
    float waitTimer;
    int framesStillRunning; // -1: never ends by itself within the test
    int framesEnded;
};

class LineEndTable : public SpokenLineTasksTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(LineEndTable, EndsByTimerOrVoiceAsItsSettingsSay) {
    const EndCase c = GetParam();
    // The base type lets timer lines and input lines go through the same checks below.
    std::unique_ptr<SayWaitInputBase> task;
    if (c.timer) {
        auto line = Task<SayWaitTimer>();
        line->statement.SetLiteral(Line("line-guid", c.voice));
        line->AudioSource.SetLiteral(voice);
        line->AutoStepByAudio.SetLiteral(c.byAudio);
        line->WaitTimer.SetLiteral(c.waitTimer);
        task = std::move(line);
    } else {
        task = InputLine(c.voice, c.byAudio);
    }
    task->Tick();
    if (c.framesStillRunning > 0) {
        Frames(*task, c.framesStillRunning);
        EXPECT_TRUE(task->isRunning()) << c.name;
    }
    if (c.framesEnded < 0) {
        // 60 frames are two seconds, far longer than the 0.3 s voice of this case, so the end of
        // the voice is shown not to end the line.
        Frames(*task, 60);
        EXPECT_TRUE(task->isRunning()) << c.name << ": only input or the graph ends it";
    } else {
        // Only the frames not yet stepped are added: for 6 and 12 that is 6 more. With
        // framesStillRunning at 0 the block above was skipped and the full count is stepped here.
        Frames(*task, c.framesEnded - std::max(c.framesStillRunning, 0));
        EXPECT_EQ(task->status(), Status::Success) << c.name;
    }
}

// The pairs bracket the expected end: a 0.3 s voice lasts 9 frames, between 6 and 12, and a 0.5 s
// timer lasts 15, between 13 and 17. In the row with the 0.2 s timer, the timer is up after 6
// frames, yet the line must still run at 20 because its voice is playing.
INSTANTIATE_TEST_SUITE_P(
    SpokenLines, LineEndTable,
    ::testing::Values(
        EndCase{"input line waits for a press", false, false, "Test/Short", 0, -1, -1},
        EndCase{"input line stepping by audio ends with its 0.3 s voice", false, true, "Test/Short", 0, 6, 12},
        EndCase{"timer 0 ends on the next frame", true, false, "", 0, 0, 1},
        EndCase{"timer ends after its seconds", true, false, "Test/Line", 0.5f, 13, 17},
        EndCase{"timer stepping by audio ends with the voice before the timer", true, true, "Test/Short", 2, 6, 12},
        EndCase{"timer stepping by audio outlasts a short timer while the voice plays", true, true, "Test/Line", 0.2f,
                20, 33},
        EndCase{"timer stepping by audio without a voice ends on its timer", true, true, "", 0.5f, 13, 17}),
    [](const auto& param) { return "Case" + std::to_string(param.index); });

TEST_F(SpokenLineTasksTest, ALineSteppingByAudioWithoutAVoiceWaitsForAPressInsteadOfHanging) {
    // Stepping by audio is on but there is no voice whose end could step the line, so after a full
    // second only the press ends it.
    auto line = InputLine({}, true);
    line->Tick();
    Frames(*line, 30);
    EXPECT_TRUE(line->isRunning());
    Press(*line, "E");
    EXPECT_EQ(line->status(), Status::Success);
}

TEST_F(SpokenLineTasksTest, ALineSpokenByThePlayerStopsAMouthStillMovingFromTheLineBefore) {
    auto first = InputLine();
    first->Tick();
    EXPECT_TRUE(actor->isTalking());
    first->Interrupt();
    EXPECT_TRUE(actor->isTalking()) << "an interrupted line leaves the mouth to the next";
    auto player = InputLine();
    // The player's line keeps the same talking actor as the line before; only the speaker's id
    // differs, so it is the id that makes the line shut the mouth.
    player->CharacterNameGUID.SetLiteral(std::string(PlayerSpeakerGuid));
    player->Tick();
    EXPECT_FALSE(actor->isTalking());
    EXPECT_FALSE(actor->mouthOpen());
}

TEST_F(SpokenLineTasksTest, ClearHidesTheBoxWhenTheLineStopsAndWithoutItTheBoxStays) {
    auto kept = InputLine();
    kept->Tick();
    kept->Interrupt();
    EXPECT_TRUE(toggles.empty());
    auto cleared = InputLine();
    cleared->Clear.SetLiteral(true);
    cleared->Tick();
    cleared->Interrupt();
    // Exactly one toggle is expected over both lines, and it comes from the one with Clear set.
    EXPECT_EQ(toggles, std::vector<bool>{false});
}

TEST_F(SpokenLineTasksTest, AStoppedAndRestartedTimerLineIsNotEndedByTheEarlierRunsTimer) {
    auto line = Task<SayWaitTimer>();
    line->statement.SetLiteral(Line("line-guid"));
    line->WaitTimer.SetLiteral(0.5f);
    line->Tick();
    Frames(*line, 9); // 0.3 s
    line->Interrupt();
    line->Tick();     // the graph comes back to the line
    // 18 frames, or 0.6 s, have now passed since the first Tick, beyond the 0.5 s timer, but only
    // 0.3 s since the restart.
    Frames(*line, 9); // the first run's timer would have fired here
    EXPECT_TRUE(line->isRunning());
    // Brings the second run to 16 frames, about 0.53 s, so its own timer has fired.
    Frames(*line, 7);
    EXPECT_EQ(line->status(), Status::Success);
}

TEST_F(SpokenLineTasksTest, TheVoiceWatchOfAnInterruptedLineNeverEndsTheNextRun) {
    auto line = InputLine("Test/Short", true);
    line->Tick();
    Frames(*line, 3);
    line->Interrupt();
    EXPECT_TRUE(voice->isPlaying()) << "the voice plays on";
    // The second run has no voice and does not step by audio, so without a press nothing of its
    // own can end it. If it ended during the 20 frames below, the watch from the first run would
    // be the cause.
    line->statement.SetLiteral(Line("second-guid"));
    line->AutoStepByAudio.SetLiteral(false);
    line->Tick();
    Frames(*line, 20); // the first voice ends in here
    EXPECT_TRUE(line->isRunning());
    EXPECT_FALSE(actor->isTalking()) << "the watch still shuts the mouth when its voice ends";
}

TEST_F(SpokenLineTasksTest, SummariesCutTheTextAfterThirtyCharacters) {
    auto line = Task<SayWaitInput>();
    line->CharacterName.SetLiteral("Dana");
    line->statement.SetLiteral(Statement{"Please, get me out of this cage before he comes", {}, {}, {}});
    // The first thirty characters end inside the word "cage", so the cut goes by count and not by
    // word.
    EXPECT_EQ(line->Summary(), "<b>Dana</b>: <i>' Please, get me out of this cag... '</i> <b>Wait Input</b>");
    auto timer = Task<SayWaitTimer>();
    // Without a character name the summary leaves out the bold name and its colon, and an unset
    // statement shows its default text.
    EXPECT_EQ(timer->Summary(), "<i>' This is a dialogue text... '</i> <b>Wait Timer</b>");
}

} // namespace
} // namespace nh::test
