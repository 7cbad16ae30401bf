#include "engine/time/FramePacer.h"

#include <algorithm>

namespace nh {

namespace {
constexpr double UnknownRefreshRate = 60.0;
} // namespace

double FramePacer::EndFrame(const Frame& frame) {
    if (rateStart_ < 0) rateStart_ = frame.start;
    ++rateFrames_;
    if (frame.start - rateStart_ >= 1.0) {
        measured_ = (rateFrames_ - 1) / (frame.start - rateStart_);
        rateStart_ = frame.start;
        rateFrames_ = 1;
    }

    if (frame.vSyncCount != judgedFor_) {
        judgedFor_ = frame.vSyncCount;
        vSyncGiven_ = true;
        watched_ = 0;
    }
    const double refresh = frame.refreshRate > 0 ? frame.refreshRate : UnknownRefreshRate;
    if (frame.vSyncCount > 0 && vSyncGiven_) {
        if (watched_ == 0) watchStart_ = frame.start;
        if (++watched_ > FramesToJudgeSync) {
            // A synced loop cannot beat the sync's rate; half its frame time leaves room for a
            // display that reports its refresh rate loosely.
            const double synced = frame.vSyncCount / refresh;
            const double perFrame = (frame.start - watchStart_) / FramesToJudgeSync;
            vSyncGiven_ = perFrame >= 0.5 * synced;
            watched_ = 0;
        }
        if (vSyncGiven_) return 0;
    }

    const double rate = frame.targetFrameRate > 0 ? frame.targetFrameRate
                        : frame.vSyncCount > 0    ? refresh / frame.vSyncCount
                                                  : 0;
    if (rate <= 0) return 0;
    const double period = 1.0 / rate;
    // Deadlines follow each other, so sleeps that overshoot a little do not add up; a frame that ran
    // long starts the count afresh instead of hurrying the next ones.
    if (nextFrame_ <= 0 || frame.start - nextFrame_ > period) nextFrame_ = frame.start;
    nextFrame_ += period;
    return std::max(0.0, nextFrame_ - frame.now);
}

} // namespace nh
