#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class AudioClip;
class AudioSource;
class Button;
class GameObject;
class Text;
class Transform;
class Routine;
} // namespace nh

namespace OrsolinClone {
class AlarmAlert;
class Inventory;
} // namespace OrsolinClone

// An alarm clock the player carries: its menu sets 30 to 120 s in 30 s steps; once set it rings after
// that time and raises an alarm at the floor under it. It can also be put down on the floor. The menu's
// buttons and the clock's item events call the operations below from the scene.
class AlarmClockSet : public nh::Component {
public:
    static constexpr int StepSeconds = 30;
    static constexpr int LongestSeconds = 120;
    static constexpr float ButtonDelaySeconds = 0.2f;

    nh::Ref<nh::GameObject> setAlarmMenu;
    nh::Ref<nh::Transform> clockAlertOrigin; // moved to the floor under the clock when it rings
    nh::Ref<OrsolinClone::AlarmAlert> alarmAlert;
    std::shared_ptr<nh::AudioClip> tickSound, alarmSound;
    nh::Ref<nh::AudioSource> clockAudioSource;
    uint32_t groundLayers = ~0u;
    float putDownClockRange = 5;
    nh::Ref<nh::Text> timeText;
    nh::Ref<nh::GameObject> flare; // the glint, shown once the clock lies on the floor
    std::vector<nh::Ref<nh::Button>> buttons;
    bool isSet = false;
    int timeToAlarm = 30;
    std::string extraZero;
    nh::Ref<OrsolinClone::Inventory> inventoryRef;
    float counter = 0; // seconds since setting

    void OpenAlarmMenu();
    void CloseAlarmMenu();
    // The handler of "Menu" while the menu is open.
    void ButtonCloseAlarmMenu() { CloseAlarmMenu(); }
    // True adds 30 s, false takes 30 s away; kept within 30..120.
    void ChangeTime(bool add);
    void SetAlarm();
    void PutDownClock();
    void AlarmGoesOff();
    // What the menu shows for the current time: "00:30", "01:00", "01:30", "02:00".
    std::string TimeDisplay() const;
    bool menuShown() const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SetButtonsInteractable(bool value);
    void DropMenuHandlers();
    nh::Routine EnableButtonsLater();

    int menuHandler_ = 0;
    bool listensForSceneEnd_ = false;
    nh::RoutineHandle buttonDelay_;
};
