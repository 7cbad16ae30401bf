#pragma once

#include <string>
#include <vector>

#include "core/modes/PhotoModeControl.h"
#include "engine/base/Color.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Camera;
class CanvasGroup;
class GameObject;
class Light;
class Selectable;
class Transform;
class OldTvScreenFilter;
class OldTvTubeFilter;
class NtscCrtFilter;
class GrainFilter;
class ColorLookupFilter;
class BlurFilter;
} // namespace nh

class ControlInputDisplay;
class PhotoCameraController;
class VHSPostProcessEffectModified;

// Photo mode of one scene: the game stops, a free camera flies on a leash around the player, the
// interface's sliders and toggles drive the photo camera's screen filters and two extra lights, and the
// interface can be hidden for the shot. It unlocks for good once three camera pieces are found (the count
// lives in the achievement-progress file, so it holds across slots and new games). The player's mode
// machine enters and leaves it on "PhotoMode" through PhotoModeControl.
class PhotoModeManager : public nh::Component, public PhotoModeControl {
public:
    static constexpr const char* PiecesFoundKey = "cameraPiecesFound";
    static constexpr int PiecesNeeded = 3;
    static constexpr const char* SmileAchievement = "Smile";
    static constexpr float ProgressSeconds = 3.0f;
    static constexpr float UnlockSeconds = 5.0f;
    static constexpr float HiddenUiAlpha = 0.3f; // a hidden interface comes back faint
    static constexpr const char* ProgressTextGUID = "7a3c2f10-5b1e-4c8d-9e20-123000000001";
    static constexpr const char* UnlockTextGUID = "7a3c2f10-5b1e-4c8d-9e20-123000000002";

    // The last manager created; null in a scene without photo mode.
    static inline nh::Ref<PhotoModeManager> instance;

    nh::Ref<nh::Camera> DefaultCamera; // the main camera when unset
    nh::Ref<nh::Camera> PhotoModeCamera;
    nh::Ref<::PhotoCameraController> PhotoCameraController;
    float previousTimeScale = 1;
    bool photoModeActive = false;
    bool mouseControls = false;
    bool isUnlocked = false;
    nh::Ref<nh::GameObject> UIHolder;
    nh::Ref<nh::Transform> EffectsHolder;
    nh::Ref<nh::Transform> LightHolder;
    std::vector<nh::Ref<ControlInputDisplay>> controls;
    std::vector<nh::Ref<nh::GameObject>> DisableForPhotoMode;
    nh::Ref<nh::CanvasGroup> UICanvasGroup;
    nh::Ref<nh::GameObject> FirstSelectedUI;
    std::string savePath = "/Photos/"; // kept for the data; no picture is written

    nh::Ref<nh::Light> pointLight;
    std::vector<nh::Ref<nh::Selectable>> pointLightOptions;
    float point_r = 1, point_g = 1, point_b = 1;
    nh::Ref<nh::Light> spotLight;
    std::vector<nh::Ref<nh::Selectable>> spotLightOptions;
    float spot_r = 1, spot_g = 1, spot_b = 1;

    nh::Ref<nh::OldTvScreenFilter> oldTvScreen;
    nh::Ref<nh::OldTvTubeFilter> oldTvTube;
    nh::Ref<VHSPostProcessEffectModified> VHSPostProcess;
    nh::Ref<nh::NtscCrtFilter> crtEffect;
    nh::Ref<nh::GrainFilter> noiseAndGrain;
    nh::Ref<nh::ColorLookupFilter> colorCorrection;
    nh::Ref<nh::BlurFilter> blurOptimized;
    std::vector<nh::Ref<nh::Selectable>> CRTOptions;

    // PhotoModeControl
    bool PhotoModeUnlocked() const override { return isUnlocked; }
    bool PhotoModeActive() const override { return photoModeActive; }
    void SetPhotoMode(bool on) override;
    void CheckIfUnlocked(int piecesFound) override;

    void ForceUnlock() { CheckIfUnlocked(PiecesNeeded); }
    void TogglePhotoMode() { SetPhotoMode(!photoModeActive); }
    void SetAtDefaultCamera();
    void DestroyEvents();
    void SetMouseControls(bool on);
    void ToggleMouseControls() { SetMouseControls(!mouseControls); }
    void ToggleHideUI();
    void TakePicture();
    void ResetAllSettings();
    void ResetSettings(nh::Transform* holder);

    void Desaturation(float value);
    void ChromaticAbberation(float value);
    void Noise(float value);
    void StaticDistortionAmount(float value);
    void StaticVerticalPosition(float value);
    void ScanLinesCount(float value);
    void TubeDistortion(float value);
    void VHSDecayEffect(bool on);
    void CRTEffect(bool on);
    void VideoMode(bool composite);
    void DisplaySize(float value);
    void FourByThreeMode(bool on);
    void SetCurvature(float value);
    void RollingFlicker(bool on);
    void RFNoise(float value);
    void LumaSharpness(float value);
    void OldFilmNoise(bool on);
    void SixteenMMColorCorrection(bool on);
    void BlurAmount(float value);

    void ToggleLight_AreaLight(bool on);
    void SetLightRange_AreaLight(float value);
    void SetLightIntensity_AreaLight(float value);
    void SetLightR_AreaLight(float value);
    void SetLightG_AreaLight(float value);
    void SetLightB_AreaLight(float value);
    void UpdateAreaLight();
    void ToggleLight_SpotLight(bool on);
    void SetLightAngle_SpotLight(float value);
    void SetLightRange_SpotLight(float value);
    void SetLightIntensity_SpotLight(float value);
    void SetLightColor_SpotLight(nh::Color color);
    void SetLightR_SpotLight(float value);
    void SetLightG_SpotLight(float value);
    void SetLightB_SpotLight(float value);
    void UpdateSpotLight();

    // The unlock text's control name: the localized name of the control bound to "PhotoMode", or the
    // touch overlay's photo button when the emulation layout is in use.
    std::string PhotoModeControlName() const;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void SelectFirstUI();
    void SwitchJoystickMaps(bool photoMode);

    std::vector<int> inputHandlers_;
    bool sceneDestroyHeard_ = false;
};
