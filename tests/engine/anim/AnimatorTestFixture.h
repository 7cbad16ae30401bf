/*
 * Supplies the controller data and the helpers that the animator tests share. Controller parses a
 * text into an immutable controller, and MakeAnimator puts an Animator with it on a new object in
 * the fixture's world. Expected numbers in the tests derive from the lengths, velocities, event
 * times and fades in this data, so changing a value here changes what they should expect.
 */
#pragma once

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {

// A small controller: a base layer with a looping blended locomotion, a held attack and a 2 s idle;
// a "Hand" layer with two poses driving a bone.
inline const char* TestController = R"({
  "name": "Tester",
  "parameters": [
    {"name": "Forward", "type": "float"},
    {"name": "Turn", "type": "float"},
    {"name": "Attack", "type": "trigger"},
    {"name": "Crouch", "type": "bool"},
    {"name": "Mode", "type": "int", "default": 2},
    {"name": "Rate", "type": "float", "default": 1}
  ],
  "layers": [
    {"name": "Base", "defaultState": "Locomotion",
     "states": [
       {"name": "Locomotion", "tag": "Move", "loop": true, "length": 1,
        "blend": {"type": "1d", "parameter": "Forward", "children": [
          {"threshold": 0, "length": 1, "velocity": [0, 0, 0]},
          {"threshold": 1, "length": 0.5, "velocity": [0, 0, 2], "turn": 90}]},
        "events": [{"time": 0.5, "op": "Footstep", "arg": 1}],
        "transitions": [{"to": "Attack", "conditions": [{"parameter": "Attack"}], "duration": 0.2}]},
       {"name": "Attack", "tag": "Swing", "length": 2,
        "events": [{"time": 0.25, "op": "Swing"}, {"time": 0.75, "op": "Recover"}],
        "transitions": [{"to": "Locomotion", "exitTime": 0.9, "duration": 0.1}]},
       {"name": "Idle", "loop": true, "length": 2, "speedParameter": "Rate"},
       {"name": "Strafe", "loop": true, "length": 1,
        "blend": {"type": "2d", "parameterX": "Turn", "parameterY": "Forward", "children": [
          {"position": [0, 1], "velocity": [0, 0, 1]},
          {"position": [1, 0], "velocity": [1, 0, 0]}]}}
     ]},
    {"name": "Hand", "weight": 0,
     "states": [
       {"name": "Bypass", "length": 1},
       {"name": "HoldBoth", "length": 1, "bones": [
          {"bone": "Hand.R", "keys": [{"time": 0, "position": [0, 1, 0]}, {"time": 1, "position": [0, 2, 0]}]}]}
     ]}
  ]
})";

class AnimatorFixture : public WorldFixture {
protected:
    // A parse failure is recorded with its message but does not stop the test, so the caller then
    // receives a null controller.
    std::shared_ptr<const AnimatorController> Controller(const char* text = TestController) {
        std::string error;
        auto c = AnimatorController::Parse(text, "animators/tester.json", error);
        EXPECT_TRUE(c) << error;
        return c;
    }
    // The character has no children, so the "Hand.R" bone of the default data is not found and a
    // message about it lands in the log. Tests that count warnings clear the log first. The
    // returned reference belongs to the new object and ends with it.
    Animator& MakeAnimator(const char* text = TestController) {
        GameObject& go = Make("character");
        Animator& a = go.AddComponent<Animator>();
        a.SetController(Controller(text));
        return a;
    }
};

} // namespace nh::test
