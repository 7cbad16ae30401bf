#pragma once

#include "engine/object/Component.h"

// A crawling bug of a swarm. Declared ahead of its behaviour: it is killed through the bug spray's
// kill event, and one that may bite raises Message::HumanoidEvents::SmallDamageEvent with the
// amount 5 when it touches the player.
class BugsAI : public nh::Component {
public:
    bool canDamage = false;
    bool isDead = false;
};
