/*
 * Checks how rumble requests become motor levels, using an injected input back end that records
 * every rumble call. Requests come from the manager itself, from a graph task and from a component
 * that follows a playing sound; the latter two reach the manager through its static instance.
 * Tests read the last levels to see what the motors do, and compare the number of calls before and
 * after to prove that nothing was sent.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "core/haptics/VibrationAudio.h"
#include "core/haptics/VibrationManager.h"
#include "core/haptics/VibrationTask.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputSystem.h"
#include "tests/support/WorldFixture.h"

namespace {

using Levels = std::array<float, 4>;

class VibrationTest : public nh::test::WorldFixture {
protected:
    // VibrationEnabled is static and outlives a test, and the last test here leaves it off, so it
    // is set again each time. The pad is connected and a frame run before the test body, so that a
    // device is present when the first request comes. Audio goes to the null back end, which needs
    // no sound device.
    VibrationTest() : input(&nh::InputSystem::Of(world())) {
        nh::AudioSystem::Of(nh::World::Current()).SetBackend(std::make_unique<nh::NullAudioBackend>());
        VibrationManager::VibrationEnabled = true;
        input->injected()->ConnectJoystick(0);
        Step();
    }

    VibrationManager& MakeManager() { return Make("rumble").AddComponent<VibrationManager>(); }
    const std::vector<nh::InjectedInputBackend::RumbleCall>& calls() { return input->injected()->rumbleCalls; }
    // With no calls yet this gives four zeros, the same as after a stop. A test that expects zeros
    // must therefore see a rumble first, or compare call counts.
    Levels last() { return calls().empty() ? Levels{} : calls().back().levels; }

    nh::InputSystem* input;
};

TEST_F(VibrationTest, PulseLevelsAreClampedToTheMotorsRange) {
    VibrationManager& manager = MakeManager();
    const std::pair<float, float> cases[] = {{0.4f, 0.4f}, {1.7f, 1.0f}, {-0.5f, 0.0f}, {1.0f, 1.0f}};
    for (const auto& [asked, expected] : cases) {
        // No time passes between the cases, so each new pulse must replace the one still running.
        // 1.7 is cut to 1 and -0.5 is raised to 0.
        manager.Vibrate(asked, 0.2f);
        EXPECT_EQ(last(), (Levels{expected, expected, expected, expected})) << asked;
    }
    manager.VibrateConstant(3.0f);
    EXPECT_EQ(last(), (Levels{1, 1, 1, 1}));
}

TEST_F(VibrationTest, PulseOfNoLengthRumblesNothing) {
    VibrationManager& manager = MakeManager();
    // Counting calls is stricter than reading levels: a pulse of zero or negative length must not
    // even send a stop.
    const size_t before = calls().size();
    manager.Vibrate(0.5f, 0.0f);
    manager.Vibrate(0.5f, -1.0f);
    EXPECT_EQ(calls().size(), before);
}

TEST_F(VibrationTest, PulseEndsAfterItsDuration) {
    VibrationManager& manager = MakeManager();
    manager.Vibrate(0.5f, 0.2f);
    EXPECT_EQ(last(), (Levels{0.5f, 0.5f, 0.5f, 0.5f}));
    // 0.3 s is well past the 0.2 s asked for, and the end comes from the manager's own frames with
    // no call to StopVibration().
    StepSeconds(0.3f);
    EXPECT_EQ(last(), Levels{});
}

TEST_F(VibrationTest, SwitchedOffRumbleStillStops) {
    VibrationManager& manager = MakeManager();
    manager.VibrateConstant(0.3f);
    manager.ActivateVibration(false);
    // Counted after the switch, so a call made by switching off itself would not disturb the
    // comparison.
    const size_t before = calls().size();
    manager.Vibrate(1.0f, 1.0f);
    manager.VibrateConstant(1.0f);
    EXPECT_EQ(calls().size(), before);
    // Stopping ignores the switch. If it did not, a constant rumble begun earlier would go on with
    // no way to end it.
    manager.StopVibration();
    EXPECT_EQ(last(), Levels{});
}

TEST_F(VibrationTest, SwitchingOnGivesATestPulseEveryTime) {
    VibrationManager& manager = MakeManager();
    manager.ActivateVibration(true);
    EXPECT_EQ(last(), (Levels{0.6f, 0.6f, 0.6f, 0.6f}));
    // The levels go back to zero in between, so the second 0.6 can only come from a new pulse.
    manager.StopVibration();
    manager.ActivateVibration(true);
    EXPECT_EQ(last(), (Levels{0.6f, 0.6f, 0.6f, 0.6f}));
}

TEST_F(VibrationTest, AudioRumbleLastsTheClipsLengthAtItsVolume) {
    VibrationManager& manager = MakeManager();
    // 1500 mono samples at 1000 Hz last 1.5 s, so the rumble is still on after 1.4 s and over
    // after 1.6 s. The samples are silent, which shows that the level comes from the volume passed
    // in and not from the sound.
    auto clip = nh::AudioClip::Create("thud", 1, 1000, std::vector<float>(1500, 0.0f));
    manager.ActivateVibrationAudio(clip, 0.4f, false);
    EXPECT_EQ(last(), (Levels{0.4f, 0.4f, 0.4f, 0.4f}));
    StepSeconds(1.4f);
    EXPECT_EQ(last(), (Levels{0.4f, 0.4f, 0.4f, 0.4f}));
    StepSeconds(0.2f);
    EXPECT_EQ(last(), Levels{});
}

TEST_F(VibrationTest, LastManagerToWakeIsTheInstance) {
    MakeManager();
    VibrationManager& second = MakeManager();
    // The first manager is still alive; waking later is enough to take its place.
    EXPECT_EQ(VibrationManager::instance.Get(), &second);
}

TEST_F(VibrationTest, GraphTaskWithoutAManagerSucceedsAndRumblesNothing) {
    VibrationManager::instance = nullptr;
    VibrationTask task;
    task.value = nh::Param<float>(1.0f);
    task.duration = nh::Param<float>(1.0f);
    const size_t before = calls().size();
    // The task reports success though nothing could rumble, so a graph carries on past it.
    EXPECT_EQ(task.Tick(), nh::Status::Success);
    EXPECT_EQ(calls().size(), before);
}

TEST_F(VibrationTest, SoundDrivenRumbleFollowsTheSampleUnderThePlayheadAndStopsOnce) {
    VibrationManager& manager = MakeManager();
    (void)manager;
    // Stereo: frame f holds samples 2f (left) and 2f+1 (right); the left one is read.
    std::vector<float> data(2 * 1000);
    for (int f = 0; f < 1000; ++f) {
        // The channels differ in size and sign: reading the right one by mistake would give a
        // quarter of the expected level, and leaving out the absolute value would give a negative
        // one.
        data[size_t(2 * f)] = -1.0f;
        data[size_t(2 * f + 1)] = 0.25f;
    }
    nh::GameObject& go = Make("radio");
    nh::AudioSource& source = go.AddComponent<nh::AudioSource>();
    source.playOnAwake = false;
    source.clip = nh::AudioClip::Create("buzz", 2, 1000, data);
    VibrationAudio& shaker = go.AddComponent<VibrationAudio>();
    // This frame lets the component copy the clip's samples, both channels interleaved, before the
    // sound starts. With playOnAwake off, nothing plays during it.
    Step();
    ASSERT_EQ(shaker.samples.size(), data.size());
    source.SetVolume(0.5f);
    source.Play();
    Step();
    // The level is |sample| * volume * 0.2, here 1 * 0.5 * 0.2 = 0.1.
    EXPECT_NEAR(last()[0], 1.0f * 0.5f * 0.2f, 1e-6);
    EXPECT_TRUE(shaker.WasVibrating);
    source.Stop();
    Step();
    EXPECT_EQ(last(), Levels{});
    // The stop is sent once, on the frame after the sound ends. Repeating it each frame would cut
    // off rumble started by others.
    const size_t after = calls().size();
    StepFrames(5);
    EXPECT_EQ(calls().size(), after);
}

TEST_F(VibrationTest, SoundDrivenRumbleSkipsWithoutAManager) {
    VibrationManager::instance = nullptr;
    nh::GameObject& go = Make("radio");
    nh::AudioSource& source = go.AddComponent<nh::AudioSource>();
    source.playOnAwake = false;
    // Full-scale samples would give a clear rumble if a manager were there, so silence here is due
    // to the missing instance.
    source.clip = nh::AudioClip::Create("buzz", 1, 1000, std::vector<float>(1000, 1.0f));
    go.AddComponent<VibrationAudio>();
    Step();
    source.Play();
    const size_t before = calls().size();
    StepFrames(3);
    EXPECT_EQ(calls().size(), before);
}

TEST_F(VibrationTest, TouchButtonHapticsDoNothingOnTheDesktop) {
    const size_t before = calls().size();
    // The result tells only whether vibration is enabled; on the desktop no rumble call is made in
    // either case.
    EXPECT_TRUE(TouchHaptics::PlayButtonClip("tap"));
    VibrationManager::VibrationEnabled = false;
    EXPECT_FALSE(TouchHaptics::PlayButtonClip("tap"));
    EXPECT_EQ(calls().size(), before);
}

} // namespace
