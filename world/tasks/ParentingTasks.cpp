/*
 * Re-parents carts and agents, each time passing true so that they keep their world placement. Two
 * of the tasks get their destination from InstanceParentTransform, the third from a parameter. All
 * of them end with success even when nothing was moved, so a graph cannot use the result to learn
 * whether the parent changed.
 */
#include "world/tasks/ParentingTasks.h"

#include "core/util/InstanceParent.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/object/Transform.h"

namespace GraphTasks {

namespace {

nh::Transform* InstanceParentTransform() {
    InstanceParent* parent = InstanceParent::i.Get();
    if (!parent) return nullptr;
    // The parent component may name another transform to collect objects under; its own transform
    // serves when that is unset.
    return parent->Transform ? parent->Transform.Get() : &parent->transform();
}

} // namespace

void SetParentInstance::OnExecute() {
    if (nh::Transform* parent = InstanceParentTransform()) agent()->SetParent(parent, true);
    EndAction(true);
}

void DropCartChangeParent::OnExecute() {
    nh::Transform* cart = Cart.value().Get();
    nh::Transform* killer = Killer.value().Get();
    // The parent test leaves alone a cart that has already been parked or handed to something
    // else, even if the graph runs this task late.
    if (cart && killer && cart->parent() == killer) {
        // Detached first as a step of its own, so the cart leaves the killer even when there is no
        // run-time parent and then stays at the scene root.
        cart->SetParent(nullptr, true);
        if (nh::Transform* parent = InstanceParentTransform()) cart->SetParent(parent, true);
    }
    EndAction(true);
}

void ParkCartChangeParent::OnExecute() {
    nh::Transform* cart = Cart.value().Get();
    nh::Transform* elevator = Elevator.value().Get();
    // With a `DistanceCheck` of 2, a cart exactly 2 away is parked and one 2.1 away keeps its
    // parent. At the default 0 the two positions must coincide.
    if (cart && elevator && nh::Vector3::Distance(cart->position(), elevator->position()) <= DistanceCheck.value())
        cart->SetParent(elevator, true);
    EndAction(true);
}

NH_REGISTER_TASKS(ParentingTasks) {
    using nh::TaskRegistry;
    TaskRegistry::Action<SetParentInstance>("SetParentInstance");
    TaskRegistry::Action<DropCartChangeParent>("DropCartChangeParent")
        .Param("Cart", &DropCartChangeParent::Cart)
        .Param("Killer", &DropCartChangeParent::Killer);
    TaskRegistry::Action<ParkCartChangeParent>("ParkCartChangeParent")
        .Param("Cart", &ParkCartChangeParent::Cart)
        .Param("Elevator", &ParkCartChangeParent::Elevator)
        .Param("DistanceCheck", &ParkCartChangeParent::DistanceCheck);
}

} // namespace GraphTasks
