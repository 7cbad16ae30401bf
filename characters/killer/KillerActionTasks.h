#pragma once

#include "characters/victims/Cage.h"
#include "core/audio/AudioSourceRandom.h"
#include "engine/base/Vector2.h"
#include "engine/graph/Task.h"
#include "engine/graph/Value.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "player/Flashlight.h"

namespace GraphTasks {

// The killer's small steps on the house: its hooks, its captives, the cages, the beds the player hides
// under and the traps. Each action does one step and ends with success at once; lists, cages, beds and
// masks are scene and graph data. A missing object in a list is skipped.

// The first hook in list order with something hanging on it: its captive and the captive's body model,
// the hook and its points. False, with nothing written, when no hook is occupied.
class GetChoppingVictimFromPoint : public nh::ConditionTask {
public:
    nh::Param<nh::Ref<nh::GameObject>> ChoosenVictim;
    nh::Param<nh::Ref<nh::Transform>> ChoosenVictimBody;
    nh::Param<nh::Value::List> HookPoints;
    nh::Param<nh::Ref<nh::Transform>> currentHookPoint;
    nh::Param<nh::Ref<nh::Transform>> currentHookModel;
    nh::Param<nh::Ref<nh::Transform>> victimHookPt;
    nh::Param<nh::Ref<nh::Transform>> victimDismemberPt;

protected:
    bool OnCheck() override;
};

// The first hook in list order with nothing on it, and its points. False when every hook is taken.
class GetFreeHookPoint : public nh::ConditionTask {
public:
    nh::Param<nh::Ref<nh::GameObject>> ChoosenVictim; // named by graphs, never written
    nh::Param<nh::Value::List> HookPoints;
    nh::Param<nh::Ref<nh::Transform>> currentHookPoint;
    nh::Param<nh::Ref<nh::Transform>> currentHookModel;
    nh::Param<nh::Ref<nh::Transform>> victimHookPt;
    nh::Param<nh::Ref<nh::Transform>> victimDismemberPt;

protected:
    bool OnCheck() override;
};

// Hangs the captive on the hook: under victimHookPt, held still, with the hook as its hook point and the
// captive's machine sent to Hang. Fails when either is missing or the hook is already taken.
class HangVictimOnHook : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::GameObject>> ChoosenVictim;
    nh::Param<nh::Ref<nh::Transform>> currentHookPoint;

protected:
    void OnExecute() override;
};

class VictimMakePanic : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::GameObject>> ChoosenVictim;

protected:
    void OnExecute() override;
};

class MultipleVictimsMakePanic : public nh::ActionTask {
public:
    nh::Param<nh::Value::List> AllVictims;

protected:
    void OnExecute() override;
};

// The body model of the chosen captive.
class GetVictimBody : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::GameObject>> ChoosenVictim;
    nh::Param<nh::Ref<nh::Transform>> VictimBody;

protected:
    void OnExecute() override;
};

// After a load, ties the graph's captive variables to the captives the creator made again, by object
// name: an old object of the same name is switched off and the spawned one takes its place.
//
// Nothing is done while ChoosenVictim is empty. A variable that already holds the spawned captive
// itself is left alone, so the live captive is never switched off (for the carried and dropped ones
// too, not only the chosen one).
class LoadVictimData : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::GameObject>> ChoosenVictim;
    nh::Param<nh::Ref<nh::Transform>> VictimBody;
    nh::Param<nh::Ref<nh::GameObject>> CarriedVictim;
    nh::Param<nh::Ref<nh::Transform>> CarriedVictimBody;
    nh::Param<nh::Value::List> DroppedVictims;

protected:
    void OnExecute() override;
};

// The first cage in list order that holds a captive: the captive and the cage.
class CheckCages : public nh::ConditionTask {
public:
    nh::Param<nh::Value::List> cages;
    nh::Param<nh::Ref<nh::GameObject>> GotVictim;
    nh::Param<nh::Ref<Cage>> ChoosenCage;

protected:
    bool OnCheck() override;
};

// Takes the captive out of the chosen cage; false (taking nothing) when the cage is empty.
class CheckSpecificCage : public nh::ConditionTask {
public:
    nh::Param<nh::Ref<Cage>> ChoosenCage;

protected:
    bool OnCheck() override;
};

