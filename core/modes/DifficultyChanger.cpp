/*
 * Shows the object set of the current difficulty and hides the other two. Setup can be repeated
 * freely, since it sets absolute states from the current difficulty; it runs on enable, after a
 * delay from Start, and as a registered operation.
 */
#include "core/modes/DifficultyChanger.h"

#include "core/modes/DifficultyManager.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(DifficultyChanger, "DifficultyChanger")
    .Field("Easy", &DifficultyChanger::Easy)
    .Field("Medium", &DifficultyChanger::Medium)
    .Field("Hard", &DifficultyChanger::Hard)
    .Op("Setup", &DifficultyChanger::Setup);

void DifficultyChanger::Change(const std::vector<nh::Ref<nh::GameObject>>& objects, bool active) {
    for (const auto& ref : objects)
        if (nh::GameObject* object = ref.Get()) object->SetActive(active);
}

void DifficultyChanger::Setup() {
    switch (DifficultyManager::CurrentDifficulty) {
    case DifficultyLevel::Easy:
        // The other sets are hidden before the matching one is shown, so a shared object ends up
        // visible: on Medium, one listed in both Easy and Medium is switched off and then on
        // again.
        Change(Medium, false);
        Change(Hard, false);
        Change(Easy, true);
        break;
    case DifficultyLevel::Medium:
        Change(Easy, false);
        Change(Hard, false);
        Change(Medium, true);
        break;
    case DifficultyLevel::Hard:
        Change(Easy, false);
        Change(Medium, false);
        Change(Hard, true);
        break;
    case DifficultyLevel::Explore: break;
    }
}

void DifficultyChanger::OnEnable() { Setup(); }

void DifficultyChanger::Start() {
    // Stops a routine started earlier, so that no more than one delayed Setup is pending.
    StopRoutine(routine_);
    routine_ = StartRoutine(DelayedSetup());
}

nh::Routine DifficultyChanger::DelayedSetup() {
    co_await nh::WaitSeconds(1.0f);
    // Reads the difficulty afresh, so a change made during the one-second wait is picked up here.
    Setup();
    co_await nh::EndOfFrame();
}
