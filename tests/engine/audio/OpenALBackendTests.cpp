/*
 * Renders a source through an OpenAL loopback device, which needs no sound hardware, and reads the
 * effect of playing, stopping and muting from the rendered peak. The device is installed before
 * the source is made, and a null backend replaces it at the end.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/OpenALBackend.h"
#include "tests/engine/audio/AudioTestFixture.h"

namespace nh {
namespace {

using OpenALBackendTest = test::AudioFixture;

TEST_F(OpenALBackendTest, LoopbackDeviceRendersWhatSourcesPlay) {
    std::string error;
    auto device = OpenALBackend::OpenLoopback(44100, error);
    if (!device) GTEST_SKIP() << error;
    // The backend is moved into the audio system, so this pointer is borrowed and must not be used
    // after the next SetBackend.
    auto* al = static_cast<OpenALBackend*>(&AudioSystem::Of(World::Current()).SetBackend(std::move(device)));
    AudioSource& s = MakeSource(0.3f);
    s.SetVolume(0.8f);
    s.Play();
    Step(0.1f);
    EXPECT_TRUE(al->DevicePlaying(s.voice()));
    EXPECT_GT(al->lastPeak(), 0.05f);
    s.Stop();
    Step(0.1f);
    Step(0.1f);
    EXPECT_FALSE(al->DevicePlaying(s.voice()));
    EXPECT_LT(al->lastPeak(), 1e-3f);

    s.Play();
    s.SetMute(true);
    Step(0.1f);
    Step(0.1f);
    EXPECT_LT(al->lastPeak(), 1e-3f);
    // Five steps of 0.1 s at 44100 Hz make 5 * 4410 = 22050 frames; one less is accepted for
    // rounding.
    EXPECT_GE(al->renderedFrames(), 5 * 4410 - 1);
    AudioSystem::Of(World::Current()).SetBackend(std::make_unique<NullAudioBackend>());
}

} // namespace
} // namespace nh
