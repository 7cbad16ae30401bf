#pragma once

#include <memory>
#include <string>

#include "engine/graph/Task.h"
#include "engine/graph/Value.h"
#include "engine/object/Ref.h"

class Gamma;

namespace nh {
class AudioMixer;
class Camera;
class GameObject;
class MotionBlurFilter;
class Slider;
} // namespace nh

namespace OrsolinClone {
class FirstPersonController;
}

namespace Global::Ui {
class StealthMetersToggle;
}

namespace GraphTasks {

// Takes the settings file into the running game: quality, frame pacing, the touch layout, the
// screen filters, the retro materials, the stealth HUD, look and crouch, the field of view, the UI
// cameras' order, the mixer levels and rumble. The menu's sliders hold the continuous values: the
// task fills them from the file when it starts and, at every run, applies them and writes them back.
// A missing reference skips only its own step.
class UpdatePlayerSettings : public nh::ActionTask {
public:
    // The retro shader's name as materials carry it.
    static constexpr const char* RetroShader = "Retro/Retro3D";
    static constexpr float FovMin = 60;
    static constexpr float FovMaxPerformance = 90;
    static constexpr float SilentDb = -80;
    static constexpr int PerformanceVSync = 2;
    static constexpr int PerformanceFrameRate = 30;

    nh::Param<nh::Ref<nh::Slider>> fovSlider, lookSensitivtySlider, gammaSlider;
    nh::Param<nh::Ref<nh::Slider>> masterAudio, fxAudio, musicAudio, jumpscareAudio, compressionAudio;
    nh::Param<nh::Value::List> CRTOptions, VideoOptions;
    nh::Param<std::shared_ptr<nh::AudioMixer>> audioMixer;
    nh::Param<nh::Ref<Gamma>> gamma;
    nh::Param<nh::Ref<nh::MotionBlurFilter>> motionblur;
    nh::Param<nh::Ref<Global::Ui::StealthMetersToggle>> stealth;
    // The retro shader's name; empty when the game has none, which leaves static meshes alone.
    nh::Param<std::string> Ps1Shader;
    nh::Param<nh::Ref<nh::Camera>> uiCamera, languageCamera;

    bool textureStretchingCached = false;
    nh::Ref<nh::GameObject> player;
    nh::Ref<OrsolinClone::FirstPersonController> firstPersonController;
    // The screen mode the file asked for when the task started: a change made in the menu since is
    // applied to the window; the start-up mode is left to the platform.
    int resolutionApplied = -1;
    bool fullScreenApplied = false;
    // How often the renderers were walked for the stretch value (it is costly: only on a change).
    int stretchUpdates = 0;

    void textureStretchToggle(bool stretch);

protected:
    std::string OnInit() override;
    void OnExecute() override;

private:
    void ApplyFramePacing();
    void ApplyScreenMode();
    void ApplyOptions();
    void ApplyLook();
    void ApplyMixer();
};

} // namespace GraphTasks
