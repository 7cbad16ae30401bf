/*
 * Checks how the video set-ups are switched and how their name is announced. Effects builds an
 * object with up to three named cameras and a hidden message; a change, by the B key or by
 * changeCamera, shows one camera, hides the others and puts its name in the message. The first
 * change comes by itself in the second frame, so tests step past it before they count anything.
 */
#include "world/maze/VideoEffectsZUV.h"

#include "engine/render/Renderer.h"
#include "tests/world/maze/MazeFixture.h"

namespace nh::test {
namespace {

class VideoEffectsZUVTest : public MazeFixture {
protected:
    VideoEffectsZUV& Effects(int setups) {
        GameObject& go = Make("VideoEffects");
        auto& effects = go.AddComponent<VideoEffectsZUV>();
        const char* names[] = {"CLEAN", "VHS", "CRT"};
        // The list holds three names, so setups must not exceed 3. Camera objects start active,
        // and it takes the first change to hide the ones not chosen.
        for (int i = 0; i < setups; ++i) effects.cameras.push_back(&Make(names[i]));
        // message refers to the latest Effects call, so with two sets in one test it belongs to
        // the second.
        message = &Make("Message").AddComponent<TextMesh>();
        message->gameObject().SetActive(false);
        effects.VideoEffectMessage = message;
        return effects;
    }
    std::vector<bool> Shown(const VideoEffectsZUV& effects) {
        std::vector<bool> out;
        for (const auto& c : effects.cameras) out.push_back(c->activeSelf());
        return out;
    }
    TextMesh* message = nullptr;
};

TEST_F(VideoEffectsZUVTest, TheFirstChangeOneFrameAfterStartShowsTheSecondSetUpAndVideoCyclesAndWraps) {
    VideoEffectsZUV& effects = Effects(3);
    Step(Dt); // starts
    Step(Dt); // the first change
    EXPECT_EQ(Shown(effects), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(message->text, "VHS");
    EXPECT_TRUE(message->gameObject().activeSelf());
    // The first change left index 1, so the presses go to 2, wrap to 0 and end at 1 again.
    for (const char* expected : {"CRT", "CLEAN", "VHS"}) {
        keys().KeyDown("B");
        Step(Dt);
        keys().KeyUp("B");
        Step(Dt);
        EXPECT_EQ(message->text, expected);
    }
    EXPECT_EQ(Shown(effects), (std::vector<bool>{false, true, false}));
}

TEST_F(VideoEffectsZUVTest, OneSetUpStaysShownAndNoneChangesNothing) {
    VideoEffectsZUV& one = Effects(1);
    Steps(3);
    EXPECT_EQ(Shown(one), (std::vector<bool>{true}));
    EXPECT_EQ(one.indexCurrent, 0);
    VideoEffectsZUV& none = Effects(0);
    Steps(3);
    // An empty list has no next index to wrap to, so a direct call must also return without
    // touching the index.
    none.changeCamera();
    EXPECT_EQ(none.indexCurrent, 0);
}

TEST_F(VideoEffectsZUVTest, APressWithinTwoSecondsRestartsTheTwoSecondsOfTheNewName) {
    VideoEffectsZUV& effects = Effects(3);
    Steps(2);
    Seconds(1.5f);
    // This change has to cancel the first name's timer, which would otherwise hide the new name
    // half a second later.
    effects.changeCamera();
    Seconds(1.5f); // 3 s after the first name, 1.5 s after the second
    EXPECT_TRUE(message->gameObject().activeSelf());
    EXPECT_EQ(message->text, "CRT");
    Seconds(0.6f);
    EXPECT_FALSE(message->gameObject().activeSelf());
}

} // namespace
} // namespace nh::test
