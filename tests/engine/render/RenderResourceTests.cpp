/*
 * Tests the resources behind rendering: pooled temporary textures, PNG files, particles, video
 * playback and overlay lists. The fixture points the resources root at a temporary folder, so
 * texture names resolve to files that the tests write themselves. Pools, particles and video
 * advance only with world steps, so those tests count frames or add up step times. Overlays are
 * checked through the null backend's record of the last frame.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/data/Resources.h"
#include "engine/object/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/OverlayDrawList.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/VideoPlayer.h"
#include "tests/support/WorldFixture.h"

namespace nh {
namespace {

namespace fs = std::filesystem;

class RenderResourceTest : public test::WorldFixture {
protected:
    // Keeps the old root for TearDown and uses the process id so that test runs at the same time
    // do not share a folder.
    void SetUp() override {
        root = fs::temp_directory_path() / ("nh-render-" + std::to_string(getpid()));
        fs::create_directories(root / "textures");
        oldRoot = Resources::Root();
        Resources::SetRoot(root.string());
    }
    void TearDown() override {
        // Put back before the folder is removed, so later tests do not look for resources in a
        // deleted place.
        Resources::SetRoot(oldRoot);
        fs::remove_all(root);
    }
    fs::path root;
    std::string oldRoot;
};

TEST_F(RenderResourceTest, TemporaryTexturesAreReusedAfterReleaseAndDroppedWhenUnused) {
    auto a = RenderTexture::GetTemporary(64, 64);
    auto b = RenderTexture::GetTemporary(64, 64);
    // The first texture is still in use, so an equal request must get another one.
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->isTemporary());
    RenderTexture::ReleaseTemporary(a);
    EXPECT_EQ(RenderTexture::GetTemporary(64, 64), a);
    // The check above took the texture out again, so it has to be released a second time before
    // the count can reach 0.
    RenderTexture::ReleaseTemporary(a);
    RenderTexture::ReleaseTemporary(b);
    EXPECT_EQ(RenderSystem::Of(World::Current()).temporariesInUse(), 0);
    // A second release without a new request is only a warning, while a texture that never came
    // from the pool is an error.
    RenderTexture::ReleaseTemporary(b);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "already released"));
    RenderTexture::ReleaseTemporary(std::make_shared<RenderTexture>(8, 8));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not a temporary"));
    // Released textures stay pooled for a while for reuse; six frames without use are enough for
    // all of them to be dropped.
    StepFrames(6);
    EXPECT_EQ(RenderSystem::Of(World::Current()).temporariesPooled(), 0);
}

TEST_F(RenderResourceTest, TemporaryKeptPastItsFrameIsWarnedAboutButNotTakenBack) {
    auto held = RenderTexture::GetTemporary(32, 32);
    StepFrames(3);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "not released"));
    // The pool warns but does not reclaim: handing the texture out again would give two users the
    // same target.
    EXPECT_NE(RenderTexture::GetTemporary(32, 32), held);
}

TEST_F(RenderResourceTest, PngRoundTripKeepsPixelsAndRowOrder) {
    // Width and height differ and the coloured pixels sit in opposite corners, so swapped axes or
    // flipped rows would show.
    Texture2D t(3, 2);
    t.SetPixel(0, 0, Color::red());
    t.SetPixel(2, 1, Color::blue());
    std::string error;
    ASSERT_TRUE(Texture2D::WritePng((root / "textures" / "dots.png").string(), 3, 2, t.rgba(), error)) << error;
    // Loaded by bare name: the textures folder and the .png ending are added by the loader.
    auto loaded = Texture2D::Load("dots");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->name, "dots");
    EXPECT_EQ(loaded->GetPixel(0, 0), Color::red());
    EXPECT_EQ(loaded->GetPixel(2, 1), Color::blue());
    // Never set, so it shows that a new texture starts out white and that white survives the file.
    EXPECT_EQ(loaded->GetPixel(1, 0), Color::white());
}

TEST_F(RenderResourceTest, MissingDamagedOrUnsafeTextureNamesGiveClearErrors) {
    std::string error;
    EXPECT_FALSE(Texture2D::Load("nothing", &error));
    EXPECT_NE(error.find("nothing.png"), std::string::npos) << error;
    std::ofstream(root / "textures" / "bad.png") << "not a png at all";
    EXPECT_FALSE(Texture2D::Load("bad", &error));
    EXPECT_NE(error.find("bad.png"), std::string::npos) << error;
    // The name itself is refused, because a path with ".." could lead out of the resources folder.
    EXPECT_FALSE(Texture2D::Load("../outside", &error));
    EXPECT_NE(error.find("not a plain relative name"), std::string::npos) << error;
}

// Computes the CRC-32 that PNG chunks carry, one bit at a time. The register starts as all ones
// and is inverted at the end, so empty input gives 0.
uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        // Subtracting the low bit from 0 gives all ones when it is set and 0 otherwise, so the
        // polynomial is mixed in only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Overwrites four bytes with the value, highest byte first as PNG stores numbers: 8193 becomes 00
// 00 20 01. The string must already reach at least to at + 3.
void PutBigEndian(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char((value >> (24 - 8 * i)) & 0xFF);
}

TEST_F(RenderResourceTest, ATextureFileDeclaringTooManyPixelsIsRefusedBeforeDecoding) {
    std::string error;
    const std::string path = (root / "textures" / "tiny.png").string();
    ASSERT_TRUE(Texture2D::WritePng(path, 1, 1, std::vector<uint8_t>(4, 255), error)) << error;
    std::ifstream in(path, std::ios::binary);
    const std::string original{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The signature (8 bytes), then the IHDR chunk: length, type, width, height, ..., CRC of type and data.
    ASSERT_EQ(original.substr(12, 4), "IHDR");
    struct Case {
        uint32_t width, height;
    };
    // The first case is too large on both sides and the second on one side by a single pixel. In
    // the third each side is within 8192, but the total number of pixels is too high.
    for (const Case c : {Case{16384, 16384}, Case{8193, 1}, Case{8192, 8192}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::string crafted = original;
        PutBigEndian(crafted, 16, c.width);
        PutBigEndian(crafted, 20, c.height);
        // The checksum covers 17 bytes from offset 12, the type (4) and the data (13), and is
        // stored right behind them at 29. Without a new one the file could be refused as damaged
        // before its size was looked at.
        PutBigEndian(crafted, 29, Crc32(crafted.substr(12, 17)));
        EXPECT_FALSE(Texture2D::DecodePng(crafted, "crafted.png", error));
        EXPECT_NE(error.find("crafted.png' declares " + std::to_string(c.width) + " x " + std::to_string(c.height)),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find("at most 8192 pixels a side"), std::string::npos) << error;
    }
}

TEST_F(RenderResourceTest, AScreenshotNeverWritesThroughALinkPlantedInItsFolder) {
    const fs::path outside = root / "outside.txt";
    std::ofstream(outside) << "the user's own file";
    const fs::path shot = root / "shot.png";
    // A link beside the target, under a name a writer might pick for its unfinished file. Opening
    // that name for writing would follow the link and replace the text outside.
    fs::create_symlink(outside, root / "shot.png.partial");
    std::string error;
    ASSERT_TRUE(Texture2D::WritePng(shot.string(), 2, 2, std::vector<uint8_t>(16, 128), error)) << error;
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "the user's own file");
    // The picture must be a regular file of its own, not the link moved into place.
    EXPECT_FALSE(fs::is_symlink(shot));
    EXPECT_TRUE(Texture2D::LoadPng(shot.string(), error)) << error;
    for (const auto& entry : fs::directory_iterator(root))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << "no temporary left over";
}

TEST_F(RenderResourceTest, ParticlesEmitAtTheirRateAgeOutAndStop) {
    auto& ps = Make("Smoke").AddComponent<ParticleSystem>();
    ps.emissionRate = 10;
    ps.startLifetime = 0.5f;
    EXPECT_TRUE(ps.isPlaying());
    StepFrames(10, 0.05f); // 0.5 s
    // 10 per second for 0.5 s makes 5. The margin of one allows for a particle that is emitted or
    // expires right at the edge of a step.
    EXPECT_NEAR(ps.particleCount(), 5, 1);
    ps.Stop();
    EXPECT_FALSE(ps.isPlaying());
    // Stopping ends the emission only; particles already in the air live out their time.
    EXPECT_TRUE(ps.isAlive());
    // 12 steps of 0.05 s are 0.6 s, longer than the 0.5 s lifetime, so even the youngest particle
    // is gone.
    StepFrames(12, 0.05f);
    EXPECT_EQ(ps.particleCount(), 0);
    // Emitting by hand works while the system is stopped.
    ps.Emit(3);
    EXPECT_EQ(ps.particleCount(), 3);
    ps.maxParticles = 4;
    // Three particles exist and the limit is 4, so only one of the ten is added.
    ps.Emit(10);
    EXPECT_EQ(ps.particleCount(), 4);
}

TEST_F(RenderResourceTest, VideoPlayerStepsThroughFramesAndStopsAtTheEnd) {
    auto& video = Make("Screen").AddComponent<VideoPlayer>();
    std::vector<std::shared_ptr<Texture2D>> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(std::make_shared<Texture2D>(1, 1));
    video.SetFrames(frames);
    // At 10 frames a second each step of 0.1 s moves on by exactly one frame.
    video.frameRate = 10;
    video.targetMaterial = std::make_shared<Material>("Unlit/Texture");
    int ends = 0;
    video.loopPointReached = [&](VideoPlayer&) { ++ends; };
    video.Play();
    StepFrames(2, 0.1f);
    EXPECT_EQ(video.frame(), 2);
    // The material must show the same texture object as the current frame, not a copy.
    EXPECT_EQ(video.targetMaterial->mainTexture(), frames[2]);
    // Five steps in all run past the four frames. Playback ends, the callback fires once and the
    // last frame, index 3, stays current.
    StepFrames(3, 0.1f);
    EXPECT_FALSE(video.isPlaying());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(video.frame(), 3);
    video.Stop();
    EXPECT_EQ(video.time(), 0.0);
}

TEST_F(RenderResourceTest, VideoClipFolderThatIsMissingIsAnErrorNamingIt) {
    auto& video = Make("Screen").AddComponent<VideoPlayer>();
    video.clip = "intro";
    std::string error;
    EXPECT_FALSE(video.Prepare(&error));
    EXPECT_NE(error.find("intro"), std::string::npos);
    // Play has no error output to fill, so a clip that cannot be loaded shows only in the player
    // not running.
    video.Play();
    EXPECT_FALSE(video.isPlaying());
}

TEST_F(RenderResourceTest, OverlayHandedOverByProviderReachesTheBackEnd) {
    OverlayDrawList list;
    list.vertices.resize(3);
    list.indices = {0, 1, 2};
    list.batches.push_back({nullptr, true, 1, 2, 3, 4, 0, 3});
    // The provider returns a pointer to the local list, which must therefore stay alive through
    // the step.
    RenderSystem::Of(World::Current()).SetOverlayProvider([&] { return &list; });
    Step();
    const NullRenderBackend& backend = *RenderSystem::Of(World::Current()).nullBackend();
    ASSERT_TRUE(backend.hadOverlay());
    EXPECT_EQ(backend.lastOverlay().batches.at(0).clipWidth, 3);
    // Without a provider the next frame must report no overlay and not keep showing the previous
    // one.
    RenderSystem::Of(World::Current()).SetOverlayProvider(nullptr);
    Step();
    EXPECT_FALSE(backend.hadOverlay());
}

TEST_F(RenderResourceTest, CameraDrawingIntoATextureGetsItsOwnOverlay) {
    auto target = std::make_shared<RenderTexture>(128, 64);
    auto& screen = Make("ScreenCamera").AddComponent<Camera>();
    screen.targetTexture = target;
    Make("Main").AddComponent<Camera>();
    OverlayDrawList list;
    list.indices = {0, 1, 2};
    RenderSystem::Of(World::Current()).SetTargetOverlayProvider([&](const RenderTexture& t) {
        // Matched by address: the list is given for this one texture and null for any other
        // target.
        return &t == target.get() ? &list : nullptr;
    });
    Step();
    const RenderFrame& frame = RenderSystem::Of(World::Current()).nullBackend()->lastFrame();
    ASSERT_EQ(frame.cameras.size(), 2u);
    // Cameras that draw into a texture come first in the frame, so index 0 is the one with the
    // target and index 1 draws to the screen.
    ASSERT_TRUE(frame.cameras[0].overlay);
    EXPECT_EQ(frame.cameras[0].overlay->indices.size(), 3u);
    EXPECT_EQ(frame.cameras[1].overlay, nullptr);
}

} // namespace
} // namespace nh
