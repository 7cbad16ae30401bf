#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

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
    void SetUp() override {
        root = fs::temp_directory_path() / ("nh-render-" + std::to_string(getpid()));
        fs::create_directories(root / "textures");
        oldRoot = Resources::Root();
        Resources::SetRoot(root.string());
    }
    void TearDown() override {
        Resources::SetRoot(oldRoot);
        fs::remove_all(root);
    }
    fs::path root;
    std::string oldRoot;
};

TEST_F(RenderResourceTest, TemporaryTexturesAreReusedAfterReleaseAndDroppedWhenUnused) {
    auto a = RenderTexture::GetTemporary(64, 64);
    auto b = RenderTexture::GetTemporary(64, 64);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->isTemporary());
    RenderTexture::ReleaseTemporary(a);
    EXPECT_EQ(RenderTexture::GetTemporary(64, 64), a);
    RenderTexture::ReleaseTemporary(a);
    RenderTexture::ReleaseTemporary(b);
    EXPECT_EQ(RenderSystem::Of(World::Current()).temporariesInUse(), 0);
    RenderTexture::ReleaseTemporary(b);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "already released"));
    RenderTexture::ReleaseTemporary(std::make_shared<RenderTexture>(8, 8));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "not a temporary"));
    StepFrames(6);
    EXPECT_EQ(RenderSystem::Of(World::Current()).temporariesPooled(), 0);
}

TEST_F(RenderResourceTest, TemporaryKeptPastItsFrameIsWarnedAboutButNotTakenBack) {
    auto held = RenderTexture::GetTemporary(32, 32);
    StepFrames(3);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "not released"));
    EXPECT_NE(RenderTexture::GetTemporary(32, 32), held);
}

TEST_F(RenderResourceTest, PngRoundTripKeepsPixelsAndRowOrder) {
    Texture2D t(3, 2);
    t.SetPixel(0, 0, Color::red());
    t.SetPixel(2, 1, Color::blue());
    std::string error;
    ASSERT_TRUE(Texture2D::WritePng((root / "textures" / "dots.png").string(), 3, 2, t.rgba(), error)) << error;
    auto loaded = Texture2D::Load("dots");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->name, "dots");
    EXPECT_EQ(loaded->GetPixel(0, 0), Color::red());
    EXPECT_EQ(loaded->GetPixel(2, 1), Color::blue());
    EXPECT_EQ(loaded->GetPixel(1, 0), Color::white());
}

TEST_F(RenderResourceTest, MissingDamagedOrUnsafeTextureNamesGiveClearErrors) {
    std::string error;
    EXPECT_FALSE(Texture2D::Load("nothing", &error));
    EXPECT_NE(error.find("nothing.png"), std::string::npos) << error;
    std::ofstream(root / "textures" / "bad.png") << "not a png at all";
    EXPECT_FALSE(Texture2D::Load("bad", &error));
    EXPECT_NE(error.find("bad.png"), std::string::npos) << error;
    EXPECT_FALSE(Texture2D::Load("../outside", &error));
    EXPECT_NE(error.find("not a plain relative name"), std::string::npos) << error;
}

TEST_F(RenderResourceTest, ParticlesEmitAtTheirRateAgeOutAndStop) {
    auto& ps = Make("Smoke").AddComponent<ParticleSystem>();
    ps.emissionRate = 10;
    ps.startLifetime = 0.5f;
    EXPECT_TRUE(ps.isPlaying());
    StepFrames(10, 0.05f); // 0.5 s
    EXPECT_NEAR(ps.particleCount(), 5, 1);
    ps.Stop();
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_TRUE(ps.isAlive());
    StepFrames(12, 0.05f);
    EXPECT_EQ(ps.particleCount(), 0);
    ps.Emit(3);
    EXPECT_EQ(ps.particleCount(), 3);
    ps.maxParticles = 4;
    ps.Emit(10);
    EXPECT_EQ(ps.particleCount(), 4);
}

TEST_F(RenderResourceTest, VideoPlayerStepsThroughFramesAndStopsAtTheEnd) {
    auto& video = Make("Screen").AddComponent<VideoPlayer>();
    std::vector<std::shared_ptr<Texture2D>> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(std::make_shared<Texture2D>(1, 1));
    video.SetFrames(frames);
    video.frameRate = 10;
    video.targetMaterial = std::make_shared<Material>("Unlit/Texture");
    int ends = 0;
    video.loopPointReached = [&](VideoPlayer&) { ++ends; };
    video.Play();
    StepFrames(2, 0.1f);
    EXPECT_EQ(video.frame(), 2);
    EXPECT_EQ(video.targetMaterial->mainTexture(), frames[2]);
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
    video.Play();
    EXPECT_FALSE(video.isPlaying());
}

TEST_F(RenderResourceTest, OverlayHandedOverByProviderReachesTheBackEnd) {
    OverlayDrawList list;
    list.vertices.resize(3);
    list.indices = {0, 1, 2};
    list.batches.push_back({nullptr, true, 1, 2, 3, 4, 0, 3});
    RenderSystem::Of(World::Current()).SetOverlayProvider([&] { return &list; });
    Step();
    const NullRenderBackend& backend = *RenderSystem::Of(World::Current()).nullBackend();
    ASSERT_TRUE(backend.hadOverlay());
    EXPECT_EQ(backend.lastOverlay().batches.at(0).clipWidth, 3);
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
        return &t == target.get() ? &list : nullptr;
    });
    Step();
    const RenderFrame& frame = RenderSystem::Of(World::Current()).nullBackend()->lastFrame();
    ASSERT_EQ(frame.cameras.size(), 2u);
    ASSERT_TRUE(frame.cameras[0].overlay);
    EXPECT_EQ(frame.cameras[0].overlay->indices.size(), 3u);
    EXPECT_EQ(frame.cameras[1].overlay, nullptr);
}

} // namespace
} // namespace nh
