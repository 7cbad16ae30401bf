#pragma once

#include <string>
#include <vector>

#include "characters/SightDetectable.h"
#include "characters/dog/ActiveVictimList.h"
#include "core/toolkit/WindDown.h"
#include "engine/base/Vector3.h"
#include "engine/graph/GraphOwner.h"
#include "engine/graph/Task.h"
#include "engine/graph/Value.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"

// The dog's graph tasks. The dog hunts by ear: a noise close to the player or to a living free victim
// alerts it; chained it barks, free it chases what it can see or searches where it heard. All its
// variables are blackboard-bound parameters; the agent is the dog's own object.
namespace GraphTasks {

// The scene's victim list, found on first use and then looked for again at most every RetrySeconds while
// there is none: a search walks every object of the house, and the dog's conditions ask every frame.
class ActiveVictimLookup {
public:
    static constexpr float RetrySeconds = 2.0f;
    std::vector<ActiveVictimList::Victim> Victims(bool activeOnly);

private:
    nh::Ref<nh::Component> found_;
    float nextSearch_ = -1;
};

// Latches a noise heard within [minRange, AggroRange] of the dog whose source is the player or a living
// free victim (within 3 m of the noise), and turns it into the dog's graph events at the next check.
//
// Rules callers rely on:
// - The raw noises and the dog-only noises (the revolver's) are heard from the task's first use; the raw
//   noises only while the task is enabled, again after every enable; scene clean-up drops both.
// - A noise of radius 1 or less, one while winding down (WindDownTime after an accepted noise), chasing,
//   unable to reach, dead, ignoring or cooling down is not heard and clears the latch.
// - Chained (isFree false), the check sends HeardAndSeenEvent for the latch unless the dog is barking,
//   and clears it. Free, it needs isValidPath and no chase, no CantReach and no Cooldown: it chases
//   (isChasing, HeardAndSeenEvent) what it can see, and otherwise sends HeardEvent when Target is not
//   SearchTarget yet; the free branch keeps the latch for the graph to act on.
class DogHeardNoiseAlert : public nh::ConditionTask {
public:
    static constexpr float SourceMatchRange = 3.0f;

    nh::Param<bool> isDead;
    nh::Param<nh::Ref<nh::GameObject>> roarSFX; // kept for graph data
    nh::Param<bool> isFree;
    nh::Param<bool> CantReach;
    nh::Param<float> Cooldown;
    nh::Param<bool> isValidPath;
    nh::Param<bool> isBarking;
    nh::Param<nh::Ref<nh::Transform>> ChaseTarget;
    nh::Param<nh::Ref<nh::Transform>> SearchTarget;
    nh::Param<nh::Ref<nh::Transform>> Target;
    nh::Param<nh::Ref<Detectable::SightDetectable>> TargetDetectable;
    nh::Param<nh::Ref<Detectable::SightDetectable>> Player;
    nh::Param<bool> Ignore;
    nh::Param<bool> isChasing;
    nh::Param<bool> IgnoreDebug; // kept for graph data
    nh::Param<float> AggroRange{15};
    nh::Param<float> minRange;
    nh::Param<float> viewAngle{60};
    nh::Param<nh::LayerMaskBits> sightLayers;
    nh::Param<nh::Vector3> offsetAgent;
    nh::Param<nh::Vector3> offsetTarget;
    nh::Param<nh::Ref<nh::GraphOwner>> dog; // the dog's own owner when empty
    nh::Param<std::string> HeardAndSeenEvent;
    nh::Param<std::string> HeardEvent;
    nh::Param<bool> CanSeePlayer;
    nh::Param<float> WindDownTime{2};
    nh::Param<bool> ignoreLineOfSight;

    ~DogHeardNoiseAlert() override;
    void SendAlert(nh::Vector3 position, float radius);
    bool isAlerted() const { return isAlerted_; }
    bool isWindingDown() const { return windDown_.isRunning(); }
    bool isListening() const { return listening_; }

protected:
    std::string OnInit() override;
    bool OnCheck() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Destroy();
    bool LineOfSight();
    void SendDogEvent(const std::string& name);

    ActiveVictimLookup victims_;
    bool isAlerted_ = false;
    bool listening_ = false;
    bool subscribed_ = false;
    WindDown windDown_;
};

// True once, with Target emptied, when Target is a victim whose health has run out.
class DogCheckTarget : public nh::ConditionTask {
public:
    nh::Param<nh::Ref<nh::Transform>> player;
    nh::Param<nh::Ref<nh::Transform>> Target;

protected:
    bool OnCheck() override;

private:
    ActiveVictimLookup victims_;
};

// The player, or else the first living free victim, within TouchRange of the dog becomes Target, with
// ChaseTarget moved onto it; never while chasing, and not again for the victim already targeted.
class DogTouch : public nh::ConditionTask {
public:
    nh::Param<float> TouchRange{1};
    nh::Param<bool> isChasing;
    nh::Param<nh::Ref<nh::Transform>> ChaseTarget;
    nh::Param<nh::Ref<nh::Transform>> Target;
    nh::Param<nh::Ref<nh::Transform>> Player;
    nh::Param<bool> CantReach; // kept for graph data

protected:
    bool OnCheck() override;

private:
    ActiveVictimLookup victims_;
};

// Counts the patrol cycle (back to 0 at patrolCycleMax) and moves currentPoint to a random patrol point
// other than the current one. Fails with no points.
class DogNextPatrolPoint : public nh::ActionTask {
public:
    nh::Param<nh::Value::List> patrolPoints;
    nh::Param<nh::Ref<nh::Transform>> currentPoint;
    nh::Param<int> patrolCycle;
    nh::Param<int> patrolCycleMax{4};

    // The index drawn next: a uniform draw over the whole list, moved one on (wrapping) when it names the
    // current point.
    static int PickIndex(int count, int drawn, int currentIndex);

protected:
    void OnExecute() override;
};

} // namespace GraphTasks
