/*
 * Animates lights, transforms and rigid bodies as graph actions. The shared base runs the life
 * cycle: OnExecute asks the concrete action for its tweens through StartTweens, which hands each
 * one to Begin; OnUpdate measures the wait; OnStop kills what the run still owns. The list of ids
 * is the only link between a run and its live tweens, so clearing it sets them free. The
 * registrations at the top make the easing names, the actions and their parameters known to the
 * engine.
 */
#include "flow/tweens/TweenActions.h"

#include "core/language/LanguageData.h"
#include "engine/base/Format.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/graph/Value.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/PhysicsTweens.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Light.h"
#include "engine/render/RenderTweens.h"
#include "engine/tween/TransformTweens.h"

// Pairs each name with its enumerator, so the names do not depend on the enumerators' order or
// numbers; a new easing needs its own entry here.
NH_REGISTER_ENUM_AS(Ease, nh::Ease, "Ease", {"Linear", nh::Ease::Linear}, {"InSine", nh::Ease::InSine},
                    {"OutSine", nh::Ease::OutSine}, {"InOutSine", nh::Ease::InOutSine}, {"InQuad", nh::Ease::InQuad},
                    {"OutQuad", nh::Ease::OutQuad}, {"InOutQuad", nh::Ease::InOutQuad}, {"InCubic", nh::Ease::InCubic},
                    {"OutCubic", nh::Ease::OutCubic}, {"InOutCubic", nh::Ease::InOutCubic},
                    {"InQuart", nh::Ease::InQuart}, {"OutQuart", nh::Ease::OutQuart},
                    {"InOutQuart", nh::Ease::InOutQuart}, {"InQuint", nh::Ease::InQuint},
                    {"OutQuint", nh::Ease::OutQuint}, {"InOutQuint", nh::Ease::InOutQuint},
                    {"InExpo", nh::Ease::InExpo}, {"OutExpo", nh::Ease::OutExpo}, {"InOutExpo", nh::Ease::InOutExpo},
                    {"InCirc", nh::Ease::InCirc}, {"OutCirc", nh::Ease::OutCirc}, {"InOutCirc", nh::Ease::InOutCirc},
                    {"InBack", nh::Ease::InBack}, {"OutBack", nh::Ease::OutBack}, {"InOutBack", nh::Ease::InOutBack},
                    {"InElastic", nh::Ease::InElastic}, {"OutElastic", nh::Ease::OutElastic},
                    {"InOutElastic", nh::Ease::InOutElastic}, {"InBounce", nh::Ease::InBounce},
                    {"OutBounce", nh::Ease::OutBounce}, {"InOutBounce", nh::Ease::InOutBounce});

