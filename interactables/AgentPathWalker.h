#pragma once

#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class NavMeshAgent;
class Transform;
} // namespace nh

namespace OrsolinClone {

// A stand-in walker for the house until the killer walks it: it sends its crowd agent to each point of
// `waypoints` in turn, back to the first after the last, so a door opener on the same object has doors
// to bump into. Nothing in the game proper uses it.
class AgentPathWalker : public nh::Component {
public:
    std::vector<nh::Ref<nh::Transform>> waypoints;
    float arriveDistance = 0.3f;
    int next = 0;
    nh::Ref<nh::NavMeshAgent> agent;

protected:
    void Start() override;
    void Update() override;

private:
    void SendToNext();
    bool sent_ = false;
};

} // namespace OrsolinClone
