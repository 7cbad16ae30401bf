#pragma once

namespace nh {

// Paces a windowed frame loop. Vertical sync paces it when asked for and given; but some displays
// (virtual frame buffers, some drivers) accept the request and never wait. So while sync is asked
// for, the pacer watches the frame rate, and once the frames come much faster than the sync would
// allow, it paces them itself: to the target frame rate, or to the sync's rate when there is none.
class FramePacer {
public:
    struct Frame {
        double start = 0;         // real seconds when this frame began
        double now = 0;           // real seconds now, with the frame's work done
        int targetFrameRate = -1; // frames a second; 0 or less: as fast as allowed
        int vSyncCount = 0;       // refreshes a frame; 0: no sync asked for
        double refreshRate = 0;   // of the display; 0 when it does not say
    };
    // Frames watched before deciding that the display gives no sync.
    static constexpr int FramesToJudgeSync = 30;

    // How long to sleep before the next frame begins.
    double EndFrame(const Frame& frame);

    // False once the frames showed that the display ignores the sync asked for.
    bool vSyncGiven() const { return vSyncGiven_; }
    // Frames a second over the frames of the last second or so; 0 until one has passed.
    double measuredFrameRate() const { return measured_; }

private:
    int judgedFor_ = -1; // the sync count the judgement below was made for
    bool vSyncGiven_ = true;
    int watched_ = 0;
    double watchStart_ = 0;
    double nextFrame_ = 0;
    double rateStart_ = -1;
    int rateFrames_ = 0;
    double measured_ = 0;
};

} // namespace nh
