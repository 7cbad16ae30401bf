/*
 * Switches the game in and out of photo mode and applies the settings of its panel to the screen
 * effects and the two lights. Entering swaps the cameras, the interface's input names and the
 * input maps, registers the photo keys and stops time; leaving undoes these. The panel's controls
 * call the registered operations, which write straight to the filter or light they belong to.
 * Whether the mode is unlocked follows from the piece count in the achievement-progress file, read
 * at the start and reported again as pieces are found. DestroyEvents is shared by leaving, the end
 * of a scene and destruction, so it must tolerate being called repeatedly.
 */
#include "flow/photo/PhotoModeManager.h"

#include <cmath>

#include "core/achievements/AchievementManager.h"
#include "core/effects/VHSPostProcessEffectModified.h"
#include "core/hub/Message.h"
#include "core/input/ControllerState.h"
#include "core/input/MobileController.h"
#include "core/language/LanguageController.h"
#include "core/language/LocalizerTool.h"
#include "core/save/SaveFile.h"
#include "core/tables/InputNames.h"
#include "core/tables/Tags.h"
#include "core/ui/ControlInputDisplay.h"
#include "core/util/InstanceParent.h"
#include "core/util/StringExtentions.h"
#include "engine/base/Log.h"
#include "engine/base/StaticResets.h"
#include "engine/input/InputPlayer.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Providers.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraFilter.h"
#include "engine/render/Light.h"
#include "engine/render/Screen.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "flow/photo/PhotoCameraController.h"
#include "flow/photo/QUARL_UIControls.h"

NH_STATIC_RESTORE(PhotoModeManager, Session, PhotoModeManager::instance);

