#pragma once

#include <memory>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class AudioClip;
class AudioSource;
class InputPlayer;
class InputSystem;
class Routine;
struct ControllerInfo;
} // namespace nh

// Controller rumble for the whole game: pulses, constant rumble and silence on motors 0-3 of input
// player 0. The manager that woke last is the one callers reach. Levels are kept to 0..1 (damage may
// ask for more); a pulse of no length rumbles nothing.
class VibrationManager : public nh::Component {
public:
    static inline nh::Ref<VibrationManager> instance;
    static inline bool VibrationEnabled = true;

    nh::RoutineHandle VibCoroutine;
    nh::Ref<nh::AudioSource> vibrationPlayer;
    nh::Ref<nh::AudioSource> speakerPlayer;

    void Vibrate(float value, float duration);
    void VibrateConstant(float value);
    // Stops even while rumble is switched off.
    void StopVibration();
    // Switching on gives a short test pulse.
    void ActivateVibration(bool enabled);
    void ActivateVibrationAudio(const std::shared_ptr<nh::AudioClip>& clip, float volume, bool loop);
    void ActivateVibrationAudio(const std::shared_ptr<nh::AudioClip>& clip) {}
    // Gamepad speaker and audio-driven haptics: not on this platform.
    void ActivateGamepadSpeak(const std::shared_ptr<nh::AudioClip>& clip) {}
    void ActivateGamepadSpeak(const std::shared_ptr<nh::AudioClip>& clip, float volume, bool loop) {}
    void ActivateGamepadVibration_Source(nh::AudioSource* source) {}
    void UpdateController();
    void ControllerConnected(const nh::ControllerInfo& info);
    // Waits the seconds and one frame more.
    static nh::Routine VibrateTiming(float seconds);

    // The input player rumble goes to; null when there is no input system.
    nh::InputPlayer* player() const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    nh::InputSystem* callbackSystem_ = nullptr;
    int connectedCallback_ = 0;
};

// The haptic clips of touch buttons. The desktop has no vibrator: playing one does nothing beyond
// honouring the rumble switch.
struct TouchHaptics {
    // True when a clip would have played (rumble is on).
    static bool PlayButtonClip(const char* clipName);
};
