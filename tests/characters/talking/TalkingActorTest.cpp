/*
 * Measures mouth movement by looking at the first material of the mouth's mesh once a frame and
 * counting the changes. Two kinds of talking are driven: a loop that swaps at a set rate, and one
 * that follows how loud an audio source is. Frames have a fixed length, so swap counts can be
 * worked out from the rate.
 */
#include <gtest/gtest.h>

#include "characters/talking/TalkingActor.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipGenerator.h"
#include "engine/object/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

class TalkingActorTest : public WorldFixture {
protected:
    static constexpr float Frame = 1.0f / 60.0f;

    TalkingActorTest() {
        GameObject& head = Make("Head");
        mouth = &Make("Mouth", &head.transform()).AddComponent<MeshRenderer>();
        actor = &head.AddComponent<TalkingActor>();
        actor->actorMesh = mouth;
        // Two separate objects with nothing set in them are enough, since materials are compared
        // by pointer.
        actor->normalMat = std::make_shared<Material>();
        actor->openMouth = std::make_shared<Material>();
        voice = &Make("Voice").AddComponent<AudioSource>();
        voice->playOnAwake = false;
        // One frame lets the components start before a test calls them.
        Step(Frame);
    }
    // Counts the material swaps over `seconds`.
    int Swaps(float seconds) {
        // The starting material is read first, so one put on before the call is not counted. A
        // mesh with no materials reads as null.
        int swaps = 0;
        auto last = mouth->sharedMaterials().empty() ? nullptr : mouth->sharedMaterials().front();
        const int frames = int(seconds / Frame);
        for (int i = 0; i < frames; ++i) {
            Step(Frame);
            auto now = mouth->sharedMaterials().empty() ? nullptr : mouth->sharedMaterials().front();
            if (now != last) ++swaps;
            last = now;
        }
        return swaps;
    }

    MeshRenderer* mouth = nullptr;
    TalkingActor* actor = nullptr;
    AudioSource* voice = nullptr;
};

TEST_F(TalkingActorTest, StartingTwiceLeavesOneLoopSwappingAtTheAuthoredRate) {
    // Equal ends of the range take the chance out of the interval.
    actor->rate = {0.25f, 0.25f};
    actor->StartTalking();
    actor->StartTalking();
    EXPECT_TRUE(actor->mouthOpen());
    // One loop swaps every 0.25 s: 8 swaps in 2 s; two loops would swap out of step, far more often.
    const int swaps = Swaps(2.0f);
    // The interval is 15 frames and 2 s is about 120, so the eighth swap falls on the very last
    // frame and may just miss it.
    EXPECT_GE(swaps, 7);
    EXPECT_LE(swaps, 8);
    actor->StopTalking();
    EXPECT_FALSE(actor->mouthOpen());
    EXPECT_EQ(Swaps(1.0f), 0);
}

TEST_F(TalkingActorTest, StopTalkingWithoutALoopStillPutsTheNormalMaterialBack) {
    // This changes the material without starting a loop, so StopTalking cannot rely on a loop
    // having run.
    actor->ForceChangeMaterial(actor->openMouth);
    EXPECT_TRUE(actor->mouthOpen());
    actor->StopTalking();
    EXPECT_EQ(mouth->sharedMaterials().front(), actor->normalMat);
}

TEST_F(TalkingActorTest, TheVoiceLoopWaitsFrameByFrameOnASilentSourceAndLeavesTheMaterial) {
    actor->ForceChangeMaterial(actor->openMouth);
    actor->StartAutoTalking(voice);
    EXPECT_EQ(Swaps(1.0f), 0);
    EXPECT_TRUE(actor->mouthOpen());
    EXPECT_TRUE(actor->isTalking());
}

TEST_F(TalkingActorTest, TheVoiceLoopOpensTheMouthOnlyWhileTheVoiceIsLoud) {
    // Half a second of voice, then half a second of silence in the same clip.
    std::vector<float> samples(44100, 0.0f);
    auto tone = ClipGenerator::Tone("Word", 200, 0.5f);
    std::copy(tone->data().begin(), tone->data().end(), samples.begin());
    voice->SetClip(AudioClip::Create("WordThenPause", 1, 44100, samples));
    actor->rate = {0.1f, 0.1f};
    actor->StartAutoTalking(voice);
    actor->StartAutoTalking(voice); // restarting replaces the loop, it does not orphan it
    voice->Play();
    EXPECT_GT(Swaps(0.45f), 2) << "the mouth moves while the word is spoken";
    // This step carries playback from about 0.45 to 0.55 s, past the end of the tone at 0.5 s; the
    // next 0.4 s end near 0.95 s, still inside the one-second clip.
    Step(0.1f);
    EXPECT_EQ(Swaps(0.4f), 0) << "the pause keeps it shut";
    EXPECT_FALSE(actor->mouthOpen());
    actor->StopAutoTalking();
    EXPECT_FALSE(actor->isTalking());
}

TEST_F(TalkingActorTest, TheLevelOfAClipIsItsLoudnessAroundThePlayingTime) {
    // A square wave has the same magnitude, 0.5, at its high and low samples, so its loudness
    // equals its amplitude; 0.1 s is the middle of the clip.
    auto tone = ClipGenerator::Tone("Loud", 200, 0.2f, Waveform::Square, 0.5f);
    EXPECT_NEAR(TalkingActor::LevelAt(*tone, 0.1f), 0.5f, 0.05f);
    EXPECT_EQ(TalkingActor::LevelAt(*tone, 5.0f), 0.0f) << "past the end is silence";
    EXPECT_EQ(TalkingActor::LevelAt(*ClipGenerator::Silence("Quiet", 0.2f), 0.1f), 0.0f);
}

} // namespace
} // namespace nh::test