namespace GraphTasks {

namespace {

// Adds the four parameters inherited from TweenAction and returns the declaration so the caller
// can chain its own. The casts are needed because a pointer to a base member has the base's type,
// while the declaration works with members of T.
template <class T>
nh::TaskRegistry::Declaration<T> Shared(nh::TaskRegistry::Declaration<T> declaration) {
    return declaration.Param("delay", static_cast<nh::Param<float> T::*>(&TweenAction::delay))
        .Param("duration", static_cast<nh::Param<float> T::*>(&TweenAction::duration))
        .Param("easeType", static_cast<nh::Param<nh::Ease> T::*>(&TweenAction::easeType))
        .Param("waitActionFinish", static_cast<nh::Param<bool> T::*>(&TweenAction::waitActionFinish));
}

// Accepts a null agent, so a summary can be printed before one has been found.
std::string AgentName(const nh::Component* agent) { return agent ? agent->gameObject().name() : std::string("null"); }

std::string Printed(const nh::Value& value) { return value.ToString(); }

} // namespace

NH_REGISTER_TASKS(TweenActions) {
    using nh::TaskRegistry;
    Shared(TaskRegistry::Action<TweenLight>("TweenLight"))
        .Param("EndIntensity", &TweenLight::EndIntensity)
        .Param("EndColor", &TweenLight::EndColor);
    Shared(TaskRegistry::Action<TweenPositionLocal>("TweenPositionLocal"))
        .Param("vector", &TweenPositionLocal::vector)
        .Param("relative", &TweenPositionLocal::relative);
    Shared(TaskRegistry::Action<TweenRotationLocal>("TweenRotationLocal"))
        .Param("vector", &TweenRotationLocal::vector)
        .Param("relative", &TweenRotationLocal::relative);
    Shared(TaskRegistry::Action<TweenRigidbody>("TweenRigidbody"))
        .Param("Target", &TweenRigidbody::Target)
        .Param("Pos", &TweenRigidbody::Pos)
        .Param("Rot", &TweenRigidbody::Rot)
        .Param("useSnapping", &TweenRigidbody::useSnapping);
    Shared(TaskRegistry::Action<TweenTransform>("TweenTransform"))
        .Param("Target", &TweenTransform::Target)
        .Param("Pos", &TweenTransform::Pos)
        .Param("Rot", &TweenTransform::Rot)
        .Param("PosOffset", &TweenTransform::PosOffset)
        .Param("useSnapping", &TweenTransform::useSnapping)
        .Param("speedBased", &TweenTransform::speedBased)
        .Param("local", &TweenTransform::local);
}

// Shared steps ---------------------------------------------------------------------------------

void TweenAction::OnExecute() {
    // Begin only appends, so the list must start empty to hold just this run's tweens.
    ids_.clear();
    // Set before StartTweens, which may change it as TweenTransform does; set afterwards, it would
    // undo that choice.
    completeOnEnd_ = true;
    const bool started = StartTweens();
    if (!started || !waitActionFinish.value()) {
        // The tweens run on by themselves: this run no longer owns them.
        ids_.clear();
        // Comes after the list is cleared: OnStop kills every listed tween, which would cut short
        // the ones meant to run on.
        EndAction(true);
        return;
    }
    // Checks the time at once, so a wait of zero seconds need not last until the next update.
    OnUpdate();
}

// The wait covers the delay as well: a duration of 0.5 with a delay of 1 ends at 1.5 seconds. It
// is measured by time alone and does not ask whether the tweens are done.
void TweenAction::OnUpdate() {
    // Game time, like the tweens, so a slowed or frozen clock slows or freezes the wait with them.
    if (elapsedTime() >= duration.value() + delay.value()) EndAction(true);
}

void TweenAction::OnStop(bool interrupted) {
    // At the natural end a tween may be a step short of its end: it finishes there. Stopped early by
    // the graph, the tweens stay where they are.
    for (const std::string& id : ids_) nh::Tweens::Kill(id, !interrupted && completeOnEnd_);
    ids_.clear();
}

// A new id for every tween keeps apart several runs, or several actions on one object, so OnStop
// reaches only its own. Each tween gets the full delay, so those of one action start together
// rather than in turn.
void TweenAction::Begin(nh::Tween tween) {
    ids_.push_back(Tessoral::Tools::Language::NewGuid());
    tween.SetDelay(delay.value()).SetEase(easeType.value()).SetId(ids_.back());
}

// Members --------------------------------------------------------------------------------------

std::string TweenLight::Summary() const {
    return nh::Str("Tween ", AgentName(agent()), " Intensity ", EndIntensity.value(), " Color ",
                   Printed(nh::Value(EndColor.value())));
}

// Intensity and colour run side by side over the same duration. Both start even if the light
// already has these values, so a waiting action always takes its full time.
bool TweenLight::StartTweens() {
    Begin(nh::TweenIntensity(*agent(), EndIntensity.value(), duration.value()));
    Begin(nh::TweenColor(*agent(), EndColor.value(), duration.value()));
    return true;
}

std::string TweenPositionLocal::Summary() const {
    return nh::Str("Tween ", AgentName(agent()), " Local Position ", relative.value() ? "By" : "To", " ",
                   Printed(nh::Value(vector.value())));
}

bool TweenPositionLocal::StartTweens() {
    nh::Transform& moved = *agent();
    // Returning false ends the action without the wait. At (0,1,0) with the same vector, an
    // absolute move has nothing to do, but a relative one goes on to (0,2,0), so this test must
    // not apply to it.
    if (!relative.value() && moved.localPosition() == vector.value()) return false;
    nh::Tween move = nh::TweenLocalMove(moved, vector.value(), duration.value());
    move.SetRelative(relative.value());
    Begin(move);
    return true;
}

std::string TweenRotationLocal::Summary() const {
    return nh::Str("Tween ", AgentName(agent()), " Local Rotation ", relative.value() ? "By" : "To", " ",
                   Printed(nh::Value(vector.value())));
}

bool TweenRotationLocal::StartTweens() {
    nh::Transform& turned = *agent();
    // Compares the angles as numbers, not as orientations: a transform reporting 270 and a vector
    // holding -90 count as different, so a tween starts and the wait runs.
    if (!relative.value() && turned.localEulerAngles() == vector.value()) return false;
    nh::Tween turn = nh::TweenLocalRotate(turned, vector.value(), duration.value());
    turn.SetRelative(relative.value());
    Begin(turn);
    return true;
}

std::string TweenRigidbody::Summary() const {
    const nh::Transform* target = Target.value().Get();
    return nh::Str("Tween ", AgentName(agent()), " Rigidbody ", target ? target->gameObject().name() : "null");
}

// The target's position and angles are read once, at the start; a target moving later is not
// followed. With no target, or with both switches off, no tween begins, yet true is returned and a
// waiting action still lasts its full time.
bool TweenRigidbody::StartTweens() {
    nh::Transform* target = Target.value().Get();
    if (target && Pos.value())
        Begin(nh::TweenMove(*agent(), target->position(), duration.value(), useSnapping.value()));
    if (target && Rot.value()) Begin(nh::TweenRotate(*agent(), target->eulerAngles(), duration.value()));
    return true;
}

std::string TweenTransform::Summary() const {
    const nh::Transform* target = Target.value().Get();
    return nh::Str("Tween ", AgentName(agent()), " Transform ", target ? target->gameObject().name() : "null");
}

bool TweenTransform::StartTweens() {
    nh::Transform& moved = *agent();
    nh::Transform* target = Target.value().Get();
    const bool inLocal = local.value();
    const bool bySpeed = speedBased.value();
    // With a duration of 2 taken as speed, a 10-unit move needs 5 seconds while the wait ends
    // after 2. Completing it then would jump over the remaining distance, so the tween is killed
    // where it stands.
    completeOnEnd_ = !bySpeed;
    if (target && Pos.value()) {
        // The offset is added in the chosen space and is not turned with the target. A local
        // position is relative to the target's own parent, so the two objects meet only if their
        // parents' spaces agree.
        const nh::Vector3 end = (inLocal ? target->localPosition() : target->position()) + PosOffset.value();
        nh::Tween move = inLocal ? nh::TweenLocalMove(moved, end, duration.value(), useSnapping.value())
                                 : nh::TweenMove(moved, end, duration.value(), useSnapping.value());
        move.SetSpeedBased(bySpeed);
        Begin(move);
    }
    if (target && Rot.value()) {
        const nh::Vector3 end = inLocal ? target->localEulerAngles() : target->eulerAngles();
        nh::Tween turn = inLocal ? nh::TweenLocalRotate(moved, end, duration.value())
                                 : nh::TweenRotate(moved, end, duration.value());
        // The same number serves as speed for the turn, so move and turn may finish at different
        // times.
        turn.SetSpeedBased(bySpeed);
        Begin(turn);
    }
    return true;
}

} // namespace GraphTasks
