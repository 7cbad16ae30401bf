#pragma once

#include "engine/object/Component.h"

namespace nh {
class Transform;
}

// A crawling bug of a swarm. It is killed through the bug spray's
// kill event, and one that may bite raises Message::HumanoidEvents::SmallDamageEvent with the
// amount 5 when it touches the player. What exists now is the least the spray needs: the bug hears
// the kill event while enabled and dies when the transform is its own (its object switches off).
class BugsAI : public nh::Component {
public:
    bool canDamage = false;
    bool isDead = false;

    void KillBug(nh::Transform* bug);

protected:
    void OnEnable() override;
    void OnDisable() override;
};
