/*
 * Runs the countdown, struggle, crank and slider-tween graph tasks frame by frame and checks what
 * they do to blackboard variables, scene objects, messages, sounds and the log. A typical test
 * builds a task with Task, fills in its fields, starts it with Started and then advances it with
 * RunFrame, or with Press when a key is needed. The effects come back through the fixture, which
 * records graph events with a frame number and copies the slider and prompt messages into fields.
 * The starting tick does not count as a frame, so frame 1 is a task's first update.
 */
#include "world/qte/QuickTimeEventTasks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/haptics/VibrationManager.h"
#include "core/hub/Message.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/graph/Blackboard.h"
#include "engine/graph/Graph.h"
#include "engine/graph/GraphLoader.h"
#include "engine/graph/GraphOwner.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

using GraphTasks::CountdownTimerEnding;
using GraphTasks::QuickTimeEventCrank;
using GraphTasks::QuickTimeEventInput;
using GraphTasks::SliderTween;

// Many expected numbers below follow from this length: a drain of 0.3 a second takes 0.01 a frame,
// and ten seconds take 300 frames.
constexpr float Frame = 1.0f / 30.0f;

// Press drives the tasks through the key E, so the element bound here has to match the one it
// injects. The category is enabled at the start, so no test has to switch it on.
const char* Input = R"({"actions": [{"name": "Action"}],
  "categories": [{"name": "Default", "enabledAtStart": true}],
  "maps": [{"category": "Default", "controller": "Keyboard", "bindings": [{"element": "E", "action": "Action"}]}]})";

// A second of silence.
std::shared_ptr<AudioClip> Clip(const char* name) { return AudioClip::Create(name, 1, 8000, std::vector<float>(8000)); }

// The pointer to const void still shares ownership with the clip, so the value keeps the clip
// alive for as long as it holds the resource.
Value ClipValue(const std::shared_ptr<AudioClip>& clip) {
    return Value(ResourceValue{"clip", clip->name(), std::shared_ptr<const void>(clip)});
}

// A director with a graph owner and blackboard; the tasks run in its context and are ticked once a
// frame by hand, after the frame's step, at the game's 30 fps. Graph events sent to the owner are
// recorded with the frame they came in.
class QuickTimeEventTasksTest : public WorldFixture, public GraphEventListener {
protected:
    QuickTimeEventTasksTest() {
        GameObject& director = Make("Director");
        board = &director.AddComponent<Blackboard>();
        graph = &director.AddComponent<GraphOwner>();
        // Turned off before there is a graph, so that the owner starts at the StartGraph call
        // below.
        graph->startOnEnable = false;
        // An idle graph, so that the owner takes the events the tasks send.
        graph->SetGraph(
            LoadGraphText(R"({"version": 1, "type": "StateMachine", "states": [{"name": "Idle"}]})", "idle.json")
                .graph);
        graph->StartGraph();
        graph->AddListener(this);
        // Task gives every task the address of this one context, so a test that needs another
        // agent, as the crank tests do, changes it here and not on the task.
        context.owner = graph;
        context.agent = &director;
        context.blackboard = board;
        InputConfig config;
        std::string error;
        EXPECT_TRUE(InputConfig::Parse(Input, "test.input.json", config, error)) << error;
        InputSystem::Of(world()).SetConfig(std::move(config));
        Step(nh::test::Frame); // the clocks run from here
        Message::SliderUiSetEvent.Add(this, &QuickTimeEventTasksTest::OnSlider);
        Message::SliderUiToggleEvent.Add(this, &QuickTimeEventTasksTest::OnSliderShown);
        Message::InteractionTextUiSetEvent.Add(this, &QuickTimeEventTasksTest::OnPrompt);
    }
    // The listener and the three handlers were registered with this, so each is taken off again;
    // otherwise a later event or message would call into a destroyed fixture.
    ~QuickTimeEventTasksTest() override {
        graph->RemoveListener(this);
        Message::SliderUiSetEvent.Remove(this, &QuickTimeEventTasksTest::OnSlider);
        Message::SliderUiToggleEvent.Remove(this, &QuickTimeEventTasksTest::OnSliderShown);
        Message::InteractionTextUiSetEvent.Remove(this, &QuickTimeEventTasksTest::OnPrompt);
    }
    // RunFrame raises the frame number before it ticks the task, so an event sent by the first
    // update is recorded as frame 1, and events from two updates in a row differ by exactly 1.
    bool OnGraphEvent(const GraphEvent& event) override {
        events.push_back({event.name, frame});
        return true;
    }
    void OnSlider(float value) { slider = value; }
    void OnSliderShown(bool shown) { sliderShown = shown; }
    void OnPrompt(std::string guid) { prompt = std::move(guid); }