// The house's beds that are not flipped yet, in a shuffled order, and the killer's stand point at each
// (the two lists are parallel). Objects without a bed are skipped. The shuffle draws from a stream
// that follows the run's seed, so a replay turns the beds over in the same order.
class GetUnflippedBeds : public nh::ActionTask {
public:
    nh::Param<nh::Value::List> houseBeds;
    nh::Param<nh::Value::List> unflippedBeds;
    nh::Param<nh::Value::List> unflippedBedsKillerPts;

protected:
    void OnExecute() override;
};

// Asks the bed whose transform BedToFlip is to flip after Delay seconds, over Duration.
class FlipBed : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::Transform>> BedToFlip;
    nh::Param<float> Delay{0};
    nh::Param<float> Duration{1};

protected:
    void OnExecute() override;
};

// Pulls the player out from under the bed: a player hiding less than 3 m from it stands up. A player
// who is not hiding (standing beside the bed) is left alone.
class EjectPlayerIfUnderThisBed : public nh::ActionTask {
public:
    static constexpr float Reach = 3.0f;

    nh::Param<nh::Ref<nh::Transform>> BedToFlip;
    nh::Param<nh::Ref<nh::Transform>> player;

protected:
    void OnExecute() override;
};

// True while count is below the number of unflipped beds.
class CheckFlippedBeds : public nh::ConditionTask {
public:
    nh::Param<nh::Value::List> unflippedBeds;
    nh::Param<int> count;

protected:
    bool OnCheck() override;
};

// True while current is a valid index into the unflipped beds.
class CheckCurrentFlippedBeds : public nh::ConditionTask {
public:
    nh::Param<nh::Value::List> unflippedBeds;
    nh::Param<int> current;

protected:
    bool OnCheck() override;
};

// True when a bear trap lies within 3 m of the killer's chest (1.5 m above its feet), on bearTrapLayers.
class CheckForNearbyBearTraps : public nh::ConditionTask {
public:
    static constexpr float Radius = 3.0f;
    static constexpr float Height = 1.5f;

    nh::Param<nh::LayerMaskBits> bearTrapLayers;

protected:
    bool OnCheck() override;
};

// The number of bear traps set in the house.
class BearTrapsSpawnedCheck : public nh::ActionTask {
public:
    nh::Param<int> SpawnedBearTraps;

protected:
    void OnExecute() override;
};

// Moves target to where the trap that caught the killer is.
class TrappedPositionStore : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::Transform>> target;
    nh::Param<nh::Ref<nh::Transform>> trapTransform;

protected:
    void OnExecute() override;
};

// One step of the killer's scream cycle per execution, always ending with success: ready (a scream at
// the low or the high pitch, chosen by a coin flip), screaming (until the clip has stopped; then a pause
// is drawn between pauseRange x and y) and pausing (until the pause is over). The graph executes it again
// to move it on.
class KillerScreamChange : public nh::ActionTask {
public:
    enum class State { Ready = 0, Screaming = 1, Pausing = 2 };

    nh::Param<nh::Ref<AudioSourceRandom>> scream;
    nh::Param<float> lowPitch{0.9f};
    nh::Param<float> highPitch{1.1f};
    nh::Param<nh::Vector2> pauseRange{nh::Vector2{2, 5}};

    State state() const { return state_; }
    float pauseLength() const { return pauseLength_; }

protected:
    void OnExecute() override;

private:
    float pauseTimer_ = 0;
    float pauseLength_ = 0;
    State state_ = State::Ready;
};

// True once the player has held the gun for `delay` seconds in all. The time adds up over every holding
// and is never reset: once reached, the condition is true at once whenever the player has the gun.
class BabyGunDelay : public nh::ConditionTask {
public:
    nh::Param<bool> playerHasGun;
    nh::Param<float> delay{1};

    float timer() const { return timer_; }

protected:
    bool OnCheck() override;

private:
    float timer_ = 0;
};

// Switches off the player's flashlight (its model and beam, never the player carrying it) and the
// stealth meters' object.
class DisableMeterAndFlashlight : public nh::ActionTask {
public:
    nh::Param<nh::Ref<Flashlight>> flashlight;
    nh::Param<nh::Ref<nh::Component>> metersStealth;

protected:
    void OnExecute() override;
};

} // namespace GraphTasks
