/*
 * Runs a trap as a state machine that Update drives. Stepping into the trigger leads from Normal
 * to Stuck, where presses raise disableTrapProgress against a steady drain until Disabled shrinks
 * and hides the unit. Using the right item on an open trap leads to Disabling, which fills the
 * same progress by itself and ends in Reset, where a template is spawned in the trap's place.
 * Letting go, looking at nothing or the player's death breaks a disarm off and returns to Normal.
 * Hiding the bar and stopping the running sounds is left to the exit methods, so a state has to be
 * left through ChangeState.
 */
#include "interactables/BearTrap.h"

#include <algorithm>

#include "core/effects/BleedBehavior.h"
#include "core/haptics/VibrationManager.h"
#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "core/save/SaveFile.h"
#include "core/util/InstanceParent.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/StaticResets.h"
#include "engine/data/Instantiate.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTweens.h"
#include "engine/render/Renderer.h"
#include "engine/time/Time.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "interactables/ItemInteractable.h"

NH_STATIC_RESTORE(BearTrap, Game, OrsolinClone::BearTrap::SpawnedTraps);

namespace OrsolinClone {

NH_REGISTER(BearTrap, "BearTrap")
    .Base<Interactable>()
    .Field("trapRight", &BearTrap::trapRight)
    .Field("trapLeft", &BearTrap::trapLeft)
    .Field("closedDegrees", &BearTrap::closedDegrees)
    .Field("fillRate", &BearTrap::fillRate)
    .Field("drainRate", &BearTrap::drainRate)
    .Field("disableFillRate", &BearTrap::disableFillRate)
    .Field("itemRequired", &BearTrap::itemRequired)
    .Field("itemRequired_Name", &BearTrap::itemRequired_Name)
    .Field("placeItemPt", &BearTrap::placeItemPt)
    .Field("placePivot", &BearTrap::placePivot)
    .Field("failedString", &BearTrap::failedString)
    .Field("failedStringGUID", &BearTrap::failedStringGUID)
    .Field("renderers", &BearTrap::renderers)
    .Field("trapClosedAudio", &BearTrap::trapClosedAudio)
    .Field("trapOpeningAudio", &BearTrap::trapOpeningAudio)
    .Field("disablingAudio", &BearTrap::disablingAudio)
    .Field("safeBearTrap", &BearTrap::safeBearTrap)
    .Field("DisabledEvent", &BearTrap::DisabledEvent)
    .Op("StuckOtherStart", &BearTrap::StuckOtherStart);

namespace {
using Tessoral::Tools::Language::LanguageController;
using Mode = Message::PlayerState;

constexpr float JawSeconds = 0.1f;
constexpr float PullOntoTrapSeconds = 0.25f;
constexpr float BloodFadeSeconds = 0.5f;
constexpr float ShrinkSeconds = 1.0f;
constexpr float ToolPlaceSeconds = 0.5f;
constexpr float NarrowSeconds = 1.0f;
constexpr float WidenSeconds = 2.0f;

void Announce(Mode mode) { Message::PlayerStateChangeEvent.Raise(mode); }
void ShowProgressBar(bool shown) { Message::SliderUiToggleEvent.Raise(shown); }
void SetProgressBar(float progress) { Message::SliderUiSetEvent.Raise(progress); }
// Fades out the floor that Stuck_Enter raised to 0.5; BloodAmount itself is not touched here. The
// lambdas capture nothing of the trap, so the fade does not depend on a unit that Reset_Enter
// hides right afterwards.
void LowerBloodFloor() {
    nh::Tween::To([] { return BleedBehavior::minBloodAmount; }, [](float v) { BleedBehavior::minBloodAmount = v; },
                  0.0f, BloodFadeSeconds);
}
void Stop(const nh::Ref<nh::AudioSource>& source) {
    if (nh::AudioSource* s = source.Get()) s->Stop();
}
void Play(const nh::Ref<nh::AudioSource>& source) {
    if (nh::AudioSource* s = source.Get()) s->Play();
}
} // namespace

void BearTrap::Awake() {
    Interactable::Awake();
    if (!collider) collider = GetComponent<nh::Collider>();
    if (nh::GameObject* found = nh::GameObject::FindWithTag("Player")) player = &found->transform();
    // Each row gives a state's enter, update and exit methods. Stuck and StuckOther share update
    // and exit, so prying behaves the same in both and they differ only in how they begin.
    fsm = nh::StateMachine<States, BearTrap>(
        *this,
        {
            {States::Normal, nullptr, nullptr, nullptr},
            {States::Disabling, &BearTrap::Disabling_Enter, &BearTrap::Disabling_Update, &BearTrap::Disabling_Exit},
            {States::Stuck, &BearTrap::Stuck_Enter, &BearTrap::Stuck_Update, &BearTrap::Stuck_Exit},
            {States::Disabled, &BearTrap::Disabled_Enter, nullptr, nullptr},
            {States::Reset, &BearTrap::Reset_Enter, nullptr, nullptr},
            {States::StuckOther, &BearTrap::StuckOther_Enter, &BearTrap::Stuck_Update, &BearTrap::Stuck_Exit},
        });
    fsm.ChangeState(States::Normal);
    ++SpawnedTraps;
}

void BearTrap::OnEnable() {
    Message::LookingAtInteractableEvent.Add(this, &BearTrap::LookingAt);
    Message::PlayerDied.Add(this, &BearTrap::PlayerDied);
    // Raised on every enable, so a unit that is hidden and shown again announces itself again.
    Message::SaveBearTrap.Raise(Unit());
}

void BearTrap::OnDisable() {
    Message::LookingAtInteractableEvent.Remove(this, &BearTrap::LookingAt);
    Message::PlayerDied.Remove(this, &BearTrap::PlayerDied);
}

void BearTrap::Update() { fsm.Update(); }

// A trap without a parent counts as its own unit, so callers never get null.
nh::GameObject* BearTrap::Unit() const {
    nh::Transform* parent = transform().parent();
    return parent ? &parent->gameObject() : &gameObject();
}

// Changes only the shown text. InteractionStringGUID keeps the trap's usual entry, which
// RestorePrompt relies on to bring the normal prompt back.
void BearTrap::SetPrompt(const char* guid) { InteractionString = LanguageController::GetStringForEntryByGUID(guid); }

void BearTrap::RestorePrompt() {
    // Disabling_Exit comes here too, possibly while the timer of a failed attempt is still
    // pending; that timer has nothing left to restore.
    nh::Scheduler::Kill(restorePrompt_);
    InteractionString = LanguageController::GetStringForEntryByGUID(InteractionStringGUID);
}

void BearTrap::Rumble(float strength, float seconds) {
    if (VibrationManager* rumble = VibrationManager::instance.Get()) rumble->Vibrate(strength, seconds);
}

// Progress 0 is shut and 1 is fully open. With closedDegrees at 60, a progress of 0.5 turns the
// jaws to 30 and -30, and 0.95 to 3 and -3. The clamp is needed because the last drain step can
// take progress slightly below 0, which would turn the jaws past their shut angle.
void BearTrap::PoseJaws(float progress) {
    const float open = std::clamp(progress, 0.0f, 1.0f);
    if (nh::Transform* right = trapRight.Get()) right->SetLocalEulerAngles({0, 0, closedDegrees * (1 - open)});
    if (nh::Transform* left = trapLeft.Get()) left->SetLocalEulerAngles({0, 0, -closedDegrees * (1 - open)});
}

void BearTrap::ShutJaws() {
    if (nh::Transform* right = trapRight.Get()) nh::TweenLocalRotate(*right, {0, 0, closedDegrees}, JawSeconds);
    if (nh::Transform* left = trapLeft.Get()) nh::TweenLocalRotate(*left, {0, 0, -closedDegrees}, JawSeconds);
}

void BearTrap::OnTriggerEnter(nh::Collider& other) {
    // Only an open, idle trap catches the player; one that is being disarmed, already shut or
    // finished ignores the contact.
    if (fsm.state() != States::Normal || !other.gameObject().CompareTag("Player")) return;
    // A trap made before the player (earlier in the scene) found nobody at creation.
    if (!player) player = &other.transform();
    fsm.ChangeState(States::Stuck);
}

void BearTrap::Interact() {
    switch (fsm.state()) {
    case States::Normal: {
        // With nobody to answer what the player holds, the press is treated as one with empty
        // hands and shows the failure text.
        if (!Message::ItemPlayerIsHoldingCallbackEvent.HasHandlers()) {
            CheckHeldItem(nullptr);
            return;
        }
        nh::Ref<BearTrap> self(this);
        // The answer comes through a callback, so it holds a Ref and is dropped if the trap is
        // gone by then. CheckHeldItem tests the state again for the same reason.
        Message::ItemPlayerIsHoldingCallbackEvent.Raise([self](ItemInteractable* held) {
            if (BearTrap* trap = self.Get()) trap->CheckHeldItem(held);
        });
        break;
    }
    case States::Stuck:
    case States::StuckOther: fillMeter(); break;
    default: break;
    }
}

void BearTrap::CheckHeldItem(ItemInteractable* held) {
    if (fsm.state() != States::Normal) return;
    const ItemInteractable* required = itemRequired.Get();
    // Items are compared by their original text and not by identity, so another item with the same
    // text is accepted too.
    if (held && required && held->originalInteractionString == required->originalInteractionString) {
        fsm.ChangeState(States::Disabling);
        return;
    }
    if (held && !itemRequired_Name.empty() && held->originalInteractionString == itemRequired_Name) {
        // Disabling_Enter takes the tool from itemRequired, so an item accepted by name has to be
        // stored there before the state changes.
        itemRequired = held;
        fsm.ChangeState(States::Disabling);
        return;
    }
    InteractionString =
        failedStringGUID.empty() ? failedString : LanguageController::GetStringForEntryByGUID(failedStringGUID);
    // A new failure restarts the wait: after a second wrong try at 1.5 seconds, the text stays
    // until 3.5 seconds.
    nh::Scheduler::Kill(restorePrompt_);
    nh::Ref<BearTrap> self(this);
    restorePrompt_ = nh::Scheduler::CallDelayed(FailedSeconds, [self] {
        if (BearTrap* trap = self.Get()) trap->RestorePrompt();
    });
}

// Disarming lasts only as long as the button is held; in other states letting go means nothing.
void BearTrap::Release() {
    if (fsm.state() == States::Disabling) fsm.ChangeState(States::Normal);
}

void BearTrap::StuckOtherStart() { fsm.ChangeState(States::StuckOther); }

void BearTrap::LookingAt(Interactable* target) {
    // A null target means the player looks at no interactable. Any other target, even a different
    // object, leaves the trap as it is.
    if (!fsm.started() || target) return;
    if (fsm.state() == States::Disabling) {
        fsm.ChangeState(States::Normal);
        return;
    }
    // Looking away while prying lets the jaws snap shut: all progress is lost.
    if (fsm.state() == States::Stuck && disableTrapProgress > 0) {
        Rumble(1.0f, 0.25f);
        Play(trapClosedAudio);
        ShutJaws();
        disableTrapProgress = 0;
        Stop(trapOpeningAudio);
    }
}

void BearTrap::PlayerDied() {
    switch (fsm.state()) {
    case States::Stuck:
        // The state is left before the unit is hidden, so Stuck_Exit takes the bar away and stops
        // the prying sound.
        fsm.ChangeState(States::Normal);
        Unit()->SetActive(false);
        break;
    // The tool goes back to the inventory and the camera widens again through the state's exit.
    case States::Disabling: fsm.ChangeState(States::Normal); break;
    default: break;
    }
}

// One press of prying, shared by Stuck and StuckOther. At the default rates a press adds 0.1 and a
// second drains 0.2, so two presses a second only hold the level, while five gain about 0.3 a
// second and reach 0.95 in a little over three seconds. The sound is started only when silent, so
// quick presses do not cut it back to its beginning.
void BearTrap::fillMeter() {
    if (nh::AudioSource* ticks = trapOpeningAudio.Get(); ticks && !ticks->isPlaying()) ticks->Play();
    disableTrapProgress += fillRate;
    Rumble(0.3f, 0.1f);
    if (disableTrapProgress >= FreedAt) fsm.ChangeState(States::Disabled);
}

void BearTrap::Stuck_Enter() {
    Play(trapClosedAudio);
    ShutJaws();
    transform().SetLocalScale(nh::Vector3::one());
    // A broken-off disarm leaves its progress standing; without this reset it would count towards
    // the escape.
    disableTrapProgress = 0;
    if (nh::Transform* body = player.Get()) nh::TweenMove(*body, Unit()->transform().position(), PullOntoTrapSeconds);
    Announce(Mode::Trapped);
    BleedBehavior::BloodAmount = 1.0f;
    // The floor stays up for as long as the player is caught; Disabled_Enter fades it out after
    // the escape.
    BleedBehavior::minBloodAmount = 0.5f;
    Rumble(1.0f, 0.25f);
    SetPrompt(StuckGUID);
}

// Leaves out the snap, the blood, the pull on the player and the mode change of Stuck_Enter, and
// only prepares the meter and the prompt.
void BearTrap::StuckOther_Enter() {
    disableTrapProgress = 0;
    SetPrompt(StuckOtherGUID);
}

// Drains first, so the jaws and the bar show the same value within a frame. At the default rates a
// single press is used up after half a second, and then the bar and the prying sound go off until
// the next press.
void BearTrap::Stuck_Update() {
    if (disableTrapProgress > 0) disableTrapProgress -= drainRate * nh::Time::deltaTime();
    PoseJaws(disableTrapProgress);
    SetProgressBar(disableTrapProgress);
    if (disableTrapProgress > 0) {
        ShowProgressBar(true);
    } else {
        ShowProgressBar(false);
        Stop(trapOpeningAudio);
    }
}

void BearTrap::Stuck_Exit() {
    ShowProgressBar(false);
    Stop(trapOpeningAudio);
}

void BearTrap::Disabled_Enter() {
    Announce(Mode::Normal);
    LowerBloodFloor();
    DisabledEvent.Invoke();
    if (nh::Collider* own = collider.Get()) own->SetEnabled(false);
    // The callbacks hold the unit and not the trap. The shrink tweens all last the same time, so
    // the first to finish hides the unit when the parts are down to nothing, and the others only
    // repeat it.
    nh::Ref<nh::GameObject> unit(Unit());
    for (const nh::Ref<nh::Renderer>& ref : renderers)
        if (nh::Renderer* part = ref.Get())
            nh::TweenScale(part->transform(), 0.0f, ShrinkSeconds).OnComplete([unit] {
                if (nh::GameObject* object = unit.Get()) object->SetActive(false);
            });
    --SpawnedTraps;
    Message::RemoveBearTrap.Raise(Unit());
}

void BearTrap::FacePlayer() {
    if (!player)
        if (nh::GameObject* found = nh::GameObject::FindWithTag("Player")) player = &found->transform();
    nh::Transform* pivot = placePivot.Get();
    const nh::Transform* body = player.Get();
    if (!pivot || !body) return;
    nh::Vector3 toPlayer = body->position() - pivot->position();
    // Dropping the height difference keeps the pivot upright: it turns towards the player but does
    // not tilt.
    toPlayer.y = 0;
    // A player right above the pivot gives no direction to look in. The limit is on the squared
    // length, so 1e-6 means a distance of 0.001.
    if (toPlayer.sqrMagnitude() < 1e-6f) return;
    pivot->SetRotation(nh::Quaternion::LookRotation(toPlayer.normalized()));
}

void BearTrap::Disabling_Enter() {
    if (nh::Camera* camera = nh::Camera::main()) {
        // The widening started by the last Disabling_Exit runs for two seconds; if it were still
        // going, both tweens would set the field of view.
        nh::Tweens::KillTarget(*camera);
        nh::TweenFieldOfView(*camera, DisarmFieldOfView, NarrowSeconds);
    }
    FacePlayer();
    Message::ClearHoldingItemPlayerEvent.Raise();
    tool_ = itemRequired;
    ItemInteractable* tool = tool_.Get();
    nh::Transform* place = placeItemPt.Get();
    // Filling is switched on only by the placing callback below, so without a tool or a place for
    // it no progress is made.
    if (!tool || !place) return;
    nh::Transform& held = tool->transform();
    tool->gameObject().SetActive(true);
    held.SetParent(place, true);
    nh::TweenLocalMove(held, nh::Vector3::zero(), ToolPlaceSeconds);
    nh::Ref<BearTrap> self(this);
    // Killed with the tool's other tweens when the state is left first, so a broken-off placing never
    // starts the progress of a trap that is no longer being disarmed.
    nh::TweenLocalRotate(held, nh::Vector3::zero(), ToolPlaceSeconds).OnComplete([self] {
        BearTrap* trap = self.Get();
        ItemInteractable* placed = trap ? trap->tool_.Get() : nullptr;
        if (!trap || !placed || trap->fsm.state() != States::Disabling) return;
        const nh::Vector3 strength{0.02f, nh::Random::Range(-0.1f, 0.1f), 0.075f};
        // Loops without end; Disabling_Exit stops it by killing the tool's tweens.
        nh::TweenShakePosition(placed->transform(), 1.0f, strength, 3, 30.0f, false, true).SetLoops(-1);
        trap->SetPrompt(DisablingGUID);
        ShowProgressBar(true);
        Play(trap->disablingAudio);
        trap->canFill = true;
    });
}

void BearTrap::Disabling_Update() {
    FacePlayer();
    if (!canFill) return;
    disableTrapProgress += disableFillRate * nh::Time::deltaTime();
    SetProgressBar(disableTrapProgress);
    if (disableTrapProgress >= FreedAt) fsm.ChangeState(States::Reset);
}

void BearTrap::Disabling_Exit() {
    // Progress stays where it stood (a broken-off disarm resumes), but it grows again only once the tool
    // is back in place.
    canFill = false;
    Stop(disablingAudio);
    if (nh::Camera* camera = nh::Camera::main()) {
        nh::Tweens::KillTarget(*camera);
        // Returns to the player's configured field of view, or 70 if none is stored, and not to
        // the value found on entry, which may have been taken in the middle of a tween.
        nh::TweenFieldOfView(*camera, SaveFile::GetConfig().Load<float>("fovCam", 70.0f), WidenSeconds);
    }
    if (ItemInteractable* tool = tool_.Get()) {
        // The endless shake has to end before the tool is handed back, or it would go on moving
        // the item.
        nh::Tweens::KillTarget(tool->transform());
        Message::PickupEvent.Raise(tool);
    }
    tool_ = nullptr;
    RestorePrompt();
    ShowProgressBar(false);
}

void BearTrap::Reset_Enter() {
    Announce(Mode::Normal);
    LowerBloodFloor();
    nh::Log::Info("Spawning safe trap");
    if (!safeBearTrap.empty()) {
        nh::Transform* parent = nullptr;
        // Without an InstanceParent the safe trap is spawned with no parent.
        if (InstanceParent* runtime = InstanceParent::i.Get()) parent = runtime->Transform.Get();
        // At the unit's place, on the floor: the trap child sits above it.
        const nh::Transform& place = Unit()->transform();
        if (nh::GameObject* safe = nh::InstantiateTemplate(safeBearTrap, parent, place.position(), place.rotation()))
            if (auto* item = safe->GetComponentInChildren<ItemInteractable>(true))
                if (nh::GameObject* glint = item->flare.Get()) glint->SetActive(true);
    }
    // Hidden at once, without the shrinking of Disabled_Enter, because the safe trap now stands on
    // the same spot.
    Unit()->SetActive(false);
}

} // namespace OrsolinClone
