/*
 * Drives mixer loading from JSON on disk to the gain of live audio sources. The fixture points the
 * process-wide resource root at a temporary directory, Write places a mixer file there, and a load
 * by bare name then picks it up. Valid files are judged by lookups and by what sources report as
 * their effective gain; invalid ones must give no mixer and an error naming file and key. A file
 * has to be written before the load that reads it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioMixerOutput.h"
#include "engine/data/ResourceCache.h"
#include "tests/engine/audio/AudioTestFixture.h"

namespace nh {
namespace {

namespace fs = std::filesystem;

class MixerResourceTest : public test::AudioFixture {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        root = fs::temp_directory_path() / ("nh-mixer-" + std::to_string(getpid()));
        fs::create_directories(root / "audio");
        // Read before the override, because TearDown has no other way to know the previous root.
        oldRoot = Resources::Root();
        Resources::SetRoot(root.string());
    }
    void TearDown() override {
        Resources::SetRoot(oldRoot);
        fs::remove_all(root);
    }
    void Write(const std::string& name, const std::string& text) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before a load opens it.
        std::ofstream(root / "audio" / (name + ".mixer.json")) << text;
    }
    fs::path root;
    std::string oldRoot;
};

TEST_F(MixerResourceTest, MixerFileBuildsGroupsAndParametersThatSourcesPlayThrough) {
    Write("Game", R"({"version": 1,
        "groups": [{"name": "Vhs"}, {"name": "Foley", "parent": "Vhs"}],
        "exposed": [{"name": "VolumeMaster", "kind": "Volume", "group": "Master"},
                    {"name": "VolumeFoley", "kind": "Volume", "group": "Foley"},
                    {"name": "Compressor", "kind": "Value", "value": -80}]})");
    auto mixer = Resources::Load<AudioMixer>("Game");
    ASSERT_TRUE(mixer);
    ASSERT_TRUE(mixer->FindGroup("Foley"));
    EXPECT_EQ(mixer->FindGroup("Foley")->parent(), mixer->FindGroup("Vhs"));
    // Starts at 0 so that -80 can only have come from the file.
    float compressor = 0;
    EXPECT_TRUE(mixer->GetFloat("Compressor", compressor));
    EXPECT_FLOAT_EQ(compressor, -80);

    GameObject& routedObject = Make("routed");
    // The object stays inactive until mixer and group are set, so the source becomes active with
    // its routing already in place.
    routedObject.SetActive(false);
    AudioSource& routed = routedObject.AddComponent<AudioSource>();
    routed.outputMixer = mixer;
    routed.outputGroup = "Foley";
    routedObject.SetActive(true);
    AudioSource& unrouted = MakeSource(1, "unrouted");
    // -20 dB is a factor of 10^(-20/20) = 0.1, the gain expected of the routed source.
    mixer->SetFloat("VolumeFoley", -20);
    EXPECT_NEAR(routed.EffectiveGain(), 0.1f, 1e-5);
    EXPECT_FLOAT_EQ(unrouted.EffectiveGain(), 1) << "no default output yet";

    GameObject& host = Make("Mixer");
    host.SetActive(false);
    auto& output = host.AddComponent<AudioMixerOutput>();
    output.mixer = mixer;
    output.group = "Foley";
    host.SetActive(true);
    EXPECT_NEAR(unrouted.EffectiveGain(), 0.1f, 1e-5) << "sources without a group play through the default output";
    // Destroyed at once rather than at the end of a frame, since the next line already expects the
    // default output to be gone.
    world().DestroyImmediate(host);
    EXPECT_FLOAT_EQ(unrouted.EffectiveGain(), 1);
}

TEST_F(MixerResourceTest, BadMixerFilesNameTheFileAndKey) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"version": 1, "groups": [{"name": "A", "parent": "Nowhere"}]})", "groups[0].parent"},
        {R"({"version": 1, "exposed": [{"name": "V", "kind": "Volume", "group": "Missing"}]})", "exposed[0].group"},
        {R"({"version": 1, "exposed": [{"name": "V", "kind": "Value"}, {"name": "V", "kind": "Value"}]})",
         "exposed twice"},
        {R"({"version": 1, "groups": [{"name": "A"}, {"name": "A"}]})", "a second group"},
        {R"({"version": 1, "groupz": []})", "groupz"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own name, Bad0, Bad1 and so on, so an entry held by the shared cache
        // for one case cannot answer for the next.
        const std::string name = "Bad" + std::to_string(n++);
        Write(name, c.text);
        std::string error;
        EXPECT_FALSE(ResourceCache<AudioMixer>::Shared().TryGet(name, error)) << c.text;
        EXPECT_NE(error.find(name + ".mixer.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

} // namespace
} // namespace nh
