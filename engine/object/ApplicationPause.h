#pragma once

namespace nh {

class World;

// A component that must act when the program is sent to the background (a phone suspending it, the
// window minimised) and when it comes back. The system may end a suspended program without warning,
// so work that must not be lost (a save waiting for its write) is finished on the pause.
class ApplicationPauseListener {
public:
    virtual void OnApplicationPause(bool paused) = 0;

protected:
    ~ApplicationPauseListener() = default;
};

// Tells every live component of the world's loaded scenes that implements ApplicationPauseListener,
// inactive ones included, in scene order. A listener destroyed by an earlier one is skipped.
void SendApplicationPause(World& world, bool paused);

} // namespace nh
