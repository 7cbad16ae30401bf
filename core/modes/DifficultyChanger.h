#pragma once

#include <vector>

#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/time/Routine.h"
#include "engine/time/RoutineHandle.h"

// Three object sets, one per difficulty (Explore keeps all three as the scene left them). Set up
// when enabled and again a second after start, once the scene's other start-up has settled.
class DifficultyChanger : public nh::Component {
public:
    std::vector<nh::Ref<nh::GameObject>> Easy;
    std::vector<nh::Ref<nh::GameObject>> Medium;
    std::vector<nh::Ref<nh::GameObject>> Hard;

    void Setup();
    static void Change(const std::vector<nh::Ref<nh::GameObject>>& objects, bool active);

protected:
    void OnEnable() override;
    void Start() override;

private:
    nh::Routine DelayedSetup();
    nh::RoutineHandle routine_;
};
