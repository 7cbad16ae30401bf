#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Routine;
}

namespace OrsolinClone {

class PlayerStates;

// Puts the main camera back in place 1 s (real time) after the last shake, and only while the player is
// in Normal. The first one in a scene wins; later copies destroy their own object.
class CameraShakeFixer : public nh::Component {
public:
    static inline nh::Ref<CameraShakeFixer> instance;

    nh::Ref<PlayerStates> pStates;

    // Restarts the wait: a pending reset is cancelled.
    void StartCameraFix();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    nh::Routine ShakeFix();
};

} // namespace OrsolinClone
