/*
 * Clamps rumble requests and sends one level to four motors of the world's input player. Callers
 * come in through `instance`, which Awake sets and OnDestroy clears. Vibrate and VibrateConstant
 * first check the shared switch, then look the player up anew, so no player pointer is kept
 * between calls. The controller callback is registered in Awake and removed in OnDestroy by its
 * id.
 */
#include "core/haptics/VibrationManager.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/StaticResets.h"
#include "engine/input/InputSystem.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"

NH_STATIC_RESTORE(VibrationManager, Session, VibrationManager::instance, VibrationManager::VibrationEnabled);

namespace {
// A request of 3.0 becomes 1.0, and -0.5 becomes 0.
float Level(float value) {
    if (!(value > 0.0f)) return 0.0f; // NaN too
    return std::min(value, 1.0f);
}
} // namespace

NH_REGISTER(VibrationManager, "VibrationManager")
    .Field("vibrationPlayer", &VibrationManager::vibrationPlayer)
    .Field("speakerPlayer", &VibrationManager::speakerPlayer)
    .Op("VibrateConstant", &VibrationManager::VibrateConstant)
    .Op("StopVibration", &VibrationManager::StopVibration)
    .Op("ActivateVibration", &VibrationManager::ActivateVibration)
    .Op("UpdateController", &VibrationManager::UpdateController);

void VibrationManager::Awake() {
    instance = this;
    UpdateController();
    // The input system outlives every object of its world, so the callback can be removed at destroy.
    callbackSystem_ = &nh::InputSystem::Of(world());
    // The callback captures a Ref and resolves it on each call, where a captured `this` could
    // dangle after the manager is gone.
    nh::Ref<VibrationManager> self(this);
    connectedCallback_ = callbackSystem_->OnControllerConnected([self](const nh::ControllerInfo& info) {
        if (VibrationManager* manager = self.Get()) manager->ControllerConnected(info);
    });
}

void VibrationManager::OnDestroy() {
    if (callbackSystem_) callbackSystem_->RemoveControllerCallback(connectedCallback_);
    callbackSystem_ = nullptr;
    // A newer manager may already have taken `instance`; clearing it without this test would cut
    // callers off from that one.
    if (instance.Get() == this) instance = nullptr;
}

// Rumble always goes to player 0 of the world's input system (see player()), so a new controller
// needs nothing re-taken.
void VibrationManager::UpdateController() {}

void VibrationManager::ControllerConnected(const nh::ControllerInfo&) { UpdateController(); }

nh::InputPlayer* VibrationManager::player() const {
    nh::World* world = &gameObject().world();
    return world ? &nh::InputSystem::Of(*world).player() : nullptr;
}

void VibrationManager::Vibrate(float value, float duration) {
    if (!VibrationEnabled) return;
    // Written as a negation so that a NaN duration is turned away along with zero and negative
    // ones.
    if (!(duration > 0.0f)) return;
    nh::InputPlayer* input = player();
    if (!input) return;
    const float level = Level(value);
    for (int motor = 0; motor < 4; ++motor) input->SetVibration(motor, level, duration);
}

// Passes no duration, unlike Vibrate: VibrationAudio renews the level every update and ends it
// with StopVibration.
void VibrationManager::VibrateConstant(float value) {
    if (!VibrationEnabled) return;
    nh::InputPlayer* input = player();
    if (!input) return;
    const float level = Level(value);
    for (int motor = 0; motor < 4; ++motor) input->SetVibration(motor, level);
}

void VibrationManager::StopVibration() {
    if (nh::InputPlayer* input = player()) input->StopVibration();
}

void VibrationManager::ActivateVibration(bool enabled) {
    // Must be set before the pulse, since Vibrate returns at once while the switch is off.
    VibrationEnabled = enabled;
    if (enabled) Vibrate(0.6f, 0.2f);
}

// The clip gives only its length, not its samples: volume 0.5 with a two-second clip is a steady
// 0.5 for two seconds.
void VibrationManager::ActivateVibrationAudio(const std::shared_ptr<nh::AudioClip>& clip, float volume, bool) {
    if (!clip) return;
    Vibrate(volume, clip->length());
}

nh::Routine VibrationManager::VibrateTiming(float seconds) {
    co_await nh::WaitSeconds(seconds);
    co_await nh::NextFrame();
}

bool TouchHaptics::PlayButtonClip(const char*) { return VibrationManager::VibrationEnabled; }