NH_REGISTER(PhotoModeManager, "PhotoModeManager")
    .Field("DefaultCamera", &PhotoModeManager::DefaultCamera)
    .Field("PhotoModeCamera", &PhotoModeManager::PhotoModeCamera)
    .Field("PhotoCameraController", &PhotoModeManager::PhotoCameraController)
    .Field("UIHolder", &PhotoModeManager::UIHolder)
    .Field("EffectsHolder", &PhotoModeManager::EffectsHolder)
    .Field("LightHolder", &PhotoModeManager::LightHolder)
    .Field("controls", &PhotoModeManager::controls)
    .Field("DisableForPhotoMode", &PhotoModeManager::DisableForPhotoMode)
    .Field("UICanvasGroup", &PhotoModeManager::UICanvasGroup)
    .Field("FirstSelectedUI", &PhotoModeManager::FirstSelectedUI)
    .Field("pointLight", &PhotoModeManager::pointLight)
    .Field("pointLightOptions", &PhotoModeManager::pointLightOptions)
    .Field("spotLight", &PhotoModeManager::spotLight)
    .Field("spotLightOptions", &PhotoModeManager::spotLightOptions)
    .Field("oldTvScreen", &PhotoModeManager::oldTvScreen)
    .Field("oldTvTube", &PhotoModeManager::oldTvTube)
    .Field("VHSPostProcess", &PhotoModeManager::VHSPostProcess)
    .Field("crtEffect", &PhotoModeManager::crtEffect)
    .Field("noiseAndGrain", &PhotoModeManager::noiseAndGrain)
    .Field("colorCorrection", &PhotoModeManager::colorCorrection)
    .Field("blurOptimized", &PhotoModeManager::blurOptimized)
    .Field("CRTOptions", &PhotoModeManager::CRTOptions)
    .Op("TogglePhotoMode", &PhotoModeManager::TogglePhotoMode)
    .Op("ForceUnlock", &PhotoModeManager::ForceUnlock)
    .Op("ToggleMouseControls", &PhotoModeManager::ToggleMouseControls)
    .Op("ToggleHideUI", &PhotoModeManager::ToggleHideUI)
    .Op("TakePicture", &PhotoModeManager::TakePicture)
    .Op("ResetAllSettings", &PhotoModeManager::ResetAllSettings)
    .Op("Desaturation", &PhotoModeManager::Desaturation)
    .Op("ChromaticAbberation", &PhotoModeManager::ChromaticAbberation)
    .Op("Noise", &PhotoModeManager::Noise)
    .Op("StaticDistortionAmount", &PhotoModeManager::StaticDistortionAmount)
    .Op("StaticVerticalPosition", &PhotoModeManager::StaticVerticalPosition)
    .Op("ScanLinesCount", &PhotoModeManager::ScanLinesCount)
    .Op("TubeDistortion", &PhotoModeManager::TubeDistortion)
    .Op("VHSDecayEffect", &PhotoModeManager::VHSDecayEffect)
    .Op("CRTEffect", &PhotoModeManager::CRTEffect)
    .Op("VideoMode", &PhotoModeManager::VideoMode)
    .Op("DisplaySize", &PhotoModeManager::DisplaySize)
    .Op("FourByThreeMode", &PhotoModeManager::FourByThreeMode)
    .Op("SetCurvature", &PhotoModeManager::SetCurvature)
    .Op("RollingFlicker", &PhotoModeManager::RollingFlicker)
    .Op("RFNoise", &PhotoModeManager::RFNoise)
    .Op("LumaSharpness", &PhotoModeManager::LumaSharpness)
    .Op("OldFilmNoise", &PhotoModeManager::OldFilmNoise)
    .Op("SixteenMMColorCorrection", &PhotoModeManager::SixteenMMColorCorrection)
    .Op("BlurAmount", &PhotoModeManager::BlurAmount)
    .Op("ToggleLight_AreaLight", &PhotoModeManager::ToggleLight_AreaLight)
    .Op("SetLightRange_AreaLight", &PhotoModeManager::SetLightRange_AreaLight)
    .Op("SetLightIntensity_AreaLight", &PhotoModeManager::SetLightIntensity_AreaLight)
    .Op("SetLightR_AreaLight", &PhotoModeManager::SetLightR_AreaLight)
    .Op("SetLightG_AreaLight", &PhotoModeManager::SetLightG_AreaLight)
    .Op("SetLightB_AreaLight", &PhotoModeManager::SetLightB_AreaLight)
    .Op("ToggleLight_SpotLight", &PhotoModeManager::ToggleLight_SpotLight)
    .Op("SetLightAngle_SpotLight", &PhotoModeManager::SetLightAngle_SpotLight)
    .Op("SetLightRange_SpotLight", &PhotoModeManager::SetLightRange_SpotLight)
    .Op("SetLightIntensity_SpotLight", &PhotoModeManager::SetLightIntensity_SpotLight)
    .Op("SetLightR_SpotLight", &PhotoModeManager::SetLightR_SpotLight)
    .Op("SetLightG_SpotLight", &PhotoModeManager::SetLightG_SpotLight)
    .Op("SetLightB_SpotLight", &PhotoModeManager::SetLightB_SpotLight);

namespace {

nh::InputPlayer* Player0(nh::World& world) { return nh::InputSystem::Of(world).GetPlayer(0); }

// Unset entries are skipped, and only the response to input changes: the controls stay visible.
template <class T>
void SetInteractable(const std::vector<nh::Ref<T>>& controls, bool on) {
    for (const nh::Ref<T>& control : controls)
        if (T* c = control.Get()) c->interactable = on;
}

void SetActive(const nh::Ref<nh::GameObject>& object, bool on) {
    if (nh::GameObject* o = object.Get()) o->SetActive(on);
}

} // namespace

void PhotoModeManager::Awake() {
    instance = this;
    SetActive(UIHolder, false);
    // SetAtDefaultCamera does nothing without a game camera, so the main one is taken while the
    // scene wakes.
    if (!DefaultCamera) DefaultCamera = nh::Camera::main();
    ResetAllSettings();
}

void PhotoModeManager::Start() {
    // The unlock is not stored as such but worked out from the saved count, so it holds in every
    // later session. The message goes out for false as well, which lets listeners set their locked
    // state.
    isUnlocked = SaveFile::GetAchievementFile().Load(PiecesFoundKey, 0) >= PiecesNeeded;
    Message::PhotoModeUnlocked.Raise(isUnlocked);
}

