#pragma once

#include "core/hub/Event.h"
#include "core/util/Probability.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/physics/ContactListener.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class Animator;
class Collider2D;
class SpriteRenderer;
class Transform;
} // namespace nh

// A floor tile of the arcade maze that may release the killer when the avatar steps on it. Each entry
// rolls spawnProb: a success raises SpawnKillerEvent and opens the killer door nearest the spawn
// point; a failure puts the tile to sleep for winddown seconds. While the killer is out every
// subscribed tile sleeps; they wake the killer's SafeTime after it leaves.
class ZuvSpawnPt : public nh::Component, public nh::ContactListener {
public:
    // Raised with spawnPt when a tile releases the killer. Handlers run in subscription order.
    static inline Event<nh::Transform*> SpawnKillerEvent;

    nh::Ref<nh::Transform> spawnPt;
    Probability::Type spawnProb = Probability::Type::Never0;
    float winddown = 0;
    nh::Ref<nh::SpriteRenderer> door;
    nh::Ref<nh::Animator> doorAnimator;

    // Subscribes the tile to the killer's comings and goings (once, however often its maze loads) and
    // wakes it.
    void SubscribeEvents();
    void DeactivateSpawned(nh::Transform* ignore);
    void DespawnedReactivate(float reactivateTimer);
    bool awake() const;

    void OnTriggerEnter2D(nh::Collider2D& other) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void FindReferences();
    void FindDoor();
    void SleepFor(float seconds);
    void WakeAfter(float seconds);

    nh::Ref<nh::Collider2D> collider;
    nh::Ref<nh::SpriteRenderer> renderer;
    nh::RoutineHandle reactivateHandle;
    bool subscribed_ = false;
};
