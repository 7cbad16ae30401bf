#pragma once

#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/reflect/SceneEvent.h"

namespace nh {
class Animation;
class GameObject;
} // namespace nh

// Small one-job helpers that level data puts on props.

// Plays the clip "Idle02" of its object's simple clip player, every clip at half speed.
class AnimationLegacyPlayer : public nh::Component {
public:
    nh::Ref<nh::Animation> animation;

protected:
    void Start() override;
};

// Keeps `cameraDistance` metres east of the player at `cameraHeight` metres, following the player's x and
// z every frame (and writing the player's x to the log as it does).
class Dance_mocap_04_follow_player : public nh::Component {
public:
    nh::Ref<nh::GameObject> player;
    float cameraHeight = 10.0f;
    float cameraDistance = 5.0f;

protected:
    void Update() override;
};

// Gives its object's decal a surface offset of its own (0.1 to 1 mm), so that decals laid over each other
// do not flicker.
class DecalPreProcessor : public nh::Component {
protected:
    void Awake() override;
};

// Leaves its parent when it starts, keeping where it is: a piece authored under another that must stay
// put while that one moves.
class Unparent : public nh::Component {
protected:
    void Start() override;
};

// Grows (or shrinks) to `scaleGoal` over `duration` seconds when it starts, then calls `onCompleteEvent`.
class ScaleOnStart : public nh::Component {
public:
    nh::Vector3 scaleGoal{1, 1, 1};
    float duration = 0.5f;
    nh::SceneEvent onCompleteEvent;

protected:
    void Start() override;
};

// For a button's click: a button that was clicked does not stay the selected (highlighted) element.
class DeselectButton : public nh::Component {
public:
    void DeselectClickedButton();
};