// Offered under its base type, so code that knows only PhotoModeControl can use it. OnDisable
// withdraws it again, so the offer lasts only as long as the manager is enabled.
void PhotoModeManager::OnEnable() { nh::Providers::Of(world()).Provide<PhotoModeControl>(*this); }

void PhotoModeManager::OnDisable() { nh::Providers::Of(world()).Withdraw<PhotoModeControl>(*this); }

void PhotoModeManager::OnDestroy() {
    DestroyEvents();
    // Only the manager that holds the entry clears it, so one being destroyed late does not wipe
    // out its successor.
    if (instance.Get() == this) instance = nullptr;
}

// What the unlock text shows for the photo mode control: a fixed sprite for touch play outside
// VHSMode, otherwise the translated input name from the controller state. With no controller state
// the name passed to the translation is empty.
std::string PhotoModeManager::PhotoModeControlName() const {
    if (MobileController::isTouchControls && !MobileController::VHSMode) return "<sprite=\"EmulatorPrompts\" index=34>";
    const OrsolinClone::ControllerState* state = OrsolinClone::ControllerState::instance.Get();
    const std::string name = state ? state->GetInputName("PhotoMode", true) : std::string();
    return LocalizerTool::GetControllerTranslation(name);
}

// Takes the new total, not an increment. Below the needed count it only shows progress; from there
// on it unlocks and announces it, and since nothing here remembers an earlier unlock, each such
// call announces it again.
void PhotoModeManager::CheckIfUnlocked(int piecesFound) {
    using Tessoral::Tools::Language::LanguageController;
    if (piecesFound < PiecesNeeded) {
        // The check comes first, so no text is looked up when nobody would show it. The total in
        // "/3" is literal text, so a change to PiecesNeeded has to be made here too.
        if (Message::DisplayTextInfo.HasHandlers())
            Message::DisplayTextInfo.Raise(LanguageController::GetStringForEntryByGUID(ProgressTextGUID) +
                                               std::to_string(piecesFound) + "/3",
                                           ProgressSeconds);
        return;
    }
    isUnlocked = true;
    if (Message::PhotoModeUnlocked.HasHandlers()) Message::PhotoModeUnlocked.Raise(true);
    if (Message::DisplayTextInfo.HasHandlers())
        Message::DisplayTextInfo.Raise(
            StringExtentions::FillPlaceholders(LanguageController::GetStringForEntryByGUID(UnlockTextGUID),
                                               {PhotoModeControlName()}),
            UnlockSeconds);
}

