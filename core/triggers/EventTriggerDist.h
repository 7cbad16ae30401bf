#pragma once

#include "core/tables/Tags.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/reflect/SceneEvent.h"
#include "engine/time/Routine.h"

namespace nh {
class GraphOwner;
class Transform;
} // namespace nh

// Fires `OnEnter` when the watched object (by default the scene object tagged with `tagToTrigger`'s
// name) comes nearer than `dist`, checked every second frame. A state-machine graph on the same object
// that starts on enable sleeps (manual update) from enable until that first entry, then runs normally.
// Without `loop` it fires once: the check ends at the first check after the entry, and a later
// disable/enable keeps `inRange`, so it stays silent. With `loop`, leaving re-arms it.
class EventTriggerDist : public nh::Component {
public:
    Tags::Type tagToTrigger = Tags::Type::Player;
    float dist = 1;
    float delay = 0;    // kept for scene data; not read
    float windDown = 0; // kept for scene data; not read
    bool loop = false;
    bool autoSetDist = false;
    bool isBusy = false; // set in scene data: no distance test runs while it is set
    bool inRange = false;
    nh::SceneEvent OnEnter;
    nh::RoutineHandle updateHandle;
    nh::Ref<nh::Transform> transformCached;
    nh::Ref<nh::Transform> player;
    nh::Ref<nh::GraphOwner> fsm;
    bool ignoreFSMUpdate = false;

    void DisableTrigger();
    bool PlayerInDistance() const { return inRange; }
    void SetAgent(nh::Transform* agent) { player = agent; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void SetupOnce();
    // One distance test; false when the check is over (a one-shot volume that fired).
    bool Check();
    nh::Routine CheckEverySecondFrame();
    bool setUp_ = false;
    bool warnedNoTarget_ = false;
};
