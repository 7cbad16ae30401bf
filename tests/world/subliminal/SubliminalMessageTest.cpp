/*
 * Checks that a hidden camera, overlay and shape appear together for a single frame at long
 * intervals and stay hidden otherwise. SetUp builds the whole scene under an inactive root, so a
 * test can still change the message before activating it. The tests then step frame by frame and
 * compare the active flags of the three objects with what the message reports. AllShown and
 * NoneShown are not opposites: a partly shown scene fails both.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "tests/support/WorldFixture.h"
#include "world/subliminal/SubliminalMessage.h"

namespace nh::test {
namespace {

// A hidden camera and canvas among the message's children, two viewpoints and two pictures.
class SubliminalMessageTest : public WorldFixture {
protected:
    void SetUp() override {
        root = &Make("Subliminal");
        root->SetActive(false);
        // The camera and the canvas are children of the root and are not handed to the message,
        // which has to find them itself. The shape stands outside the root and is assigned through
        // `geometry`.
        eye = &Make("Eye", &root->transform());
        eye->AddComponent<Camera>();
        overlay = &Make("Overlay", &root->transform());
        overlay->AddComponent<Canvas>();
        overlay->SetActive(false);
        image = &Make("Picture", &overlay->transform()).AddComponent<Image>();
        shape = &Make("Shape");
        shape->SetActive(false);
        message = &root->AddComponent<SubliminalMessage>();
        message->geometry = shape;
        message->uiImage = image;
        for (Vector3 at : {Vector3{1, 2, 3}, Vector3{-4, 1, 0}}) {
            GameObject& point = Make("Point");
            point.transform().SetPosition(at);
            point.transform().SetRotation(Quaternion::Euler(0, at.x * 10, 0));
            message->camPts.emplace_back(&point.transform());
        }
        for (int i = 0; i < 2; ++i) {
            // The test keeps its own pointers so that it can tell by identity which picture is
            // shown.
            pictures.push_back(std::make_shared<Sprite>());
            message->subliminalSprites.push_back(pictures.back());
        }
    }
    bool AllShown() const { return eye->activeSelf() && overlay->activeSelf() && shape->activeSelf(); }
    bool NoneShown() const { return !eye->activeSelf() && !overlay->activeSelf() && !shape->activeSelf(); }

    GameObject* root = nullptr;
    GameObject* eye = nullptr;
    GameObject* overlay = nullptr;
    GameObject* shape = nullptr;
    Image* image = nullptr;
    SubliminalMessage* message = nullptr;
    std::vector<std::shared_ptr<Sprite>> pictures;
};

TEST_F(SubliminalMessageTest, ByDefaultAPictureFlashesForExactlyOneFrameEveryMinute) {
    root->SetActive(true);
    Step(0.05f);
    EXPECT_EQ(message->camera.Get(), &eye->transform());
    EXPECT_EQ(message->canvas.Get(), overlay);
    EXPECT_FALSE(eye->activeSelf()) << "the camera is hidden from the start";

    std::vector<int> shownFrames;
    // With a wait of one minute, flashes come near 60 and 120 s, so 121 s holds two and stops long
    // before a third.
    for (int frame = 1; frame <= 2420; ++frame) { // 121 s at 0.05 s a frame
        Step(0.05f);
        // Every frame is checked, so the three objects must switch in the same frame as isShowing,
        // in both directions.
        if (!message->isShowing()) {
            EXPECT_TRUE(NoneShown()) << frame;
            continue;
        }
        shownFrames.push_back(frame);
        EXPECT_TRUE(AllShown()) << frame;
        const bool atAPoint = eye->transform().position() == message->camPts[0]->position() ||
                              eye->transform().position() == message->camPts[1]->position();
        EXPECT_TRUE(atAPoint) << frame;
        EXPECT_TRUE(image->sprite == pictures[0] || image->sprite == pictures[1]) << frame;
    }
    // The count also proves the length of a flash: if one lasted two frames, there would be more
    // than two entries.
    ASSERT_EQ(shownFrames.size(), 2u) << "one frame a minute";
    EXPECT_NEAR(float(shownFrames[1] - shownFrames[0]) * 0.05f, 60.0f, 0.1f);
    EXPECT_NEAR(float(shownFrames[0]) * 0.05f, 60.0f, 0.15f);
}

TEST_F(SubliminalMessageTest, WithNothingToShowACycleIsSkippedAndLoggedOnce) {
    struct Case {
        const char* what;
        bool clearPoints, clearPictures;
    };
    for (const Case& c : {Case{"no viewpoints", true, false}, Case{"no pictures", false, true}}) {
        ResetWorld();
        // ResetWorld removes the objects built before the test began, so the scene is built again
        // for each case. The lists are cleared while the root is still inactive.
        SetUp();
        if (c.clearPoints) message->camPts.clear();
        if (c.clearPictures) message->subliminalSprites.clear();
        // 0.01 minutes is 0.6 s, so the 100 frames or 5 s below contain several cycles. A single
        // warning then shows that later cycles stay silent.
        message->waitMinutesRandom = {0.01f, 0.01f};
        root->SetActive(true);
        for (int frame = 0; frame < 100; ++frame) {
            Step(0.05f);
            ASSERT_TRUE(NoneShown()) << c.what;
        }
        EXPECT_EQ(log.Count(LogLevel::Warning), 1) << c.what;
        // Emptied so that the second case counts only its own warning.
        log.Clear();
    }
}

} // namespace
} // namespace nh::test
