#pragma once

#include "engine/object/Component.h"

// The captives following the player, declared ahead of the characters: the player's hiding and death
// call these. With no followers both do nothing, which is what these bodies do until the followers
// fill them in.
class FollowerSystem : public nh::Component {
public:
    virtual void EveryoneStopFollowing() {}
    virtual void EveryonePanic() {}
};
