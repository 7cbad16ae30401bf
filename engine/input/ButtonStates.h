#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace nh {

// The held state of a set of buttons (keys, mouse buttons, pad buttons), fed by the back end's downs
// and ups in the order they happened. Each change is seen for at least one frame: a button that
// changes again within the frame it changed keeps the later change for the next frame. So a tap
// shorter than a frame is still a press (down this frame, up the next), at any frame rate.
class ButtonStates {
public:
    explicit ButtonStates(size_t count = 0) : held_(count), prev_(count), changed_(count) {}

    // Starts a frame: the last frame's states become the previous ones, then each button shows the
    // next change it holds back.
    void NextFrame();
    void Set(size_t index, bool down);
    // Every button up at once and nothing held back (a device that goes away).
    void Clear();

    size_t size() const { return held_.size(); }
    bool held(size_t index) const { return held_[index] != 0; }
    bool pressed(size_t index) const { return held_[index] && !prev_[index]; }
    bool released(size_t index) const { return !held_[index] && prev_[index]; }
    bool anyHeld() const;
    bool anyPressed() const;

private:
    // Changes held back for one button beyond this many collapse into the last one: no player taps
    // that fast, and a flooding device must not grow the queue without end.
    static constexpr size_t MaxHeldBack = 8;

    std::vector<uint8_t> held_, prev_, changed_;
    std::vector<std::pair<size_t, bool>> heldBack_; // in the order they happened
};

} // namespace nh
