/*
 * Runs a carried alarm clock through three flows that share little state. The menu flow takes over
 * the player state and one input handler while open, and releases both on closing. The timer flow
 * starts in SetAlarm, counts in Update and ends in AlarmGoesOff, which clears isSet only once a
 * floor is found below. The placing flow casts a ray from the camera, detaches the clock, and lets
 * physics have it after a tween has brought it to the surface.
 */
#include "interactables/AlarmClockSet.h"

#include "core/hub/Message.h"
#include "core/tables/LayerNames.h"
#include "core/util/InstanceParent.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/input/InputPlayer.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "interactables/AlarmAlert.h"
#include "player/Inventory.h"

NH_REGISTER(AlarmClockSet, "AlarmClockSet")
    .Field("setAlarmMenu", &AlarmClockSet::setAlarmMenu)
    .Field("clockAlertOrigin", &AlarmClockSet::clockAlertOrigin)
    .Field("alarmAlert", &AlarmClockSet::alarmAlert)
    .Field("tickSound", &AlarmClockSet::tickSound)
    .Field("alarmSound", &AlarmClockSet::alarmSound)
    .Field("clockAudioSource", &AlarmClockSet::clockAudioSource)
    .Field("groundLayers", &AlarmClockSet::groundLayers)
    .Field("putDownClockRange", &AlarmClockSet::putDownClockRange)
    .Field("timeText", &AlarmClockSet::timeText)
    .Field("flare", &AlarmClockSet::flare)
    .Field("buttons", &AlarmClockSet::buttons)
    .Field("isSet", &AlarmClockSet::isSet)
    .Field("timeToAlarm", &AlarmClockSet::timeToAlarm)
    .Field("extraZero", &AlarmClockSet::extraZero)
    .Field("inventoryRef", &AlarmClockSet::inventoryRef)
    .Field("counter", &AlarmClockSet::counter)
    .Op("OpenAlarmMenu", &AlarmClockSet::OpenAlarmMenu)
    .Op("CloseAlarmMenu", &AlarmClockSet::CloseAlarmMenu)
    .Op("ButtonCloseAlarmMenu", &AlarmClockSet::ButtonCloseAlarmMenu)
    .Op("ChangeTime", &AlarmClockSet::ChangeTime)
    .Op("SetAlarm", &AlarmClockSet::SetAlarm)
    .Op("PutDownClock", &AlarmClockSet::PutDownClock)
    .Op("AlarmGoesOff", &AlarmClockSet::AlarmGoesOff);

namespace {
// Lowest upward part of a surface normal that still counts as floor. It is the cosine of the
// slope, so 0.1 admits slopes up to about 84 degrees, while walls (0) and ceilings (below 0) are
// refused.
constexpr float SteepestNormalY = 0.1f;
constexpr float PutDownSeconds = 1.0f;

std::string Describe(nh::Vector3 v) { return nh::Str("(", v.x, ", ", v.y, ", ", v.z, ")"); }

// Null when there is no current world, so callers check before adding or removing handlers.
nh::InputPlayer* Player0() {
    nh::World* world = nh::World::CurrentOrNull();
    return world ? nh::InputSystem::Of(*world).GetPlayer(0) : nullptr;
}
} // namespace

void AlarmClockSet::Awake() {
    if (!inventoryRef) inventoryRef = nh::FindObjectOfType<OrsolinClone::Inventory>(true);
}

void AlarmClockSet::Start() {
    // Buttons stay dead until the menu has been open for ButtonDelaySeconds.
    SetButtonsInteractable(false);
    if (nh::Text* display = timeText.Get()) display->SetText(TimeDisplay());
}

void AlarmClockSet::OnDestroy() { DropMenuHandlers(); }

bool AlarmClockSet::menuShown() const {
    const nh::GameObject* menu = setAlarmMenu.Get();
    return menu && menu->activeSelf();
}

void AlarmClockSet::SetButtonsInteractable(bool value) {
    for (const nh::Ref<nh::Button>& button : buttons)
        if (nh::Button* b = button.Get()) b->SetInteractable(value);
}

nh::Routine AlarmClockSet::EnableButtonsLater() {
    co_await nh::WaitRealSeconds(ButtonDelaySeconds);
    SetButtonsInteractable(true);
}