    // Makes a task without loading it from a graph, so the context is set by hand and each
    // parameter in the registered list is attached to the blackboard before a test binds it by
    // name. T has to be a registered task type, because the lookup result is dereferenced
    // directly.
    template <class T>
    std::unique_ptr<T> Task() {
        auto task = std::make_unique<T>();
        task->SetContext(&context);
        for (const TaskParamInfo& param : TaskRegistry::FindByType(typeid(T))->params) param.get(*task).Attach(board);
        return task;
    }
    // The graph starts the task (its execute step) in the frame before its first update.
    template <class T>
    T& Started(std::unique_ptr<T>& task) {
        EXPECT_EQ(task->Tick(), Status::Running);
        return *task;
    }
    // One frame: the world steps, then the task runs its update.
    Status RunFrame(ActionTask& task, float delta = nh::test::Frame) {
        Step(delta);
        ++frame;
        return task.Tick();
    }
    // The "Action" key is down for one frame and up for the next; what the first frame gave.
    Status Press(ActionTask& task) {
        InputSystem::Of(world()).injected()->KeyDown("E");
        const Status status = RunFrame(task);
        InputSystem::Of(world()).injected()->KeyUp("E");
        // A task that ended on the press is not ticked again, because ticking a stopped task can
        // start it anew, as the second-try test relies on. The world and the frame count still
        // move on, so a press takes two frames either way. The status of the key-up frame is not
        // returned.
        if (status == Status::Running) {
            RunFrame(task);
        } else {
            Step(nh::test::Frame);
            ++frame;
        }
        return status;
    }

    // A matching line adds 1 however often the text occurs in it, so a result of 1 means the
    // message was logged once and not repeated frame after frame.
    int Logged(std::string_view text) const {
        int count = 0;
        for (const LogLine& line : log.lines()) count += line.text.find(text) != std::string::npos;
        return count;
    }

    struct Sent {
        std::string name;
        int frame;
    };
    Blackboard* board;
    GraphOwner* graph;
    GraphContext context;
    std::vector<Sent> events;
    int frame = 0;
    float slider = -1;
    bool sliderShown = false;
    // The tasks clear the prompt by sending an empty text, so this starting value lets a test tell
    // a cleared prompt from one that was never sent.
    std::string prompt = "unset";
};

// The expected texts are the seconds rounded down, plus one: 9.5 and 9.0 both give 10, and 125
// gives 126, which is 02:06. Just below zero, -0.01 rounds down to -1 and so shows 0. A whole
// number shows one more than itself, yet a countdown from 10 opens with 00:10, because its first
// update has already taken a frame off.
TEST_F(QuickTimeEventTasksTest, CountdownShowsTheSecondsLeftRoundedUp) {
    struct Case {
        float seconds;
        const char* shown;
    } cases[] = {{10.0f, "00:11"},  {9.5f, "00:10"},  {9.0f, "00:10"},   {0.2f, "00:01"},
                 {-0.01f, "00:00"}, {59.5f, "01:00"}, {58.99f, "00:59"}, {125.0f, "02:06"}};
    for (const Case& c : cases) EXPECT_EQ(CountdownTimerEnding::FormatTime(c.seconds), c.shown) << c.seconds;
}

