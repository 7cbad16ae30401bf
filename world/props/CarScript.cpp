/*
 * Takes rotation over from the navigation agent and eases the object towards its steering point.
 */
#include "world/props/CarScript.h"

#include "engine/base/Quaternion.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Time.h"

NH_REGISTER(CarScript, "CarScript").Field("speed", &CarScript::speed).Field("navAgent", &CarScript::navAgent);

void CarScript::Start() {
    navAgent = gameObject().GetComponent<nh::NavMeshAgent>();
    if (nh::NavMeshAgent* agent = navAgent.Get()) agent->updateRotation = false;
}

void CarScript::Update() {
    nh::NavMeshAgent* agent = navAgent.Get();
    if (!agent) return;
    nh::Transform& t = transform();
    const nh::Vector3 towards = agent->steeringTarget() - t.position();
    // A zero vector gives LookRotation no direction to face.
    if (towards == nh::Vector3::zero()) return;
    // At speed 10 a frame of 0.02 seconds covers a fifth of the remaining angle, so the turn slows
    // as it closes in.
    t.SetRotation(
        nh::Quaternion::Slerp(t.rotation(), nh::Quaternion::LookRotation(towards), speed * nh::Time::deltaTime()));
}
