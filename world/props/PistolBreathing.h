#pragma once

#include "engine/object/Component.h"
#include "engine/tween/Tween.h"

// A held gun's breathing: a tilt of one degree down about its local x axis over a second and back over the
// next, eased in and out, for as long as the object lives.
class PistolBreathing : public nh::Component {
public:
    ~PistolBreathing() override;
    // Kept for callers; the sway needs no call.
    void breathing() {}

protected:
    void Start() override;

private:
    nh::Tween sway_;
};