// Both directions work as one sequence whose order matters. Entering places the camera before it
// is switched on and saves the time scale last; leaving clears the active flag first, so that
// DestroyEvents does not restore the time scale on its behalf.
void PhotoModeManager::SetPhotoMode(bool on) {
    nh::InputPlayer* player = Player0(world());
    nh::EventSystem& ui = nh::EventSystem::Of(world());
    if (on) {
        photoModeActive = true;
        if (AchievementManager* achievements = AchievementManager::instance.Get())
            achievements->UnlockAchievement(SmileAchievement);
        for (const nh::Ref<nh::GameObject>& object : DisableForPhotoMode) SetActive(object, false);
        Message::MobileInputStateUpdate.Raise(OrsolinClone::PlayerMode::PhotoMode);

        SetActive(UIHolder, true);
        // First placed on the game camera to take over its position and field of view, then moved
        // to another parent so that it can fly free of the player. The local rotation is cleared
        // afterwards, so the manager starts level with its new parent.
        SetAtDefaultCamera();
        InstanceParent* runtime = InstanceParent::i.Get();
        transform().SetParent(runtime ? runtime->Transform.Get() : nullptr, true);
        transform().SetLocalRotation(nh::Quaternion::identity());

        if (nh::Camera* game = DefaultCamera.Get()) game->SetEnabled(false);
        if (nh::Camera* photo = PhotoModeCamera.Get()) {
            photo->SetEnabled(true);
            photo->gameObject().SetActive(true);
        }

        SelectFirstUI();
        // The interface reads its axes and submit button by name, and the names for normal play
        // belong to movement and action. They are set back by hand on leaving, so a change to
        // either set must keep the two in step.
        ui.horizontalAxis = "UIHorizontal";
        ui.verticalAxis = "UIVertical";
        ui.submitButton = "UISubmit";
        Message::Input::UiOnSelectDefault.Raise(FirstSelectedUI.Get());

        // Entering again while handlers are still registered adds none, or one press would call
        // the same toggle twice and cancel itself.
        if (player && inputHandlers_.empty()) {
            nh::Ref<PhotoModeManager> self(this);
            auto add = [&](std::string_view action, void (PhotoModeManager::*handler)()) {
                inputHandlers_.push_back(player->AddInputEventHandler(
                    [self, handler](const nh::InputActionEventData&) {
                        // The handler holds a reference instead of a bare pointer and looks the
                        // manager up at each press, doing nothing when it is null.
                        if (PhotoModeManager* manager = self.Get()) (manager->*handler)();
                    },
                    nh::InputActionEventType::ButtonJustPressed, action));
            };
            add(InputNames::PhotoModeEnableMouse, &PhotoModeManager::ToggleMouseControls);
            add(InputNames::HideUI, &PhotoModeManager::ToggleHideUI);
            add(InputNames::TakePicture, &PhotoModeManager::TakePicture);
        }
        // The flag keeps the subscription single, and DestroyEvents uses it to know whether there
        // is one to remove.
        if (!sceneDestroyHeard_) {
            Message::SceneDestroyEvent.Add(this, &PhotoModeManager::DestroyEvents);
            sceneDestroyHeard_ = true;
        }

        // Each session starts with the camera under control and, outside touch play, the cursor
        // locked, whatever was chosen in the last one.
        SetMouseControls(false);
        SwitchJoystickMaps(true);
        for (const nh::Ref<ControlInputDisplay>& prompt : controls)
            if (ControlInputDisplay* display = prompt.Get())
                display->UpdateStrings(OrsolinClone::ControllerState::Controller);

        // Read just before time stops, so a scale other than 1 is brought back on leaving.
        previousTimeScale = nh::Time::timeScale();
        nh::Time::SetTimeScale(0);
        return;
    }

    photoModeActive = false;
    for (const nh::Ref<nh::GameObject>& object : DisableForPhotoMode) SetActive(object, true);
    SetActive(UIHolder, false);
    SetAtDefaultCamera();
    if (nh::Camera* game = DefaultCamera.Get()) game->SetEnabled(true);
    if (nh::Camera* photo = PhotoModeCamera.Get()) {
        photo->SetEnabled(false);
        photo->gameObject().SetActive(false);
    }
    ui.horizontalAxis = "Strafe";
    ui.verticalAxis = "Move Vertical";
    ui.submitButton = "Action";
    if (player) {
        // This acts on the whole player instead of device by device as on entry, so a controller
        // plugged in during photo mode gets its normal maps too.
        player->SetMapsEnabled(true, Tags::DefaultMaps);
        player->SetMapsEnabled(false, Tags::PhotoModeMaps);
    }
    DestroyEvents();
    // A scale of zero or less, as when photo mode began while time already stood still, would
    // leave the game frozen, so 1 is used instead.
    if (previousTimeScale <= 0) previousTimeScale = 1;
    nh::Time::SetTimeScale(previousTimeScale);
}

