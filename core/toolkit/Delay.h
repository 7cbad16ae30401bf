#pragma once

#include <functional>

#include "core/toolkit/WindDown.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

class Delay;

// `Delay::i`: the persistent instance. Reaching an operation through it (`Delay::i->Seconds(...)`)
// makes the instance when there is none yet, so no caller finds it empty.
class DelayInstance {
public:
    Delay* operator->() const;
    Delay& operator*() const { return *operator->(); }
    // The recorded instance without making one: null when none lives.
    Delay* Get() const { return recorded_.Get(); }

private:
    friend class Delay;
    nh::Ref<Delay> recorded_;
};

// The persistent delayed-call service. The first instance is kept across scene loads; a later one
// destroys its own object at once. Its callbacks run as routines of this component, so disabling it
// drops every pending callback.
class Delay : public nh::Component {
public:
    static inline DelayInstance i;

    // Calls back one frame from now, on the persistent instance (made on demand when there is none).
    static void OneFrame(std::function<void()> callback);
    // Waits exactly one frame, whatever the count says; callers rely on nothing more.
    void Frames(int frameCount, std::function<void()> callback);
    // Scaled game time: stands still while the time scale is 0.
    void Seconds(float seconds, std::function<void()> callback);
    // Real time since start-up, checked at once and then once a frame: 0 s or less calls back inside
    // this call.
    void SecondsUnscaled(float seconds, std::function<void()> callback);
    // Holds the flag up for that many seconds of scaled time. A second wind-down on the same flag sets
    // it again; whichever finishes first clears it.
    void WindDown(::WindDown windDown, float seconds);

protected:
    void Awake() override;
    void OnDisable() override;
};
