#pragma once

#include "core/util/MinMaxPair.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/reflect/SceneEvent.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class GameObject;
}

// Scene scripts that switch objects on and off or rattle them, each an endless scheduler routine in
// scaled seconds until stopped or its object is destroyed. Nothing of them is saved.

// Shows `target1` and `target2` by turns (a failing sign: lit, then dark), each for half a random
// time within `rate`, with a frame between cycles.
class FlickerObjectToggle : public nh::Component {
public:
    nh::Ref<nh::GameObject> target1;
    nh::Ref<nh::GameObject> target2;
    MinMaxPair rate;
    bool playOnAwake = true;
    nh::RoutineHandle flickerRoutine;

    // Starts the flicker unless it runs.
    void Play();
    void Stop();
    // Stops for good: `target1` off, `target2` on.
    void End();

protected:
    void Start() override;
};

// Switches `target` on and off, each state for half a random time within `rate`.
class FlickerObject : public nh::Component {
public:
    nh::Ref<nh::GameObject> target;
    MinMaxPair rate;
    bool playOnAwake = true;
    nh::RoutineHandle flickerRoutine;

    // Starts the flicker unless it runs, so that one Stop always stops it.
    void Play();
    void Stop();

protected:
    void Start() override;
};

// Blinks its own object: off for `rate` seconds, on for `rate` seconds. The routine keeps running
// while the object is off and ends when the object is destroyed.
class BlinkObject : public nh::Component {
public:
    float rate = 0.25f;
    nh::RoutineHandle blinkRoutine;

protected:
    void Start() override;
};

// Moves its object to random offsets from where it stood when enabled, one every `rate` seconds, while
// it is enabled and active.
class Jitter : public nh::Component {
public:
    float rate = 1.0f;
    MinMaxPair xJitter, yJitter, zJitter; // metres
    nh::Vector3 origin;
    nh::RoutineHandle jitterRoutine;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Rattles its object's rotation: turns to random offsets from its start angles, each over `rate`
// seconds; with `jitterTime` above 0 it stops by itself after that long and settles back.
class JitterRot : public nh::Component {
public:
    float rate = 1.0f;
    MinMaxPair xJitter, yJitter, zJitter; // degrees
    float jitterTime = 0.0f;              // 0: until stopped
    bool playOnAwake = false;
    nh::SceneEvent startEvent;
    nh::SceneEvent stopEvent;
    nh::Vector3 origin;
    nh::RoutineHandle jitterRoutine;
    nh::RoutineHandle stopRoutine;

    // Restarts the rattle (and its automatic stop) and raises `startEvent`.
    void Play();
    // Raises `stopEvent` and turns back to the start angles over `rate` seconds.
    void Stop();

protected:
    void Start() override;
};