// Pads always swap to the photo maps, as the original layout asks; keyboard and mouse swap too, since the
// picture, hide and cursor keys live only on the photo maps and would otherwise be out of reach.
void PhotoModeManager::SwitchJoystickMaps(bool photoMode) {
    nh::InputPlayer* player = Player0(world());
    if (!player) return;
    // The two groups are always set to opposite states, so a device does not have both or neither
    // active. Joysticks go by their own ids, while keyboard and mouse use id 0.
    auto swap = [&](nh::ControllerType type, int id) {
        player->SetMapsEnabled(!photoMode, type, id, Tags::DefaultMaps);
        player->SetMapsEnabled(photoMode, type, id, Tags::PhotoModeMaps);
    };
    for (int joystick : player->joystickIds()) swap(nh::ControllerType::Joystick, joystick);
    if (player->hasKeyboard()) swap(nh::ControllerType::Keyboard, 0);
    if (player->hasMouse()) swap(nh::ControllerType::Mouse, 0);
}

// Attaches the manager to the game camera at its exact position, both as the starting point of a
// flight and as the resting place after it. The field of view is copied each time, so the photo
// view opens with the same framing.
void PhotoModeManager::SetAtDefaultCamera() {
    nh::Camera* game = DefaultCamera.Get();
    if (!game) return;
    transform().SetParent(&game->transform(), false);
    transform().SetLocalPosition(nh::Vector3::zero());
    if (nh::Camera* photo = PhotoModeCamera.Get()) photo->fieldOfView = game->fieldOfView;
}

// Also puts the time scale back: a scene that ends in photo mode would otherwise start the next one
// frozen.
void PhotoModeManager::DestroyEvents() {
    // Without a player there is nothing to remove from, but the list is still emptied, so the next
    // entry registers afresh.
    if (nh::InputPlayer* player = Player0(world()))
        for (int handler : inputHandlers_) player->RemoveInputEventHandler(handler);
    inputHandlers_.clear();
    if (sceneDestroyHeard_) {
        Message::SceneDestroyEvent.Remove(this, &PhotoModeManager::DestroyEvents);
        sceneDestroyHeard_ = false;
    }
    // True only when photo mode is cut short by the scene's end or by destruction, since an
    // orderly exit has cleared the flag already.
    if (photoModeActive) {
        photoModeActive = false;
        nh::Time::SetTimeScale(previousTimeScale > 0 ? previousTimeScale : 1);
    }
}

void PhotoModeManager::SelectFirstUI() {
    if (nh::GameObject* first = FirstSelectedUI.Get()) nh::EventSystem::Of(world()).SetSelectedGameObject(first);
}

// Decides who gets the pointing device. Under touch the cursor is hidden, the camera stays
// controllable and mouseControls is left alone; elsewhere the camera and the cursor take turns.
void PhotoModeManager::SetMouseControls(bool on) {
    nh::InputSystem& input = nh::InputSystem::Of(world());
    ::PhotoCameraController* camera = PhotoCameraController.Get();
    if (MobileController::isTouchControls) {
        input.SetCursorLockMode(nh::CursorLockMode::None);
        input.SetCursorVisible(false);
        if (camera) camera->SetCanControl(true);
        return;
    }
    // The desktop build runs the desktop rule: the mouse works either the camera or the interface.
    mouseControls = on;
    input.SetCursorLockMode(on ? nh::CursorLockMode::None : nh::CursorLockMode::Locked);
    input.SetCursorVisible(on);
    if (camera) camera->SetCanControl(!on);
    // Navigation by keys or pad needs a selected element, and working with the mouse may have left
    // none.
    if (!on) SelectFirstUI();
}

void PhotoModeManager::ToggleHideUI() {
    nh::Log::Info("TOGGLE HIDE UI CALLED");
    nh::CanvasGroup* group = UICanvasGroup.Get();
    if (!group) return;
    // The current alpha serves as the state, so there is no separate flag to keep in step. Hiding
    // leaves the selection alone, while showing selects the first element again.
    if (group->alpha > 0) {
        group->alpha = 0;
        return;
    }
    group->alpha = HiddenUiAlpha;
    SelectFirstUI();
}

// No picture is written: the window's own screenshot key takes it, and the achievement marks the moment.
void PhotoModeManager::TakePicture() {
    if (AchievementManager* achievements = AchievementManager::instance.Get())
        achievements->UnlockAchievement(SmileAchievement);
}

