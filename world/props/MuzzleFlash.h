#pragma once

#include "engine/object/Component.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class Routine;
}

// A gun's flash: each time its object is switched on it turns to a random yaw every frame and switches
// itself off again after `lifeTime` game seconds.
class muzzle_flash : public nh::Component {
public:
    float lifeTime = 0.05f;

protected:
    void OnEnable() override;
    void Update() override;

private:
    nh::Routine Expire();
};
