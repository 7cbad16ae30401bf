/*
 * Tweens the main camera between the player's head and a puzzle's viewpoint, brings its field of
 * view back, and stores the player's and camera's transforms for the graph. The tweens run on
 * their own once started: the graph either goes on at once or is held by a DelayedEnd of the same
 * length. The player's field of view is read from the settings at the moment a task needs it, so a
 * changed setting counts from the next run.
 */
#include "flow/presentation/CameraTasks.h"

#include "core/save/SaveFile.h"
#include "core/tables/SaveKeys.h"
#include "engine/base/Format.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTweens.h"
#include "engine/tween/TransformTweens.h"
#include "flow/settings/ConfigDefaults.h"

NH_REGISTER_ENUM_AS(CameraMoveToPtStates, GraphTasks::CameraMoveState, "CameraMoveToPt.States",
                    {"PuzzlePt", GraphTasks::CameraMoveState::PuzzlePt}, {"Head", GraphTasks::CameraMoveState::Head});

namespace GraphTasks {

float PlayerFieldOfView() { return SaveFile::GetConfig().Load<float>(SaveKeys::fovCam, ConfigDefaults::Apply::fovCam); }

void CameraMoveToPt::OnExecute() {
    nh::Camera* camera = nh::Camera::main();
    if (!camera) {
        LogError("finds no main camera to move");
        // The task still ends, so a scene without a main camera doesn't hold the graph here.
        EndAction(true);
        return;
    }
    nh::Transform& view = camera->transform();
    const float duration = Duration.value();
    const nh::Ease ease = Ease.value();
    // Head tweens in local space: zero position and rotation bring the camera onto its parent,
    // even if the parent moves meanwhile. A puzzle point is a world-space target read once here,
    // so a point that moves later isn't followed.
    if (State.value() == CameraMoveState::Head) {
        nh::TweenLocalMove(view, nh::Vector3::zero(), duration).SetEase(ease);
        nh::TweenLocalRotate(view, nh::Vector3::zero(), duration).SetEase(ease);
    } else if (const nh::Transform* point = CameraPt.value().Get()) {
        nh::TweenMove(view, point->position(), duration).SetEase(ease);
        nh::TweenRotate(view, point->eulerAngles(), duration).SetEase(ease);
    } else {
        // Only the move is dropped; the field of view still changes and the wait still runs its
        // full duration.
        LogError("has no camera point to move to");
    }
    // The default of -1 takes the player's setting, while 40 is used as given.
    const float fov = FieldOfView.value() > 0 ? FieldOfView.value() : PlayerFieldOfView();
    nh::TweenFieldOfView(*camera, fov, duration);
    if (!WaitForFinish.value()) {
        EndAction(true);
        return;
    }
    // Timed by the same duration as the tweens, not by their completion.
    wait_.Start(*this, duration);
}

// Drops the pending end, so a stopped run can't end the task later; the tweens themselves aren't
// stopped here.
void CameraMoveToPt::OnStop(bool) { wait_.Cancel(); }

std::string CameraMoveToPt::Summary() const {
    const nh::Transform* point = CameraPt.value().Get();
    const std::string where = State.value() == CameraMoveState::Head ? std::string("Head")
                              : point                                ? point->gameObject().name()
                                                                     : std::string("null");
    // Shows the parameter as set: left at -1 it prints that, not the player's value used at run
    // time.
    return nh::Str("Move camera to <b>", where, "</b>. Fov <b>", FieldOfView.value(), "</b>");
}

void ResetFOV::OnExecute() {
    nh::Camera* target = camera.value().Get();
    if (!target) target = nh::Camera::main();
    if (target)
        nh::TweenFieldOfView(*target, PlayerFieldOfView(), 0.5f);
    else
        LogError("finds no camera to reset");
    EndAction(true);
}

void SavePlayerReference::OnExecute() {
    nh::GameObject* player = nh::GameObject::FindWithTag("Player");
    nh::Camera* camera = nh::Camera::main();
    // A missing player or camera is written as an empty reference, so a transform from an earlier
    // run doesn't linger in the graph.
    PlayerSaveAs.Set(nh::Ref<nh::Transform>(player ? &player->transform() : nullptr));
    CameraSaveAs.Set(nh::Ref<nh::Transform>(camera ? &camera->transform() : nullptr));
    EndAction(true);
}

NH_REGISTER_TASKS(PresentationCamera) {
    using nh::TaskRegistry;
    TaskRegistry::Action<CameraMoveToPt>("CameraMoveToPt")
        .Param("State", &CameraMoveToPt::State)
        .Param("FieldOfView", &CameraMoveToPt::FieldOfView)
        .Param("Duration", &CameraMoveToPt::Duration)
        .Param("Ease", &CameraMoveToPt::Ease)
        .Param("CameraPt", &CameraMoveToPt::CameraPt)
        .Param("WaitForFinish", &CameraMoveToPt::WaitForFinish);
    TaskRegistry::Action<ResetFOV>("ResetFOV").Param("camera", &ResetFOV::camera);
    TaskRegistry::Action<SavePlayerReference>("SavePlayerReference")
        .Param("PlayerSaveAs", &SavePlayerReference::PlayerSaveAs)
        .Param("CameraSaveAs", &SavePlayerReference::CameraSaveAs);
}

} // namespace GraphTasks