TEST_F(QuickTimeEventTasksTest, CountdownFromTenShowsTenFirstAndOneLastThenRunsOutWithoutEnding) {
    board->Add("TimeLeft", VarType{VarKind::Float}, Value(10.0f));
    board->Add("Running", VarType{VarKind::Bool}, Value(false));
    Text& label = Make("Label").AddComponent<Text>();
    auto countdown = Task<CountdownTimerEnding>();
    countdown->timeRemaining.Bind("TimeLeft");
    countdown->timerIsRunning.Bind("Running");
    countdown->timeText = Ref<Text>(&label);
    // At 30 fps, 5 seconds are left after update 150. The mark at 0.05 lies between update 298,
    // with about 0.067 left, and update 299, with about 0.033; the looser check on that frame
    // leaves room for rounding in the repeated subtraction.
    countdown->EventTimes = Value::List{Value(5.0f), Value(0.05f)};
    countdown->EventsToFire = Value::List{Value("Hurry"), Value("TimeUp")};
    Started(countdown);

    EXPECT_EQ(RunFrame(*countdown), Status::Running);
    EXPECT_EQ(label.text, "00:10");
    EXPECT_TRUE(board->Get<bool>("Running"));
    std::string lastAboveZero;
    // The label is copied before each update, so after the loop the copy holds the text of the
    // last update that still had time left: frame 299, about 0.033 s, shown as 00:01. The cap of
    // 400 ends the loop if the time never reaches zero.
    while (board->Get<float>("TimeLeft") > 0 && frame < 400) {
        lastAboveZero = label.text;
        RunFrame(*countdown);
    }
    EXPECT_EQ(lastAboveZero, "00:01");
    EXPECT_EQ(frame, 300) << "ten seconds at 30 fps";
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "Hurry");
    EXPECT_EQ(events[0].frame, 150);
    EXPECT_EQ(events[1].name, "TimeUp");
    EXPECT_GE(events[1].frame, 298);

    EXPECT_EQ(RunFrame(*countdown), Status::Running) << "it waits for the graph to leave";
    EXPECT_FLOAT_EQ(board->Get<float>("TimeLeft"), 0);
    EXPECT_FALSE(board->Get<bool>("Running"));
    EXPECT_TRUE(countdown->timeRemaining.isBound()) << "a later try still counts from the variable";
    // One more update past the end, so that a message logged on every frame after running out
    // would be counted more than once.
    RunFrame(*countdown);
    EXPECT_EQ(Logged("Time has run out!"), 1);
}

TEST_F(QuickTimeEventTasksTest, CountdownComingBackForAnotherTryAnnouncesEverythingAgain) {
    board->Add("TimeLeft", VarType{VarKind::Float}, Value(1.0f));
    auto countdown = Task<CountdownTimerEnding>();
    countdown->timeRemaining.Bind("TimeLeft");
    countdown->EventTimes = Value::List{Value(0.5f)};
    countdown->EventsToFire = Value::List{Value("TimeUp")};
    // Forty frames are more than the 30 that one second takes, so each run is out of time before
    // Interrupt. The mark at 0.5 is met at about update 15 of both runs, which puts the events
    // near frames 15 and 55, exactly 40 apart.
    for (int run = 0; run < 2; ++run) {
        board->Set("TimeLeft", 1.0f);
        Started(countdown);
        for (int i = 0; i < 40; ++i) RunFrame(*countdown);
        countdown->Interrupt();
    }
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].frame - events[0].frame, 40);

    auto written = Task<CountdownTimerEnding>(); // a time written in the graph starts over too
    // Unlike the bound variable, this time is not set again between the runs, so the second run
    // can send its event only if the task itself goes back to the written value.
    written->timeRemaining = 1.0f;
    written->EventTimes = Value::List{Value(0.5f)};
    written->EventsToFire = Value::List{Value("TimeUp")};
    for (int run = 0; run < 2; ++run) {
        Started(written);
        for (int i = 0; i < 40; ++i) RunFrame(*written);
        written->Interrupt();
    }
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(QuickTimeEventTasksTest, CountdownPlaysClipsAndSendsEventsOneAFrameWhenALongFramePassesSeveral) {
    AudioSource& announcer = Make("Announcer").AddComponent<AudioSource>();
    auto three = Clip("Three"), two = Clip("Two");
    auto countdown = Task<CountdownTimerEnding>();
    countdown->timeRemaining = 3.1f;
    countdown->AudioTimes = Value::List{Value(3.0f), Value(2.98f)};
    countdown->AnnouncerAudioClips = Value::List{ClipValue(three), ClipValue(two)};
    countdown->EventTimes = Value::List{Value(3.0f), Value(2.98f), Value(1.0f)};
    countdown->EventsToFire = Value::List{Value("Three"), Value("Two")}; // one name short
    countdown->audioSource = Ref<AudioSource>(&announcer);
    Started(countdown);

    // 3.1 less 0.05 leaves 3.05, still above the first mark of 3.0.
    RunFrame(*countdown, 0.05f);
    EXPECT_TRUE(events.empty());
    RunFrame(*countdown, 0.1f); // 2.95 left: both thresholds passed in one frame
    EXPECT_EQ(announcer.clip, three);
    EXPECT_TRUE(announcer.isPlaying());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "Three");
    // Both marks were passed a frame earlier, but an update handles one clip and one event, so the
    // second of each comes now, in list order.
    RunFrame(*countdown, 0.01f);
    EXPECT_EQ(announcer.clip, two);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].name, "Two");
    EXPECT_EQ(events[1].frame, events[0].frame + 1);
    // 25 frames of 0.1 take about 2.94 down to 0.44, so the mark at 1.0 stays passed for several
    // updates before the log is counted.
    for (int i = 0; i < 25; ++i) RunFrame(*countdown, 0.1f); // past 1 s, which has no event name: reported once
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(Logged("has no event for the time at entry 2"), 1);
}

