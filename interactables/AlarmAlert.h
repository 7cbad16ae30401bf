#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"

namespace OrsolinClone {

// Raises the hub's alarm at a point; the killer's alarm condition heads there.
class AlarmAlert : public nh::Component {
public:
    nh::Ref<nh::Transform> alarmOrigin; // none: the relay's own transform

    // Nothing when no one listens.
    void SendAlert();
};

} // namespace OrsolinClone