// The stored colour channels return to full before the controls are reset, so a colour slider that
// reports its default combines it with clean values for the other two.
void PhotoModeManager::ResetAllSettings() {
    point_r = point_g = point_b = 1;
    spot_r = spot_g = spot_b = 1;
    ResetSettings(EffectsHolder.Get());
    ResetSettings(LightHolder.Get());
}

// Only direct children of the holder are visited, so a slider or toggle nested deeper keeps its
// setting. A child carrying both gets both reset.
void PhotoModeManager::ResetSettings(nh::Transform* holder) {
    if (!holder) return;
    for (nh::Transform* child : holder->children()) {
        if (auto* slider = child->gameObject().GetComponent<QUARL_UISlider>()) slider->ResetSettings();
        if (auto* toggle = child->gameObject().GetComponent<QUARL_UIToggle>()) toggle->ResetSettings();
    }
}

// Like the other effect setters below, this writes the value as it comes, without limiting it, and
// does nothing when its filter is not assigned. The permitted range is therefore up to the control
// that calls it.
void PhotoModeManager::Desaturation(float value) {
    if (auto* screen = oldTvScreen.Get()) screen->screenSaturation = value;
}
void PhotoModeManager::ChromaticAbberation(float value) {
    if (auto* screen = oldTvScreen.Get()) screen->chromaticAberrationMagnetude = value;
}
void PhotoModeManager::Noise(float value) {
    if (auto* screen = oldTvScreen.Get()) screen->noiseMagnetude = value;
}
void PhotoModeManager::StaticDistortionAmount(float value) {
    if (auto* screen = oldTvScreen.Get()) screen->staticMagnetude = value;
}
void PhotoModeManager::StaticVerticalPosition(float value) {
    if (auto* screen = oldTvScreen.Get()) screen->staticVertical = value;
}
void PhotoModeManager::ScanLinesCount(float value) {
    // The fraction is cut off, not rounded: 240.9 gives 240 lines.
    if (auto* tube = oldTvTube.Get()) tube->scanlineCount = int(value);
}
void PhotoModeManager::TubeDistortion(float value) {
    if (auto* tube = oldTvTube.Get()) tube->radialDistortion = value;
}
void PhotoModeManager::VHSDecayEffect(bool on) {
    if (auto* vhs = VHSPostProcess.Get()) vhs->SetEnabled(on);
}
void PhotoModeManager::CRTEffect(bool on) {
    if (auto* crt = crtEffect.Get()) crt->SetEnabled(on);
    // The options follow the switch even when the filter is missing, so the panel stays in
    // agreement with its own toggle.
    SetInteractable(CRTOptions, on);
}
void PhotoModeManager::VideoMode(bool composite) {
    if (auto* crt = crtEffect.Get()) crt->VideoMode = composite ? 0 : 5;
}
void PhotoModeManager::DisplaySize(float value) {
    nh::NtscCrtFilter* crt = crtEffect.Get();
    if (!crt) return;
    // One value scales both sides from a base of 960 by 480, so the proportions stay 2 to 1: 1.5
    // gives 1440 by 720. A width that reaches the screen's is logged but still applied.
    const float width = value * 960;
    if (width >= float(nh::ScreenSettings::Of(world()).current.width)) nh::Log::Error("Going above screen width");
    crt->DisplaySizeX = int(width);
    crt->DisplaySizeY = int(value * 480);
}
void PhotoModeManager::FourByThreeMode(bool on) {
    // The setting is inverted: the fixed shape is on exactly when stretching to the display is
    // off.
    if (auto* crt = crtEffect.Get()) crt->StretchToDisplay = !on;
}
void PhotoModeManager::SetCurvature(float value) {
    if (auto* crt = crtEffect.Get()) crt->Curvature = value;
}
void PhotoModeManager::RollingFlicker(bool on) {
    if (auto* crt = crtEffect.Get()) crt->EnableRollingFlicker = on;
}
void PhotoModeManager::RFNoise(float value) {
    if (auto* crt = crtEffect.Get()) crt->RFNoise = value;
}
void PhotoModeManager::LumaSharpness(float value) {
    if (auto* crt = crtEffect.Get()) crt->LumaSharpen = value;
}
void PhotoModeManager::OldFilmNoise(bool on) {
    if (auto* grain = noiseAndGrain.Get()) grain->SetEnabled(on);
}
void PhotoModeManager::SixteenMMColorCorrection(bool on) {
    if (auto* lookup = colorCorrection.Get()) lookup->SetEnabled(on);
}
void PhotoModeManager::BlurAmount(float value) {
    nh::BlurFilter* blur = blurOptimized.Get();
    if (!blur) return;
    // Zero or less switches the filter off and leaves its last radius untouched; any positive
    // value switches it on again, so the slider needs no separate toggle.
    if (value <= 0) {
        blur->SetEnabled(false);
        return;
    }
    blur->SetEnabled(true);
    blur->radius = value;
}

