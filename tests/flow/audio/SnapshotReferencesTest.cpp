/*
 * Checks that the house's mix blends to another snapshot when a tape filter goes on, and back when
 * it goes off. The fixture parses a mixer with two snapshots, gives it and one disabled filter to
 * SnapshotReferences, and steps once. Tests then switch the filter, step time and read the exposed
 * low-pass cutoff, which shows how far the blend has come, while CurrentSnapshot already names the
 * target during the blend.
 */
#include <gtest/gtest.h>

#include "core/effects/VHSPostProcessEffectModified.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/object/GameObject.h"
#include "flow/audio/SnapshotReferences.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

// The house's mix follows the tape filter: a low, muffled "VHS" mix while it is on, "Normal" otherwise.
class SnapshotReferencesTest : public WorldFixture {
protected:
    static constexpr float Frame = 0.1f;

    SnapshotReferencesTest() {
        std::string error;
        mixer = AudioMixer::Parse(R"({"version": 1,
            "exposed": [{"name": "MasterLowPass", "kind": "LowPass", "group": "Master"}],
            "snapshots": [{"name": "Normal", "values": {"MasterLowPass": 22000}},
                          {"name": "VHS", "values": {"MasterLowPass": 3000}}]})",
                                  "House.mixer.json", "House", error);
        EXPECT_NE(mixer, nullptr) << error;
        GameObject& camera = Make("Camera");
        tape = &camera.AddComponent<VHSPostProcessEffectModified>();
        // Switched off before the first step, so that each test starts from the "Normal" mix.
        tape->SetEnabled(false);
        GameObject& house = Make("HouseMix");
        mix = &house.AddComponent<SnapshotReferences>();
        mix->audioMixer = mixer;
        mix->DistortedVideos.emplace_back(tape);
        source = &Make("Radio").AddComponent<AudioSource>();
        Step(Frame);
    }
    float Cutoff() const {
        float hz = 0;
        mixer->GetFloat("MasterLowPass", hz);
        return hz;
    }

    std::shared_ptr<AudioMixer> mixer;
    VHSPostProcessEffectModified* tape = nullptr;
    SnapshotReferences* mix = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(SnapshotReferencesTest, TheTapeFilterBlendsTheHouseIntoTheVhsMixOverASecondAndBack) {
    EXPECT_EQ(SnapshotReferences::CurrentSnapshot, "Normal");
    EXPECT_EQ(SnapshotReferences::instance.Get(), mix);
    EXPECT_EQ(AudioSystem::Of(world()).defaultOutput(), &mixer->master()) << "the house plays through the mix";
    tape->SetEnabled(true);
    // Six frames of 0.1 s reach about 0.6 s, inside the one-second blend. Six more reach 1.2 s,
    // past its end, so the cutoff must then be the snapshot's own 3000.
    StepFrames(6, Frame);
    EXPECT_EQ(SnapshotReferences::CurrentSnapshot, "VHS");
    EXPECT_GT(Cutoff(), 3000);
    EXPECT_LT(Cutoff(), 22000) << "half way through the blend";
    StepFrames(6, Frame);
    EXPECT_FLOAT_EQ(Cutoff(), 3000);
    // The filter itself stays enabled here and only its game object goes inactive, which must
    // count as off too.
    tape->gameObject().SetActive(false);
    StepFrames(12, Frame);
    EXPECT_EQ(SnapshotReferences::CurrentSnapshot, "Normal");
    EXPECT_FLOAT_EQ(Cutoff(), 22000);
}

TEST_F(SnapshotReferencesTest, ChangeSnapshotChoosesTheMixOnEveryCall) {
    tape->SetEnabled(true);
    // Called with no step in between, so the snapshot's name has to change within the call. The
    // eleven frames after it, 1.1 s, only let the blend finish.
    mix->ChangeSnapshot();
    EXPECT_EQ(SnapshotReferences::CurrentSnapshot, "VHS");
    StepFrames(11, Frame);
    EXPECT_FLOAT_EQ(Cutoff(), 3000);
    EXPECT_EQ(mix->GetCurrentSnapshot(), mixer->FindSnapshot("VHS"));
}

} // namespace
} // namespace nh::test
