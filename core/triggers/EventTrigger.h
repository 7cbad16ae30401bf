#pragma once

#include <string>

#include "core/tables/Tags.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/physics/ContactListener.h"
#include "engine/reflect/SceneEvent.h"

class ManualGraphUpdate;

// Tag-filtered trigger volumes: a contact of the volume's trigger collider with a collider whose tag
// is the name of `tagToTrigger` fires a scene-bound event `delay` scaled seconds later. While `isBusy`
// the gated contacts are dropped; each contact that passes the gate schedules a wind-down that clears
// `isBusy` `windDown` seconds later. The delayed calls belong to no object: they still fire when the
// volume is disabled in the meantime, and are dropped when it is destroyed.
class TagFilteredVolume : public nh::Component, public nh::ContactListener {
public:
    Tags::Type tagToTrigger = Tags::Type::Player;
    float delay = 0;
    float windDown = 0;
    bool isBusy = false;
    nh::SceneEvent OnEnter;
    nh::SceneEvent OnExit;

protected:
    bool Matches(const nh::Collider& other) const;
    // Fires `event` (one of this volume's) `delay` seconds from now, unless the volume is gone by then.
    void FireLater(nh::SceneEvent& event);
    void ScheduleWindDown();
};

// EventTrigger: enter is gated and makes the volume busy when the tag matches; exit is never gated.
// `OnStay` is kept for scene data but never fired.
class EventTrigger : public TagFilteredVolume {
public:
    std::string test; // kept for scene data; not read
    nh::SceneEvent OnStay;

    void OnTriggerEnter(nh::Collider& other) override;
    void OnTriggerExit(nh::Collider& other) override;
};

// Both enter and exit are gated, and any collider at all (a thrown bottle as well as the player) makes
// it busy; only a matching tag fires. So an exit that comes while it is still busy from the entry is
// dropped.
class EventTriggerWithExit : public TagFilteredVolume {
public:
    nh::Ref<ManualGraphUpdate> fsmUpdate; // taken from its own object at start when empty; not otherwise used

    void OnTriggerEnter(nh::Collider& other) override;
    void OnTriggerExit(nh::Collider& other) override;

protected:
    void Start() override;
};

// Enter and stay are gated and make it busy when the tag matches, so `OnStay` fires about once per
// `windDown` while a matching collider stays inside; exit is never gated.
class EventTriggerWithStay : public TagFilteredVolume {
public:
    std::string test; // kept for scene data; not read
    nh::SceneEvent OnStay;

    void OnTriggerEnter(nh::Collider& other) override;
    void OnTriggerStay(nh::Collider& other) override;
    void OnTriggerExit(nh::Collider& other) override;
};