TEST_F(QuickTimeEventTasksTest, StruggleDrainsItsRatePerSecondAtThirtyFramesASecond) {
    struct Case {
        float fill, drain;
        // The press frame itself is included in this count. With a drain of 0.9 a second, 0.03 a
        // frame, three frames take 0.3 down to 0.21. In the fourth case 0.02 a frame uses up 0.2
        // in ten frames, and the remaining twenty show that the slider and prompt stay cleared.
        int framesAfterPress;
        float expected;
    } cases[] = {{0.5f, 0.3f, 2, 0.5f - 0.02f},
                 {0.5f, 0.3f, 10, 0.5f - 0.1f},
                 {0.3f, 0.9f, 3, 0.3f - 0.09f},
                 {0.2f, 0.6f, 30, 0.0f},
                 {0.5f, 0.0f, 30, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "fill " << c.fill << " drain " << c.drain << " frames " << c.framesAfterPress);
        auto struggle = Task<QuickTimeEventInput>();
        struggle->fillRate = c.fill;
        struggle->drainRate = c.drain;
        Started(struggle);
        Press(*struggle); // fills and drains in the same frame, then drains in the next
        // Starts at 2 because Press has already run two of the frames.
        for (int i = 2; i < c.framesAfterPress; ++i) RunFrame(*struggle);
        if (c.expected > 0) {
            EXPECT_NEAR(struggle->escapeProgress, c.expected, 1e-4f);
            EXPECT_NEAR(slider, c.expected, 1e-4f);
            EXPECT_TRUE(sliderShown);
            EXPECT_EQ(prompt, QuickTimeEventInput::StrugglePromptGuid);
        } else {
            EXPECT_LE(struggle->escapeProgress, 0.0f);
            EXPECT_FALSE(sliderShown);
            EXPECT_EQ(prompt, "");
        }
    }
}

TEST_F(QuickTimeEventTasksTest, StruggleEndsOnTheSecondPressOnlyWhileTheFirstHasNotDrainedBelowHalfway) {
    // Five frames after the first press 0.5 has drained to 0.45, and the second press lifts it to
    // 0.95, which escapes. After six frames it is 0.44, and 0.94 is not enough. After twenty it is
    // 0.3, which gives only 0.8.
    struct Case {
        int framesBetween;
        bool escapes;
    } cases[] = {{2, true}, {5, true}, {6, false}, {20, false}}; // frames from one press to the next
    for (const Case& c : cases) {
        SCOPED_TRACE(c.framesBetween);
        auto struggle = Task<QuickTimeEventInput>();
        struggle->fillRate = 0.5f;
        struggle->drainRate = 0.3f; // 0.01 a frame: 0.45 is reached five frames after the first press
        Started(struggle);
        EXPECT_EQ(Press(*struggle), Status::Running);
        for (int i = 2; i < c.framesBetween; ++i) RunFrame(*struggle);
        const Status second = Press(*struggle);
        EXPECT_EQ(second, c.escapes ? Status::Success : Status::Running);
        if (c.escapes) {
            EXPECT_EQ(struggle->escapeProgress, 0.0f);
            EXPECT_FALSE(sliderShown) << "the slider goes when the struggle is won";
            EXPECT_EQ(prompt, "");
        }
        // Breaks off the struggles that did not escape, which has to hide the slider just as
        // winning does, and leaves it hidden for the next case.
        struggle->Interrupt();
        EXPECT_FALSE(sliderShown);
    }
}