void AlarmClockSet::OpenAlarmMenu() {
    nh::GameObject* menu = setAlarmMenu.Get();
    // The menu object's active flag is the only record of being open, so a second call neither
    // raises the state change again nor restarts the delay.
    if (!menu || menu->activeSelf()) return;
    nh::Log::Info("Open Alarm Menu");
    Message::PlayerStateChangeEvent.Raise(Message::PlayerState::MousePuzzle);
    menu->SetActive(true);
    // Zero means no handler is registered; the check keeps repeated openings from adding a second
    // one.
    if (nh::InputPlayer* player = Player0(); player && menuHandler_ == 0) {
        // The handler holds a Ref instead of `this`, so a call arriving after the clock is gone
        // finds null and does nothing.
        nh::Ref<AlarmClockSet> self(this);
        menuHandler_ = player->AddInputEventHandler(
            [self](const nh::InputActionEventData&) {
                if (AlarmClockSet* clock = self.Get()) clock->ButtonCloseAlarmMenu();
            },
            nh::InputActionEventType::ButtonJustPressed, "Menu");
    }
    if (!listensForSceneEnd_) {
        Message::SceneDestroyEvent.Add(this, &AlarmClockSet::DropMenuHandlers);
        listensForSceneEnd_ = true;
    }
    // A press carried over from opening must not reach the buttons; a reopening restarts the wait.
    StopRoutine(buttonDelay_);
    buttonDelay_ = StartRoutine(EnableButtonsLater());
}

void AlarmClockSet::CloseAlarmMenu() {
    nh::GameObject* menu = setAlarmMenu.Get();
    if (!menu || !menu->activeSelf()) return;
    nh::Log::Info("Close Alarm Menu");
    Message::PlayerStateChangeEvent.Raise(Message::PlayerState::Normal);
    // Stopped before the buttons are disabled, or a menu closed within the delay would have them
    // enabled again while hidden.
    StopRoutine(buttonDelay_);
    SetButtonsInteractable(false);
    menu->SetActive(false);
    DropMenuHandlers();
}

// Called on closing, on scene end and on destruction, in whatever order these come. Each half
// checks and resets its own marker, so repeated calls do nothing.
void AlarmClockSet::DropMenuHandlers() {
    if (menuHandler_ != 0) {
        if (nh::InputPlayer* player = Player0()) player->RemoveInputEventHandler(menuHandler_);
        menuHandler_ = 0;
    }
    if (listensForSceneEnd_) {
        Message::SceneDestroyEvent.Remove(this, &AlarmClockSet::DropMenuHandlers);
        listensForSceneEnd_ = false;
    }
}

// Works out the new time first, then clamps it: 30 less 30 gives 0 and stays at 30, 120 plus 30
// gives 150 and stays at 120. Each branch also sets extraZero to suit, because TimeDisplay depends
// on the pair agreeing.
void AlarmClockSet::ChangeTime(bool add) {
    const int seconds = timeToAlarm + (add ? StepSeconds : -StepSeconds);
    if (seconds <= 0) {
        timeToAlarm = StepSeconds;
        extraZero.clear();
    } else if (seconds >= LongestSeconds) {
        timeToAlarm = LongestSeconds;
        extraZero = "0";
    } else {
        timeToAlarm = seconds;
        // Whole minutes leave a remainder of 0, which prints as one digit and needs a second zero.
        extraZero = seconds % 60 == 0 ? "0" : "";
    }
    if (nh::Text* display = timeText.Get()) display->SetText(TimeDisplay());
}

std::string AlarmClockSet::TimeDisplay() const {
    // 90 gives "0" + "1" + ":" + "30"; 60 gives "01:0" and extraZero completes it to "01:00". The
    // fixed leading zero suits minutes of one digit.
    return "0" + std::to_string(timeToAlarm / 60) + ":" + std::to_string(timeToAlarm % 60) + extraZero;
}

void AlarmClockSet::SetAlarm() {
    nh::Log::Info("Set Alarm");
    // Setting a clock that is already running starts its period over.
    counter = 0;
    isSet = true;
    if (nh::AudioSource* source = clockAudioSource.Get()) {
        source->Stop();
        if (tickSound) source->PlayOneShot(tickSound);
    }
    nh::Log::Info("Alarm set for: ", timeToAlarm / 60, ":", timeToAlarm % 60);
}

