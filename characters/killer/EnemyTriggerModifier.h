#pragma once

#include <vector>

#include "core/hub/Event.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "engine/time/Routine.h"
#include "engine/time/RoutineHandle.h"

// Keeps its own object (a trigger volume and the like) switched off while a listed enemy stands within
// `distToEnemy`, checking every `updateRate` seconds from the scheduler, so the check goes on while the
// object is off and switches it back on. The killer's graph may switch all of them at once through
// `Message::EnemyTriggersModifiedToggle`; the next check then decides again.
//
// The object is off when any listed enemy is near, whatever the list order, and its state is set once
// per check, only when it changes: switching it off and on within one check would re-run the enable
// and disable of everything on it. Destroyed enemies, and enemies switched off (not in the house), are
// skipped; with no enemy left to measure, the state is left to the global switch.
class EnemyTriggerModifier : public nh::Component {
public:
    float updateRate = 0.5f;
    float distToEnemy = 5;
    std::vector<nh::Ref<nh::Transform>> Enemies;

    void ToggleActive(bool toggle);
    // Ends the checks and the global switch's hold on this object.
    void Stop();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static nh::Routine CheckLoop(nh::Ref<EnemyTriggerModifier> self);
    void Check();

    nh::RoutineHandle checkRoutine_;
    nh::RoutineHandle startDelay_;
    Subscription toggle_;
};
