/*
 * Flies the photo camera: each frame it turns the view, applies the roll, and then moves the rig
 * on the move axes within reach of the player. The arithmetic sits in PhotoCameraStep, which works
 * only from its arguments and returns a leash pull and a motion. The controller gathers the input,
 * applies the pull directly and sends the motion through the character controller when there is
 * one. Looking comes before moving, so the flight follows the direction just turned to.
 */
#include "flow/photo/PhotoCameraController.h"

#include "core/input/MobileController.h"
#include "core/tables/InputNames.h"
#include "core/tables/Tags.h"
#include "engine/base/Log.h"
#include "engine/base/Mathf.h"
#include "engine/base/Quaternion.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Time.h"

NH_REGISTER(PhotoCameraController, "PhotoCameraController")
    .Field("maxDistance", &PhotoCameraController::maxDistance)
    .Field("player", &PhotoCameraController::player)
    .Field("rollHolder", &PhotoCameraController::rollHolder)
    .Field("holder", &PhotoCameraController::holder)
    .Field("characterController", &PhotoCameraController::characterController)
    .Field("mouseLook", &PhotoCameraController::mouseLook)
    .Field("walkSpeed", &PhotoCameraController::walkSpeed)
    .Field("runSpeed", &PhotoCameraController::runSpeed)
    .Field("canControl", &PhotoCameraController::canControl)
    .Op("SetCanControl", &PhotoCameraController::SetCanControl);

PhotoCameraMove PhotoCameraStep(const PhotoCameraInput& input, nh::Vector3 camera, nh::Vector3 player,
                                nh::Vector3 forward, nh::Vector3 right, nh::Vector3 up, float maxDistance,
                                float walkSpeed, float runSpeed, float realDeltaTime) {
    PhotoCameraMove move;
    move.speed = input.run ? runSpeed : walkSpeed;
    float h = input.horizontal, v = input.vertical;
    if (input.touch) {
        // A touch value of 0.05 becomes 0.5, and anything from 0.1 upwards counts as full
        // deflection.
        h = nh::Mathf::Clamp(h * 10, -1.0f, 1.0f);
        v = nh::Mathf::Clamp(v * 10, -1.0f, 1.0f);
    }
    move.inputDir = {h, v};
    // Only vectors longer than 1 are shortened: (1, 1) becomes about (0.71, 0.71), while a
    // half-pushed stick keeps its half speed.
    if (move.inputDir.sqrMagnitude() > 1) move.inputDir = move.inputDir.normalized();

    nh::Vector3 vertical;
    // Up and down held together cancel out. This part is added after the axes are limited, so
    // climbing while flying forward is faster than either alone.
    if (input.up) vertical += up;
    if (input.down) vertical -= up;

    const nh::Vector3 toPlayer = player - camera;
    const float distance = toPlayer.magnitude();
    // With a limit of 8 and a distance of 10, the excess is 2 and the pull 3, which leaves the
    // camera at 7, inside the limit rather than on its edge.
    if (distance > maxDistance) move.leashPull = toPlayer / distance * ((distance - maxDistance) * 1.5f);

    move.motion = (vertical + forward * move.inputDir.y + right * move.inputDir.x) * (realDeltaTime * move.speed);
    return move;
}

void PhotoCameraController::Awake() {
    if (!player)
        if (nh::GameObject* tagged = nh::GameObject::FindWithTag(Tags::Player)) player = &tagged->transform();
    // The photo mode owns the cursor; the look only turns the camera.
    mouseLook.LockCursor = false;
    if (nh::Transform* turned = holder.Get()) mouseLook.Init(*turned, transform());
    gameObject().SetActive(false);
}

// The rig rides on the player's camera between photo sessions: its capsule collides only while the
// camera flies.
void PhotoCameraController::OnEnable() {
    if (nh::CharacterController* body = characterController.Get()) body->SetEnabled(true);
}

void PhotoCameraController::OnDisable() {
    if (nh::CharacterController* body = characterController.Get()) body->SetEnabled(false);
}

void PhotoCameraController::Update() {
    // Without control the camera neither turns, rolls nor flies, and it stays where it is.
    if (!canControl) return;
    const nh::InputPlayer& input = nh::InputSystem::Of(world()).player();
    if (nh::Transform* turned = holder.Get()) mouseLook.LookRotation(*turned, transform());
    rollCamera(input.GetAxis(InputNames::LookPeak));
    handleMovement(input.GetAxis(InputNames::HorizontalMove), input.GetAxis(InputNames::VerticalMove),
                   input.GetButton(InputNames::Run));
}

void PhotoCameraController::rollCamera(float input) {
    if (input == 0) return;
    // The angle is kept as a running total and set outright, so the tilt stays when the axis is
    // let go. An input of 1 on three frames takes it from 0 to -3.
    rollAmount -= input;
    if (nh::Transform* roll = rollHolder.Get())
        roll->SetLocalRotation(nh::Quaternion::AngleAxis(rollAmount, nh::Vector3::forward()));
}

void PhotoCameraController::handleMovement(float horizontal, float vertical, bool run) {
    const nh::InputPlayer& input = nh::InputSystem::Of(world()).player();
    PhotoCameraInput frame;
    frame.horizontal = horizontal;
    frame.vertical = vertical;
    frame.run = run;
    frame.up = input.GetButton(InputNames::Jump);
    frame.down = input.GetButton(InputNames::Crouch);
    frame.touch = MobileController::isTouchControls;
    nh::Log::Info(frame.touch ? "Touch Move" : "Controller Move ", inputDir.x, ", ", inputDir.y);

    nh::Transform& lens = transform();
    nh::CharacterController* body = characterController.Get();
    // The distance is measured from the lens, but the object moved is the one carrying the
    // character controller, so the whole rig follows. Without a controller the lens itself moves.
    nh::Transform& moved = body ? body->transform() : lens;
    // With no player the lens is its own centre, so the distance is 0 and the leash does not pull.
    const nh::Vector3 centre = player ? player->position() : lens.position();
    const PhotoCameraMove move =
        PhotoCameraStep(frame, lens.position(), centre, lens.forward(), lens.right(), lens.up(), maxDistance, walkSpeed,
                        runSpeed, nh::Time::unscaledDeltaTime());
    speed = move.speed;
    inputDir = move.inputDir;
    // The pull sets the position directly and is not stopped by walls; only the motion after it
    // goes through the controller's Move.
    if (move.leashPull.sqrMagnitude() > 0) moved.SetPosition(moved.position() + move.leashPull);
    if (body)
        body->Move(move.motion);
    else
        moved.SetPosition(moved.position() + move.motion);
}
