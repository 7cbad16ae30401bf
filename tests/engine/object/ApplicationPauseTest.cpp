/*
 * Tests how pause and resume messages are sent to the listeners in a world. Components that record
 * their calls show that inactive objects and disabled components hear both messages, in order. A
 * second test has one listener destroy another while the message is going round, and the sender
 * must cope with that.
 */
#include "engine/object/ApplicationPause.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/object/GameObject.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

class PauseRecorder : public Component, public ApplicationPauseListener {
public:
    std::vector<bool> calls;
    void OnApplicationPause(bool paused) override { calls.push_back(paused); }
};

class ApplicationPause_ : public WorldFixture {};

TEST_F(ApplicationPause_, EveryListenerHearsThePauseAndTheReturnInactiveAndDisabledOnesToo) {
    auto& active = Make("Active").AddComponent<PauseRecorder>();
    GameObject& parked = Make("Parked");
    auto& inactive = parked.AddComponent<PauseRecorder>();
    parked.SetActive(false);
    auto& disabled = Make("Disabled").AddComponent<PauseRecorder>();
    disabled.SetEnabled(false);
    // A component that isn't a listener; the sender has to pass over it.
    Make("Plain").AddComponent<Component>();

    SendApplicationPause(world(), true);
    SendApplicationPause(world(), false);

    for (PauseRecorder* recorder : {&active, &inactive, &disabled})
        EXPECT_EQ(recorder->calls, (std::vector<bool>{true, false})) << recorder->name();
}

TEST_F(ApplicationPause_, AListenerDestroyedByAnEarlierOneIsSkippedAndTheRestStillHear) {
    struct Destroyer : Component, ApplicationPauseListener {
        GameObject* victim = nullptr;
        // Destroys at once and not at the end of the frame, so the victim is gone before the
        // sender gets to it.
        void OnApplicationPause(bool) override { world().DestroyImmediate(*victim); }
    };
    auto& first = Make("First").AddComponent<Destroyer>();
    auto& second = Make("Second").AddComponent<PauseRecorder>();
    auto& third = Make("Third").AddComponent<PauseRecorder>();
    first.victim = &second.gameObject();
    SendApplicationPause(world(), true);
    // Only the third recorder is read: the second was destroyed with its object, so the reference
    // to it is dangling by now.
    EXPECT_EQ(third.calls, std::vector<bool>{true});
}

} // namespace
} // namespace nh::test