void AlarmClockSet::Update() {
    if (!isSet) return;
    counter += nh::Time::deltaTime();
    if (counter < float(timeToAlarm)) return;
    AlarmGoesOff();
    // Reset after ringing, since isSet may still be true; the next ring then comes a full
    // timeToAlarm later.
    counter = 0;
}

void AlarmClockSet::AlarmGoesOff() {
    if (nh::AudioSource* source = clockAudioSource.Get()) {
        source->Stop();
        if (alarmSound) source->PlayOneShot(alarmSound);
    }
    nh::RaycastHit hit;
    if (!nh::Physics::Raycast(transform().position(), nh::Vector3::down(), hit, nh::Mathf::Infinity, groundLayers)) {
        // Stays set: the clock rings again after another period and looks for a floor again.
        nh::Log::Info("No place for the alarm found underneath");
        return;
    }
    // Moved before the alert goes out, so an alert whose alarmOrigin is this same transform
    // reports the floor point.
    if (nh::Transform* origin = clockAlertOrigin.Get()) origin->SetPosition(hit.point);
    if (OrsolinClone::AlarmAlert* alert = alarmAlert.Get()) alert->SendAlert();
    isSet = false;
    nh::Log::Info("Alarm goes off!!!");
}

// Every check comes before the first change, so a refused spot leaves the clock in hand as it was.
void AlarmClockSet::PutDownClock() {
    nh::Log::Info("Put down clock");
    nh::Camera* camera = nh::Camera::main();
    if (!camera) return;
    nh::RaycastHit hit;
    // The ray tests all layers and the layer is checked afterwards, so an object in front of the
    // floor blocks placing instead of being passed through.
    if (!nh::Physics::Raycast(camera->transform().position(), camera->transform().forward(), hit, putDownClockRange,
                              nh::LayerMask::All))
        return;
    nh::Log::Info("Clock Hit Normal: ", Describe(hit.normal));
    if (hit.normal.y <= SteepestNormalY) {
        nh::Log::Info("hit normal isn't right ", Describe(hit.normal));
        return;
    }
    nh::GameObject* surface = hit.gameObject();
    if (!surface || surface->layer() != nh::LayerMask::NameToLayer(LayerNames::Ground)) {
        nh::Log::Info("Clock NOT hitting ground");
        return;
    }
    // The parent is what gets moved, when there is one; it must be read before SetParent below.
    nh::Transform* clock = transform().parent();
    if (!clock) clock = &transform();
    nh::Transform* runtimeParent = nullptr;
    if (InstanceParent* parent = InstanceParent::i.Get()) runtimeParent = parent->Transform.Get();
    clock->SetParent(runtimeParent, true);
    if (nh::GameObject* glint = flare.Get()) glint->SetActive(true);
    if (OrsolinClone::Inventory* inventory = inventoryRef.Get()) inventory->ClearEquippedItem();
    // Turns the clock's up axis onto the surface normal by the shortest arc, applied on top of its
    // present rotation, so it lies flush on a slope too.
    clock->SetRotation(nh::Quaternion::FromToRotation(clock->up(), hit.normal) * clock->rotation());
    // The tween ends a second later; the Ref lets the callback notice that the clock was destroyed
    // meanwhile.
    nh::Ref<nh::Transform> placed(clock);
    nh::TweenMove(*clock, hit.point, PutDownSeconds).OnComplete([placed] {
        nh::Transform* lying = placed.Get();
        if (!lying) return;
        // Solid, or a clock carried as a trigger would fall through the floor it was put on and be lost.
        if (nh::Collider* shape = lying->gameObject().GetComponent<nh::Collider>()) {
            shape->SetEnabled(true);
            shape->SetIsTrigger(false);
        }
        // Gravity takes over only now, after the move has ended and the collider is solid.
        if (nh::Rigidbody* body = lying->gameObject().GetComponent<nh::Rigidbody>()) {
            body->SetIsKinematic(false);
            body->SetUseGravity(true);
        }
    });
}
