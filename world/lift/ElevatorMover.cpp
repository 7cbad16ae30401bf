#include "world/lift/ElevatorMover.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"

NH_REGISTER_ENUM(ElevatorState, {"Stationary", ElevatorState::Stationary}, {"Moving", ElevatorState::Moving});

NH_REGISTER(ElevatorMover, "ElevatorMover")
    .Field("state", &ElevatorMover::state)
    .Field("MoveSpeed", &ElevatorMover::MoveSpeed)
    .Field("elevatorDoor", &ElevatorMover::elevatorDoor)
    .Field("topDoor", &ElevatorMover::topDoor)
    .Field("bottomDoor", &ElevatorMover::bottomDoor)
    .Field("ElevatorInside", &ElevatorMover::ElevatorInside)
    .Field("moveSFX", &ElevatorMover::moveSFX)
    .Field("startSFX", &ElevatorMover::startSFX)
    .Field("endSFX", &ElevatorMover::endSFX)
    .Field("alarmSFX", &ElevatorMover::alarmSFX)
    .Field("surface", &ElevatorMover::surface)
    .Field("reachedEnd", &ElevatorMover::reachedEnd)
    .Op("ActivateElevator", &ElevatorMover::ActivateElevator)
    .Op("FinishedMoving", &ElevatorMover::FinishedMoving);

namespace {
void Play(const nh::Ref<nh::AudioSource>& source) {
    if (nh::AudioSource* s = source.Get()) s->Play();
}
} // namespace

void ElevatorMover::ActivateElevator(nh::Ref<nh::Transform> newTarget) {
    nh::Log::Info("Activate Elevator");
    reachedEnd = false;
    StopAllRoutines();
    StartRoutine(MovePlatform(this, newTarget));
}

bool ElevatorMover::CheckIfUseable(const nh::Transform* useablePt) const {
    if (!useablePt) return false;
    return (transform().position() - useablePt->position()).sqrMagnitude() < 1e-10f &&
           state == ElevatorState::Stationary;
}

std::vector<nh::NavMeshAgent*> ElevatorMover::RidingAgents() const {
    std::vector<nh::NavMeshAgent*> riding;
    for (const nh::Ref<nh::NavMeshAgent>& ref : AgentsOnPlatform) {
        nh::NavMeshAgent* a = ref.Get(); // an agent destroyed on board may never have left the volume
        if (a && a->isActiveAndEnabled() && std::find(riding.begin(), riding.end(), a) == riding.end())
            riding.push_back(a);
    }
    return riding;
}

void ElevatorMover::OnTriggerEnter(nh::Collider& other) {
    nh::NavMeshAgent* a = other.gameObject().GetComponent<nh::NavMeshAgent>();
    if (!a) return;
    nh::Log::Info("Add Agent");
    AgentsOnPlatform.emplace_back(a);
    destination = a->destination();
}

void ElevatorMover::OnTriggerExit(nh::Collider& other) {
    nh::NavMeshAgent* a = other.gameObject().GetComponent<nh::NavMeshAgent>();
    if (!a) return;
    nh::Log::Info("Remove Agent");
    auto it = std::find_if(AgentsOnPlatform.begin(), AgentsOnPlatform.end(),
                           [a](const nh::Ref<nh::NavMeshAgent>& r) { return r.Get() == a; });
    if (it != AgentsOnPlatform.end()) AgentsOnPlatform.erase(it);
}

// A component routine: it stops with the platform's object, so `self` is live at every step. The trip
// is one pass that ends at its arrival, so a FinishedMoving right after arriving cannot send the
// platform a second trip's length past its stop.
nh::Routine ElevatorMover::MovePlatform(ElevatorMover* self, nh::Ref<nh::Transform> target) {
    nh::Log::Info("MovePlatform");
    const nh::Transform* goalTransform = target.Get();
    if (!goalTransform) {
        nh::Log::Error("ElevatorMover '", self->name(), "': ActivateElevator was given no stop");
        co_return;
    }
    const nh::Vector3 goal = goalTransform->position();
    self->previousTarget = self->currentTarget;
    self->currentTarget = goal;
    nh::Transform& platform = self->transform();
    const nh::Vector3 toGoal = goal - platform.position();
    const nh::Vector3 direction = toGoal.magnitude() > 1e-5f ? toGoal.normalized() : nh::Vector3::zero();
    const nh::Vector3 step = direction * self->MoveSpeed;

    const nh::Transform* board = self->surface.Get();
    const nh::Vector3 boardPoint = (board ? *board : platform).position();
    for (nh::NavMeshAgent* a : self->RidingAgents()) a->SetDestination(boardPoint);
    Play(self->alarmSFX);
    Play(self->startSFX);

    if (nh::AudioSource* loop = self->moveSFX.Get(); loop && !loop->isPlaying()) loop->Play();
    self->state = ElevatorState::Moving;
    const nh::Transform* inside = self->ElevatorInside.Get();
    const float distance = nh::Vector3::Distance((inside ? *inside : platform).position(), goal);
    // Counted in whole steps (ceil(distance / step)) so that float sums cannot add or drop a frame; a
    // step of no length would never cover the distance, so that trip arrives at once.
    const float stepLength = step.magnitude();
    const int frames = stepLength > 0 ? static_cast<int>(std::ceil(distance / stepLength - 1e-4f)) : 0;
    // An agent held on the lift's link rides with the platform's body; a warp would drop its link.
    for (nh::NavMeshAgent* a : self->RidingAgents())
        if (!a->isOnOffMeshLink()) a->Warp(a->transform().position() + step);
    for (int frame = 0; frame < frames; ++frame) {
        platform.SetPosition(platform.position() + step);
        for (nh::NavMeshAgent* a : self->RidingAgents()) a->SetDestination(a->destination() + step);
        co_await nh::NextFrame();
    }
    Play(self->endSFX);
    if (nh::AudioSource* loop = self->moveSFX.Get()) loop->Stop();
    platform.SetPosition(goal);
    self->state = ElevatorState::Stationary;
    nh::Log::Info("Done moving platform");
    self->reachedEnd = true;
    co_await nh::NextFrame();
}
