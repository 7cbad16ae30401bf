/*
 * Plays keyframed clips on a small box whose child "Lid" moves, and checks where the lid stands
 * after a known number of frames. Clips come either straight from Lift or from a controller file
 * written to a temporary resource root. Each test starts a clip, steps the fixture's world by
 * fixed frame times, then reads clip state and lid position.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/anim/Animation.h"
#include "engine/data/Resources.h"
#include "engine/object/Transform.h"
#include "tests/support/WorldFixture.h"

namespace nh {
namespace {

// Key times are fractions of the clip, not seconds: 0 is its start and 1 its end, whatever the
// length. The track finds its bone by the name "Lid".
AnimationMotion Lift(float toY, float length) {
    AnimationMotion m;
    m.length = length;
    BoneTrack track{"Lid", {}};
    BoneKey a, b;
    a.time = 0, a.hasPosition = true, a.position = {0, 0, 0};
    b.time = 1, b.hasPosition = true, b.position = {0, toY, 0};
    track.keys = {a, b};
    m.bones.push_back(track);
    return m;
}

class AnimationTest : public test::WorldFixture {
protected:
    // The lid must be a child called "Lid", since the tracks from Lift name that bone. "rattle" is
    // added as a looping clip, "open" as one that ends.
    AnimationTest() : box(Make("box")), lid(Make("Lid", &box.transform())) {
        player = &box.AddComponent<Animation>();
        player->AddClip("open", Lift(1, 1));
        player->AddClip("rattle", Lift(0.5f, 0.5f), true);
    }
    GameObject& box;
    GameObject& lid;
    Animation* player = nullptr;
};

TEST_F(AnimationTest, PlayRunsAClipToItsEndWithItsSpeed) {
    EXPECT_TRUE(player->Play("open"));
    player->GetState("open")->speed = 2;
    // 2 frames of 0.1 s at speed 2 cover 0.4 of the 1 s clip, so the lid is at 0.4. Five more
    // frames run past the end, where the clip stops and the lid stays on the last key.
    StepFrames(2, 0.1f);
    EXPECT_TRUE(lid.transform().localPosition() == Vector3(0, 0.4f, 0));
    StepFrames(5, 0.1f);
    EXPECT_FALSE(player->IsPlaying("open"));
    EXPECT_TRUE(lid.transform().localPosition() == Vector3(0, 1, 0));
    EXPECT_FALSE(player->Play("missing"));
}

TEST_F(AnimationTest, CrossFadeBlendsOutTheOldClip) {
    player->Play("rattle");
    StepFrames(5, 0.1f);
    player->CrossFade("open", 0.4f);
    // Half of the 0.4 s fade has passed, so the new clip weighs 0.5 and both still play.
    StepFrames(2, 0.1f);
    EXPECT_TRUE(player->IsPlaying("open"));
    EXPECT_TRUE(player->IsPlaying("rattle"));
    EXPECT_NEAR(player->GetState("open")->weight, 0.5f, 1e-4);
    StepFrames(2, 0.1f);
    EXPECT_FALSE(player->IsPlaying("rattle"));
    EXPECT_TRUE(player->isPlaying());
}

TEST_F(AnimationTest, ClipsComeFromAControllersFirstLayerWhenScenesNameOne) {
    const std::string previousRoot = Resources::Root();
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("nh-clips-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "animators");
    std::ofstream(root / "animators" / "Bob.json") << R"({"name": "Bob", "layers": [{"name": "Base", "states": [
        {"name": "Idle02", "length": 2, "loop": true, "bones": [{"bone": "Lid", "keys": [
          {"time": 0, "position": [0, 0, 0]}, {"time": 1, "position": [0, 1, 0]}]}]},
        {"name": "Wave", "bones": []}]}]})";
    Resources::SetRoot(root.string());
    struct Case {
        const char* controller;
        int clips;
    } cases[] = {{"Bob", 2}, {"NoSuchController", 0}};
    for (const Case& c : cases) {
        GameObject& figure = Make("Figure");
        // The figure stays inactive until clipsFrom is set, so activation already sees the
        // controller name; the clip count is read with no frame in between.
        figure.SetActive(false);
        Make("Lid", &figure.transform());
        Animation& clips = figure.AddComponent<Animation>();
        clips.clipsFrom = c.controller;
        figure.SetActive(true);
        EXPECT_EQ(clips.clipCount(), c.clips) << c.controller;
        if (c.clips) {
            EXPECT_TRUE(clips.GetState("Idle02")->loop);
            EXPECT_FLOAT_EQ(clips.GetState("Idle02")->length(), 2);
            EXPECT_TRUE(clips.Play("Idle02"));
            StepFrames(10, 0.1f);
            EXPECT_NEAR(figure.transform().GetChild(0)->localPosition().y, 0.5f, 1e-3f);
        } else {
            EXPECT_TRUE(log.Contains("NoSuchController"));
        }
    }
    // The resource root is shared by the whole process, so it is put back for later tests.
    Resources::SetRoot(previousRoot);
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace nh
