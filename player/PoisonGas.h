#pragma once

#include <array>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Vector2.h"
#include "engine/fsm/StateMachine.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/reflect/SceneEvent.h"
#include "engine/tween/Tween.h"

namespace nh {
class AudioSource;
class Camera;
class GameObject;
class Image;
class ParticleSystem;
class Slider;
} // namespace nh

namespace OrsolinClone {

class fpsHealth;

// The player's breathing. Inside a gassed vent, or with the head under water, the oxygen meter drains,
// the fog closes in with the gas's (or the water's) colour and the screen-blood floor rises; two seconds
// after the meter is empty the player dies. Breathing again refills the meter and lowers the floor.
//
// The vent volumes, the gas switch and the water zones reach it through the hub only. The fog is the
// player camera's (pReferences.camera, else the main camera): its start and end at Start are the
// distances restored when breathing resumes.
class PoisonGas : public nh::Component {
public:
    enum class States { Normal = 0, CantBreathe = 1, Dead = 2 };

    // The first one that woke; a later one does not replace it.
    static inline nh::Ref<PoisonGas> Instance;

    static constexpr float EasyDrainRate = 0.025f;      // 40 s to empty a full meter in gas
    static constexpr float EasyWaterDrainRate = 0.005f; // 200 s under water
    static constexpr float DeathDelay = 2.0f;           // seconds with an empty meter before death
    static constexpr float HissFadeSeconds = 1.0f;

    float drainRate = 0.1f;
    float fillRate = 0.2f;
    bool insideVent = false;
    bool gasOn = false;
    nh::Ref<nh::GameObject> canvas;
    nh::Ref<nh::Slider> oxygenSlider;
    nh::Ref<nh::Image> fillBackground;
    nh::Color fullOxygenColor{0.3f, 0.7f, 1.0f, 1.0f};
    nh::Color noOxygenColor{0.8f, 0.1f, 0.1f, 1.0f};
    nh::Color gasColor{0.35f, 0.45f, 0.1f, 1.0f};
    nh::Vector2 poisonGasFogRange{0.0f, 6.0f};
    float fogChangeDuration = 1.0f;
    float audioMaxVolume = 0.5f;
    std::vector<nh::Ref<nh::ParticleSystem>> gasParticles;
    nh::SceneEvent gasOnEvent;
    nh::SceneEvent gasOffEvent;
    std::vector<nh::Ref<nh::AudioSource>> gasAudio;
    nh::Color waterColor{0.05f, 0.2f, 0.3f, 1.0f};
    nh::Vector2 waterFogRange{0.0f, 4.0f};
    float waterDrainRate = 0.05f;
    float waterFogChangeDuration = 0.2f;
    bool isUnderwater = false;
    float currentDrainRate = 0.0f;
    nh::Ref<fpsHealth> health;
    nh::Vector2 fogRangeNormal{0.0f, 300.0f};
    std::array<nh::Tween, 3> activeTweens; // fog start, fog end, fog colour
    nh::StateMachine<States, PoisonGas> fsm;
    float finalDeathCountdown = 0.0f;

    void GasSet(bool toggle);
    void GasToggle();
    void InsideVentToggle(bool inside);
    void SetIsUnderwater(bool value);
    // Raises Message::isUnderwaterEvent with false.
    void ForceNotUnderwater();
    // The fog distances restored after breathing resumes.
    void UpdateFogRange(float start, float end);
    void changeFog(nh::Color color, nh::Vector2 range, float duration);
    // Chokes or breathes again to match the vent, the gas and the water.
    void checkVentStatus();

    States state() const { return fsm.state(); }
    float Oxygen() const;

    void Normal_Enter() {}
    void Normal_Update();
    void CantBreathe_Enter();
    void CantBreathe_Update();
    void CantBreathe_Exit();
    void Dead_Enter();

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void ApplyDifficultyRates();
    void SetOxygen(float value);
    void ColourFill(float oxygen);
    void ShowCanvas(bool shown);
    bool CanvasShown() const;
    nh::Camera* FogCamera() const;

    float oxygen_ = 1.0f; // the meter when no slider shows it
};

} // namespace OrsolinClone
