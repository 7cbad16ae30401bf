#include <gtest/gtest.h>

#include "core/save/SaveFile.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipGenerator.h"
#include "engine/data/Resources.h"
#include "engine/store/KeyValueFile.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {

// The settings' compression level on the house's mixer: a loud sound next to the player is turned down
// while it plays with compression on, and left as it is with the fresh settings (compression off).
class CompressorInHouseTest : public HouseScenario {
protected:
    // Enters the house with every level at 0 dB and the given compression, and plays a full-scale tone
    // at the player's ears for a second; returns how far the compressor turned it down (dB).
    float LoudToneReductionDb(float compressionDb) {
        KeyValueFile& config = SaveFile::GetConfig();
        for (const char* key : {"masterAudio", "fxAudio", "musicAudio", "jumpscareAudio"}) config.Save<float>(key, 0);
        config.Save<float>("compressionAudio", compressionDb);
        EXPECT_TRUE(config.Sync());
        SaveFile::Reset();
        LoadHouse();
        Play(0.5f);
        auto mixer = Resources::Load<AudioMixer>("Game");
        float applied = 1;
        EXPECT_TRUE(mixer->GetFloat("Compressor", applied));
        EXPECT_FLOAT_EQ(applied, compressionDb);

        AudioSource& tone = Make("LoudTone").AddComponent<AudioSource>();
        tone.clip = ClipGenerator::Tone("LoudTone", 180, 2.0f, Waveform::Square, 1.0f);
        tone.spatialBlend = 0;
        tone.Play();
        Play(1.0f);
        EXPECT_TRUE(tone.isPlaying());
        return AudioMixer::GainToDb(mixer->outputGain());
    }
};

TEST_F(CompressorInHouseTest, CompressionOnTurnsALoudMomentDownAndTheFreshSettingsLeaveItAlone) {
    // The house's compressor: 3:1 over -24 dB, so a full-scale tone comes down about 16 dB.
    EXPECT_NEAR(LoudToneReductionDb(0), -16.0f, 1.5f);
    ResetWorld();
    SaveFile::Reset();
    EXPECT_FLOAT_EQ(LoudToneReductionDb(-80), 0.0f);
}

} // namespace nh::test
