#pragma once

#include "core/triggers/ManualGraphUpdate.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "engine/time/Routine.h"
#include "engine/time/RoutineHandle.h"

#include "interactables/StateInteractable.h"

// Keeps an interactive object's own state-machine graph in manual update mode and ticks it only on
// request: while the player stays near after an interaction, and for a while around saving and loading.
//
// Rules callers rely on:
// - Set-up (at start, or 2 s later with delaySetup) puts the object's graph owner into manual mode and
//   restarts its graph; an owner that does not start its graph by itself is left alone, and the set-up
//   is tried again at the next request.
// - ManualUpdate ticks the graph every frame, the first at once, while the owner is enabled and the
//   player is within NearDistance (3 m included); at 3.1 m it stops in that frame and the graph holds its
//   state until the next request.
// - TempManualUpdate ticks it every frame for TempSeconds of game time, wherever the player is.
// - One routine serves both requests: when the timed ticking ends with the player near (or a request
//   came in while it ran), it carries on as the near-player ticking instead of freezing the graph in the
//   middle of what it was doing; a timed request while the player is near adds the timer.
class FSMManualUpdate : public nh::Component, public ManualGraphUpdate {
public:
    static constexpr float NearDistance = 3.0f;
    static constexpr float TempSeconds = 5.0f;
    static constexpr float DelaySetupSeconds = 2.0f;

    bool delaySetup = false;
    nh::Ref<nh::GraphOwner> fsm;                                // this object's own, taken at set-up
    nh::Ref<OrsolinClone::StateInteractable> stateInteractable; // this object's own, taken at set-up
    nh::Ref<nh::Transform> player;                              // the object named "Player", taken at set-up
    bool isRunning = false;
    bool isSetup = false;

    void ManualUpdate() override;
    void TempManualUpdate();
    // Sets the owner's update mode, then restarts and starts its graph.
    void ChangeUpdateMode(nh::UpdateMode mode);

    // Takes the parts and puts the graph into manual mode (see above); run by every request until done.
    void Setup();
    // Game time the timed ticking still has.
    float tempRemaining() const { return tempRemaining_; }

protected:
    void Start() override;

private:
    void EnsureTicking();
    bool PlayerNear() const;
    static nh::Routine Ticking(FSMManualUpdate* self);

    nh::RoutineHandle ticking_;
    float tempRemaining_ = 0;
};
