#pragma once

#include "engine/graph/Param.h"
#include "engine/graph/Task.h"
#include "engine/object/Ref.h"

namespace nh {
class Transform;
}

// Graph tasks that move objects between parents, always keeping their world placement.
namespace GraphTasks {

// Moves the agent under the scene's parent for run-time objects (InstanceParent); without one the
// agent stays where it is.
class SetParentInstance : public nh::ActionTaskOf<nh::Transform> {
protected:
    void OnExecute() override;
};

// Takes the cart off the killer who carries it: only a cart whose parent is `Killer` is detached, then
// placed under the scene's parent for run-time objects when there is one.
class DropCartChangeParent : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::Transform>> Cart;
    nh::Param<nh::Ref<nh::Transform>> Killer;

protected:
    void OnExecute() override;
};

// Parks the cart on the elevator: within `DistanceCheck` metres (inclusive) of it, the cart becomes the
// elevator's child and rides with it.
class ParkCartChangeParent : public nh::ActionTask {
public:
    nh::Param<nh::Ref<nh::Transform>> Cart;
    nh::Param<nh::Ref<nh::Transform>> Elevator;
    nh::Param<float> DistanceCheck{0.0f};

protected:
    void OnExecute() override;
};

} // namespace GraphTasks
