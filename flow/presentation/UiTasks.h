#pragma once

#include <string>

#include "engine/graph/Param.h"
#include "engine/graph/Task.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"
#include "engine/tween/Ease.h"
#include "flow/presentation/PresentationTasks.h"

namespace nh {
class CanvasGroup;
class Image;
class Text;
} // namespace nh

// Graph tasks that set and fade pieces of the screen: labels, images, canvas groups and the
// screen-blood floor. Each ends at once unless it is told to wait; a target destroyed while it
// fades ends the fade quietly.
namespace GraphTasks {

// Shows the translation of `textGUID`; a GUID with no translation in the active language shows
// `text` instead, so a label never goes blank for want of an entry.
class SetUIText : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::Text>> textUI;
    nh::Param<std::string> text;
    nh::Param<std::string> textGUID;

protected:
    void OnExecute() override;
};

// Tweens the floor of the screen-blood overlay to `Amount` over `Speed` seconds.
class BleedUi : public nh::ActionTask {
public:
    static constexpr const char* BleedBehaviorTweenId = "BleedBehaviorTweenId";
    nh::Param<float> Amount{1.0f};
    nh::Param<float> Speed{1.0f};
    std::string Summary() const;

protected:
    void OnExecute() override;
};

// Moves a canvas group's alpha in a straight line to `EndValue` over `Duration` game seconds; with
// WaitUntilComplete the task ends when the alpha is there. A duration of 0 or less sets it at once.
class CanvasGroupAlphaTween : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::CanvasGroup>> cg;
    nh::Param<float> EndValue{1.0f};
    nh::Param<float> Duration{1.0f};
    nh::Param<bool> WaitUntilComplete{false};
    ~CanvasGroupAlphaTween() override;

protected:
    void OnExecute() override;

private:
    void StopRoutine();
    nh::RoutineHandle routine_;
    unsigned run_ = 0;
};

class ImageUiAlphaTween : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::Image>> Image;
    nh::Param<float> EndValue{1.0f};
    nh::Param<float> Duration{1.0f};
    nh::Param<nh::Ease> TweenEase{nh::Ease::OutQuad};
    nh::Param<bool> WaitUntilComplete{false};
    std::string Summary() const;

protected:
    void OnExecute() override;
    void OnStop(bool interrupted) override;

private:
    DelayedEnd wait_;
};

} // namespace GraphTasks
