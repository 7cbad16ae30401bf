/*
 * Moves the object by an orbit step and then a ground snap each frame.
 */
#include "world/props/SimpleMove.h"

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Time.h"

NH_REGISTER(SimpleMove, "SimpleMove").Field("AngularSpeed", &SimpleMove::AngularSpeed);

void SimpleMove::Update() {
    nh::Transform& t = transform();
    t.RotateAround(nh::Vector3::zero(), nh::Vector3::up(), AngularSpeed * nh::Time::deltaTime());
    nh::RaycastHit hit;
    // When the ray meets nothing, the object keeps the height it had after the turn.
    if (nh::Physics::Raycast(t.position() + nh::Vector3::up(), nh::Vector3::down(), hit)) t.SetPosition(hit.point);
}