void PhotoModeManager::ToggleLight_AreaLight(bool on) {
    // The whole object is switched, not just the light component, so anything else on it goes dark
    // or silent along with it. Range, intensity and colour can still be set while it is off.
    if (nh::Light* light = pointLight.Get()) light->gameObject().SetActive(on);
    SetInteractable(pointLightOptions, on);
}
void PhotoModeManager::SetLightRange_AreaLight(float value) {
    if (nh::Light* light = pointLight.Get()) light->range = value;
}
void PhotoModeManager::SetLightIntensity_AreaLight(float value) {
    if (nh::Light* light = pointLight.Get()) light->intensity = value;
}
void PhotoModeManager::SetLightR_AreaLight(float value) {
    // A slider delivers one channel at a time, so the three are kept here and the full colour is
    // rebuilt after each change. With all at 1, setting red to 0.5 gives (0.5, 1, 1).
    point_r = value;
    UpdateAreaLight();
}
void PhotoModeManager::SetLightG_AreaLight(float value) {
    point_g = value;
    UpdateAreaLight();
}
void PhotoModeManager::SetLightB_AreaLight(float value) {
    point_b = value;
    UpdateAreaLight();
}
void PhotoModeManager::UpdateAreaLight() {
    // Alpha is fixed at 1; brightness is left to the intensity setting.
    if (nh::Light* light = pointLight.Get()) light->color = nh::Color{point_r, point_g, point_b, 1};
}

// The spot light mirrors the area light but has its own object, options and stored channels, so
// the two can be set up independently.
void PhotoModeManager::ToggleLight_SpotLight(bool on) {
    if (nh::Light* light = spotLight.Get()) light->gameObject().SetActive(on);
    SetInteractable(spotLightOptions, on);
}
void PhotoModeManager::SetLightAngle_SpotLight(float value) {
    if (nh::Light* light = spotLight.Get()) light->spotAngle = value;
}
void PhotoModeManager::SetLightRange_SpotLight(float value) {
    if (nh::Light* light = spotLight.Get()) light->range = value;
}
void PhotoModeManager::SetLightIntensity_SpotLight(float value) {
    if (nh::Light* light = spotLight.Get()) light->intensity = value;
}
void PhotoModeManager::SetLightColor_SpotLight(nh::Color color) {
    if (nh::Light* light = spotLight.Get()) light->color = color;
}
void PhotoModeManager::SetLightR_SpotLight(float value) {
    // The channel is stored even when no light is assigned, so a light assigned later takes the
    // full colour at the next change.
    spot_r = value;
    UpdateSpotLight();
}
void PhotoModeManager::SetLightG_SpotLight(float value) {
    spot_g = value;
    UpdateSpotLight();
}
void PhotoModeManager::SetLightB_SpotLight(float value) {
    spot_b = value;
    UpdateSpotLight();
}
void PhotoModeManager::UpdateSpotLight() {
    if (nh::Light* light = spotLight.Get()) light->color = nh::Color{spot_r, spot_g, spot_b, 1};
}