TEST_F(QuickTimeEventTasksTest, StrugglePressesRumbleAndShakeTheCameraOneShakeAtATime) {
    InputSystem::Of(world()).injected()->ConnectJoystick(0);
    Make("Rumble").AddComponent<VibrationManager>();
    GameObject& view = Make("Main Camera");
    view.SetTag("MainCamera");
    view.AddComponent<Camera>();
    AudioSource& grunt = Make("Grunt").AddComponent<AudioSource>();
    grunt.playOnAwake = false;
    grunt.SetClip(Clip("Grunt"));
    auto struggle = Task<QuickTimeEventInput>();
    struggle->fillRate = 0.4f;
    // Without a drain the progress is 0.4 after one press and 0.8 after two, so the rumble levels
    // are simply half of these, and 0.8 is still too low to end the struggle.
    struggle->drainRate = 0.0f;
    struggle->escapeStruggle = Ref<AudioSource>(&grunt);
    Started(struggle);
    Press(*struggle);
    auto& rumbles = InputSystem::Of(world()).injected()->rumbleCalls;
    ASSERT_FALSE(rumbles.empty());
    EXPECT_FLOAT_EQ(rumbles.back().levels[0], 0.2f) << "half the progress";
    EXPECT_TRUE(struggle->shakeIsBusy);
    EXPECT_TRUE(grunt.isPlaying());
    RunFrame(*struggle);
    // Comes three frames after the first press, while the shake is still busy; the rumble has to
    // follow the new progress all the same.
    Press(*struggle);
    EXPECT_FLOAT_EQ(rumbles.back().levels[0], 0.4f);
    // 35 frames are about 1.17 s, longer than the shake's second whichever of the two presses it
    // is counted from.
    for (int i = 0; i < 35; ++i) RunFrame(*struggle);
    EXPECT_FALSE(struggle->shakeIsBusy) << "the shake lasts a second";
    EXPECT_FALSE(grunt.isPlaying()) << "and the struggle sound with it";
    EXPECT_EQ(view.transform().localPosition(), Vector3{}) << "the shake fades out where it began";
}

TEST_F(QuickTimeEventTasksTest, CrankTurnsRaisesAndScrollsOnlyWhileTheGraphFeedsIt) {
    board->Add("Turn", VarType{VarKind::Float}, Value(45.0f));
    GameObject& crank = Make("Crank");
    GameObject& ropeObject = Make("Rope");
    ropeObject.transform().SetLocalScale({1, 1, 1});
    auto material = std::make_shared<Material>();
    AudioSource& creak = ropeObject.AddComponent<AudioSource>();
    creak.playOnAwake = false;
    creak.SetClip(Clip("Creak"));
    creak.loop = true;
    // The task turns its agent, so the context points at the crank in place of the director.
    context.agent = &crank;
    auto task = Task<QuickTimeEventCrank>();
    task->turnAmount.Bind("Turn");
    task->rope = Ref<Transform>(&ropeObject.transform());
    task->ropeMaterial = material;
    task->raiseRopeAudio = Ref<AudioSource>(&creak);
    Started(task);

    RunFrame(*task);
    EXPECT_FLOAT_EQ(board->Get<float>("Turn"), 29.5f) << "held to the limit of 30, then drained";
    EXPECT_NEAR(crank.transform().localEulerAngles().z, 1.0f, 1e-3f) << "30 degrees a second for a frame";
    EXPECT_TRUE(creak.isPlaying());
    EXPECT_NEAR(material->GetTextureOffset("_MainTex").y, 0.05f, 1e-6f);
    // Starts at 1 for the update already run above.
    int turning = 1;
    while (board->Get<float>("Turn") > 0 && turning < 100) {
        RunFrame(*task);
        ++turning;
    }
    EXPECT_EQ(turning, 60) << "a turn of 30 drained by 0.5 a frame";
    // Each update with a turn left adds 0.01 times the frame length, whatever the size of the
    // turn, so sixty of them add 0.02.
    EXPECT_NEAR(task->raiseBucketProgress, 60 * 0.01f * Frame, 1e-5f);
    EXPECT_NEAR(material->GetTextureOffset("_MainTex").y, 0.0f, 1e-5f) << "sixty steps of 0.05 wrap back to 0";
    // Kept for an exact comparison: the next update runs with the turn used up and must leave both
    // progress and rotation untouched.
    const float raised = task->raiseBucketProgress;
    const Quaternion still = crank.transform().localRotation();
    RunFrame(*task);
    EXPECT_EQ(task->raiseBucketProgress, raised);
    EXPECT_EQ(crank.transform().localRotation(), still);
    EXPECT_TRUE(creak.isPaused());
    board->Set("Turn", -10.0f);
    EXPECT_EQ(RunFrame(*task), Status::Running);
    EXPECT_FLOAT_EQ(board->Get<float>("Turn"), 0) << "a negative turn is held at 0";
    EXPECT_EQ(ropeObject.transform().localScale().y, 1.0f) << "the rope only shortens from 0.9";
}

