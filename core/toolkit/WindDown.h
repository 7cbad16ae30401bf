#pragma once

#include <memory>

// A flag that a wind-down holds up for a while (see Delay::WindDown). Copies share one flag, so the
// holder and the running wind-down always agree, and a wind-down that outlives its holder writes
// into nothing that was freed.
class WindDown {
public:
    bool isRunning() const { return *running_; }
    void SetRunning(bool running) { *running_ = running; }

private:
    friend class Delay;
    std::shared_ptr<bool> running_ = std::make_shared<bool>(false);
};
