#pragma once

#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/physics/ContactListener.h"
#include "engine/reflect/SceneEvent.h"

class AudioSourceRandom;

namespace nh {
class Collider;
}

namespace OrsolinClone {

class AlarmAlert;

// A pane that shatters when a thrown object ("Scenario") hits it or a shot does. Breaking is loud, and
// the first break of panes sharing one relay raises its alarm.
class BreakableGlass : public nh::Component, public nh::ContactListener {
public:
    nh::Ref<AlarmAlert> firstAlert; // relay raised by the first break only; none: no alarm
    float explosionForce = 10;
    int numberOfFragments = 10;
    nh::Ref<AudioSourceRandom> damagedAudio;
    float AlertRange = 100; // radius of the noise
    bool collisionBreak = true;
    nh::Ref<nh::Collider> collider;
    nh::SceneEvent OnBroken;

    // Breaks the pane once; a broken pane ignores later hits.
    void BreakGlass();
    bool broken() const { return broken_; }
    void GunDamage(nh::Collider* hit, float damage, nh::Vector3 point);

    void OnCollisionEnter(const nh::Collision& collision) override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool broken_ = false;
};

} // namespace OrsolinClone