TEST_F(QuickTimeEventTasksTest, CrankWindsTheRopeDownFromNineTenthsAndSucceedsAtThreeHundredths) {
    GameObject& crank = Make("Crank");
    GameObject& ropeObject = Make("Rope");
    context.agent = &crank;
    // A rope already at or below 0.03 succeeds on the first update. The last two cases start from
    // the same scale and differ only in progress: with 0.9 the rope is wound in after about 102
    // frames, while -1 marks that with 0.5 the task must still be running when the loop gives up
    // at 200.
    struct Case {
        float scale, progress;
        int frames; // until success
    } cases[] = {{0.03f, 0.0f, 1}, {0.01f, 0.0f, 1}, {0.2f, 0.9f, 102}, {0.2f, 0.5f, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scale " << c.scale << " progress " << c.progress);
        // The cases share one rope object and the task changes its scale, so each case sets it
        // afresh.
        ropeObject.transform().SetLocalScale({1, c.scale, 1});
        auto task = Task<QuickTimeEventCrank>();
        task->rope = Ref<Transform>(&ropeObject.transform());
        task->raiseBucketProgress = c.progress;
        task->raiseBucketAmount = 0.0f;
        Started(task);
        int frames = 0;
        Status status = Status::Running;
        while (status == Status::Running && frames < 200) {
            status = RunFrame(*task);
            ++frames;
        }
        if (c.frames > 0) {
            EXPECT_EQ(status, Status::Success);
            EXPECT_NEAR(frames, c.frames, 1);
        } else {
            EXPECT_EQ(status, Status::Running);
            task->Interrupt();
        }
    }
}

TEST_F(QuickTimeEventTasksTest, CrankWithoutARopeFails) {
    context.agent = &Make("Crank");
    auto task = Task<QuickTimeEventCrank>();
    // The failure comes from the starting tick itself, so Started, which expects Running, cannot
    // be used here.
    EXPECT_EQ(task->Tick(), Status::Failure);
    EXPECT_EQ(Logged("has no rope to wind"), 1);
}

TEST_F(QuickTimeEventTasksTest, SliderTweenReachesItsValueAndWaitsOnlyWhenTold) {
    Slider& bar = Make("StrugglePower").AddComponent<Slider>();
    // Without waiting, the starting tick already returns Success and the loop below runs no
    // frames; the tween carries on without the task, and the twenty frames after the loop, about
    // 0.67 s, outlast its 0.5 s. With waiting, the task stays running for as long as the tween
    // does, 0.5 times 30, or 15 frames.
    for (bool wait : {false, true}) {
        SCOPED_TRACE(wait);
        bar.SetValue(0);
        auto tween = Task<SliderTween>();
        tween->Slider = Ref<Slider>(&bar);
        tween->EndValue = 0.8f;
        tween->Duration = 0.5f;
        tween->WaitUntilComplete = wait;
        EXPECT_EQ(tween->Summary(), "<b>StrugglePower</b> Tween <b>0.8</b> Speed <b>0.5</b>");
        EXPECT_EQ(tween->Tick(), wait ? Status::Running : Status::Success);
        int frames = 0;
        while (tween->isRunning() && frames < 100) {
            RunFrame(*tween);
            ++frames;
        }
        StepFrames(20, Frame);
        EXPECT_FLOAT_EQ(bar.value, 0.8f);
        if (wait) {
            EXPECT_NEAR(frames, 15, 1);
        }
    }
}

} // namespace
} // namespace nh::test
