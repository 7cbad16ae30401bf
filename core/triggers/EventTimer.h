#pragma once

#include "engine/object/Component.h"
#include "engine/reflect/SceneEvent.h"
#include "engine/time/Routine.h"

// Fires its scene-bound event `delay` scaled seconds after its object is created, enabled or started
// (by `mode`), or after each `sendEvent` from scene data. At most one call is pending: a new one
// replaces it. The pending call belongs to no object, so it fires even if the timer is disabled in the
// meantime; it is dropped only when the timer itself is destroyed.
class EventTimer : public nh::Component {
public:
    enum class ModeType { Start = 0, Enable = 1, Awake = 2 };

    ModeType mode = ModeType::Start;
    float delay = 0;
    nh::SceneEvent timerEvent;
    nh::RoutineHandle delayedHandle;

    void sendEvent();

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;
};
