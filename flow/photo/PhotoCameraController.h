#pragma once

#include "engine/base/Vector2.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "player/MouseLook.h"

namespace nh {
class CharacterController;
class Transform;
} // namespace nh

// One frame of the free camera's flight, in world terms.
struct PhotoCameraInput {
    float horizontal = 0, vertical = 0; // the move axes
    bool run = false, up = false, down = false;
    bool touch = false; // touch sticks give small values: each axis is scaled by 10 first
};
struct PhotoCameraMove {
    nh::Vector2 inputDir; // the axes as used: clamped for touch, never longer than 1
    float speed = 0;
    nh::Vector3 leashPull; // applied at once, not scaled by time
    nh::Vector3 motion;    // through the character controller
};
// The leash pulls a camera further than `maxDistance` from the player back by 1.5 times the excess, at
// once; then it moves along its own axes at the walk or run speed for `realDeltaTime` seconds.
PhotoCameraMove PhotoCameraStep(const PhotoCameraInput& input, nh::Vector3 camera, nh::Vector3 player,
                                nh::Vector3 forward, nh::Vector3 right, nh::Vector3 up, float maxDistance,
                                float walkSpeed, float runSpeed, float realDeltaTime);

// The photo mode's free camera: it looks with the player's look rules, rolls on "Peak Look" and flies
// with collisions on the move axes, "Jump" and "Crouch", on real time (the game's time stands still in
// photo mode), never straying far from the player. Its own object is the lens; `holder` turns with the
// look and `rollHolder` rolls it; the character controller sits on the rig's root.
class PhotoCameraController : public nh::Component {
public:
    float maxDistance = 8;
    nh::Ref<nh::Transform> player; // the object tagged "Player" when unset
    nh::Ref<nh::Transform> rollHolder;
    nh::Ref<nh::Transform> holder;
    nh::Ref<nh::CharacterController> characterController;
    OrsolinClone::MouseLook mouseLook;
    nh::Vector2 inputDir;
    float speed = 5;
    float walkSpeed = 5;
    float runSpeed = 8;
    float rollAmount = 0;
    bool canControl = true;

    void SetCanControl(bool on) { canControl = on; }
    void rollCamera(float input);
    void handleMovement(float horizontal, float vertical, bool run);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};
