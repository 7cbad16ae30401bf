/*
 * Graph actions that pass their parameters to the current vibration manager and end in the same
 * call. EndAction stands outside the manager test, so a graph goes on even when there is no
 * manager.
 */
#include "core/haptics/VibrationTask.h"

#include "core/haptics/VibrationManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/graph/TaskRegistry.h"

void VibrationTask::OnExecute() {
    if (VibrationManager* manager = VibrationManager::instance.Get()) manager->Vibrate(value.value(), duration.value());
    EndAction(true);
}

void PlayAudioHaptic::OnExecute() {
    // The parameter holds a general component, so the cast gives null when it is empty or of
    // another type, and that null is passed on.
    if (VibrationManager* manager = VibrationManager::instance.Get())
        manager->ActivateGamepadVibration_Source(dynamic_cast<nh::AudioSource*>(AudioSource.value().Get()));
    EndAction(true);
}

NH_REGISTER_TASKS(Vibration) {
    nh::TaskRegistry::Action<VibrationTask>("VibrationTask")
        .Param("value", &VibrationTask::value)
        .Param("duration", &VibrationTask::duration);
    nh::TaskRegistry::Action<PlayAudioHaptic>("PlayAudioHaptic")
        .Param("AudioSource", &PlayAudioHaptic::AudioSource,
               nh::VarType{nh::VarKind::Component, nh::VarKind::None, "AudioSource"});
}
