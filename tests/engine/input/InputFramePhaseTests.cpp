/*
 * Checks the order inside one frame: input is read and action handlers run first, then components
 * update and see the same button edge. Both sides append to one event list, which makes the order
 * visible.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/Component.h"
#include "tests/engine/input/InputTestConfig.h"

namespace nh::test {
namespace {

class JumpReader : public Component {
public:
    // Not owned. Update() uses it without a null check, so it must be set before the first Step().
    std::vector<std::string>* events = nullptr;

protected:
    void Update() override {
        events->push_back(InputSystem::Of(World::Current()).player().GetButtonDown("Jump") ? "update: down"
                                                                                           : "update: idle");
    }
};

using FramePhaseTest = InputFixture;

TEST_F(FramePhaseTest, HandlersRunInTheInputPhaseBeforeComponentUpdates) {
    std::vector<std::string> events;
    Make("Reader").AddComponent<JumpReader>().events = &events;
    player().AddInputEventHandler([&](const InputActionEventData&) { events.push_back("handler"); },
                                  InputActionEventType::ButtonJustPressed, "Jump");
    inject().KeyDown("Space");
    Step();
    Step();
    // One press over two frames: the second frame has no new edge, so the handler stays quiet and
    // the component reads idle.
    EXPECT_EQ(events, (std::vector<std::string>{"handler", "update: down", "update: idle"}));
    EXPECT_EQ(input->frameCount(), 2u);
}

} // namespace
} // namespace nh::test
