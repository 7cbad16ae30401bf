#pragma once

#include <string>

#include "engine/object/Component.h"

// A static front over the display, look and input settings, talking to the engine and the input maps
// directly and announcing changes through the hub's `Message::Config` events. The game's settings are
// applied by the settings tasks instead; this front acts when a scene holds a `Config` (its start sets
// the defaults) or when code calls it, and keeps the display texts of a settings screen in `Config::Ui`.
class Config : public nh::Component {
public:
    static inline int resolution = 0; // index into the screen's resolutions
    static inline bool crouchLock = false;
    static inline bool speed = false;
    static inline float LookSensitivity = 1;

    struct Ui {
        static inline std::string Quality;
        static inline std::string Resolution;
        static inline std::string FullScreen;
        static inline std::string AntiAliasing;
        static inline std::string Vsync;
        static inline std::string InvertMouse;
        static inline std::string CrouchLock;
        static inline std::string Speed;
        static inline float SensitivityMouse = 0;
        static inline float SensitivityController = 0;
        static inline float CameraSmoothingMouse = 0;
        static inline float CameraSmoothingController = 0;
        static inline std::string VideoFormat;   // never written
        static inline std::string Crt;           // never written
        static inline std::string CameraSetting; // never written
    };

    // The invert flag of the mouse's look-vertical binding on input player 0 (false, and nothing to set,
    // when no mouse map binds it).
    static bool InvertMouse();
    static void SetInvertMouse(bool invert);
    static bool CrouchLock() { return crouchLock; }
    static void SetCrouchLock(bool on);
    static bool Speed() { return speed; }
    static void SetSpeed(bool run);
    static float SensitivityMouse() { return Ui::SensitivityMouse; }
    static void SetSensitivityMouse(float value);
    static float SensitivityController() { return Ui::SensitivityController; }
    static void SetSensitivityController(float value);
    static float CameraSmoothingMouse() { return Ui::CameraSmoothingMouse; }
    static void SetCameraSmoothingMouse(float value);
    static float CameraSmoothingController() { return Ui::CameraSmoothingController; }
    static void SetCameraSmoothingController(float value);
    static int Quality();
    static void SetQuality(int level);
    static void QualityNext();
    static int AntiAlasing();
    static void SetAntiAlasing(int samples);
    static void AntiAlasingNext();
    static int Vsync();
    static void SetVsync(int count);
    static void VsyncNext();
    static bool FullScreen();
    static void SetFullScreen(bool full);
    static void FullscreenNext();
    static void InvertMouseNext() { SetInvertMouse(!InvertMouse()); }
    static void CrouchLockNext() { SetCrouchLock(!CrouchLock()); }
    static void SpeedNext() { SetSpeed(!Speed()); }
    static void ResolutionSetup();
    static void ResolutionNext();
    static void refreshUi();

    // 0 -> 2 -> 4 -> 8 -> 0; any other sample count stays as it is.
    static int NextAntiAliasing(int samples);

protected:
    void Start() override;
};
