#pragma once

#include <string>

#include "engine/graph/Param.h"
#include "engine/graph/Task.h"
#include "engine/object/Ref.h"
#include "engine/tween/Ease.h"
#include "flow/presentation/PresentationTasks.h"

namespace nh {
class Camera;
class Transform;
} // namespace nh

// Graph tasks for the view: the main camera's moves between the player's head and a puzzle's
// viewpoint, its field of view, and remembering where the player and the camera are.
namespace GraphTasks {

enum class CameraMoveState { PuzzlePt = 0, Head = 1 };

// Field of view the player chose in the settings file ("fovCam", 70 when unset).
float PlayerFieldOfView();

// Moves the main camera back into the player's head (Head) or to `CameraPt` (PuzzlePt), and its
// field of view to `FieldOfView`; a field of view of 0 or less is the player's own, so a move left
// with the parameter unset never narrows the view to nothing.
class CameraMoveToPt : public nh::ActionTask {
public:
    nh::Param<CameraMoveState> State{CameraMoveState::PuzzlePt};
    nh::Param<float> FieldOfView{-1.0f};
    nh::Param<float> Duration{1.0f};
    nh::Param<nh::Ease> Ease{nh::Ease::OutQuad};
    nh::Param<nh::Ref<nh::Transform>> CameraPt;
    nh::Param<bool> WaitForFinish{false};
    std::string Summary() const;

protected:
    void OnExecute() override;
    void OnStop(bool interrupted) override;

private:
    DelayedEnd wait_;
};

// Tweens a camera (the main one when none is given) back to the player's field of view over 0.5 s.
class ResetFOV : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::Camera>> camera;

protected:
    void OnExecute() override;
};

// Writes the player's transform (the object tagged "Player") and the main camera's.
class SavePlayerReference : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::Transform>> PlayerSaveAs;
    nh::Param<nh::Ref<nh::Transform>> CameraSaveAs;

protected:
    void OnExecute() override;
};

} // namespace GraphTasks
