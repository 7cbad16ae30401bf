/*
 * Runs lockpicking as a chain of routines, along with the pickup that adds picks. StartLockPicking
 * starts InsertRoutine, which leads to PickingLoop; PickingStep reads input each frame until a
 * solve, a menu exit or a broken pick. BreakRoutine goes back to InsertRoutine while picks remain
 * and otherwise to Fail, which shows the failure text before End. End stops the routines and, with
 * the pick still shown, withdraws it before `endEvent`. An attempt number passed along lets
 * routines left from an earlier attempt stop.
 */
#include "interactables/PickLock.h"

#include <algorithm>
#include <cmath>

#include "core/haptics/VibrationManager.h"
#include "core/hub/Message.h"
#include "core/input/MobileController.h"
#include "core/language/LanguageController.h"
#include "core/modes/DifficultyManager.h"
#include "core/util/UsefulMethods.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Mathf.h"
#include "engine/base/Random.h"
#include "engine/base/StaticResets.h"
#include "engine/graph/GraphOwner.h"
#include "engine/input/InputPlayer.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextUtil.h"

// One value serves all locks, so a worn pick keeps its wear at the next one.
NH_STATIC_RESTORE(PickLock, Game, OrsolinClone::PickLock::savedLockpickHealth);

namespace OrsolinClone {

NH_REGISTER(LockpickItem, "LockpickItem")
    .Base<Interactable>()
    .Field("rb", &LockpickItem::rb)
    .Op("Interact", &LockpickItem::Interact);

NH_REGISTER(PickLock, "PickLock")
    .Field("solveAngle", &PickLock::solveAngle)
    .Field("solveRange", &PickLock::solveRange)
    .Field("lockpickHealth", &PickLock::lockpickHealth)
    .Field("lockpickDrain", &PickLock::lockpickDrain)
    .Field("pickTurnSpeed", &PickLock::pickTurnSpeed)
    .Field("cylinderTurnSpeed", &PickLock::cylinderTurnSpeed)
    .Field("jitter", &PickLock::jitter)
    .Field("lockpick", &PickLock::lockpick)
    .Field("lockCylinder", &PickLock::lockCylinder)
    .Field("lockpickBroken", &PickLock::lockpickBroken)
    .Field("placeLockpickPt", &PickLock::placeLockpickPt)
    .Field("resetLockpickPt", &PickLock::resetLockpickPt)
    .Field("InsertPickAudio", &PickLock::InsertPickAudio)
    .Field("BreakAudio", &PickLock::BreakAudio)
    .Field("TurnAudio", &PickLock::TurnAudio)
    .Field("CantTurnAudio", &PickLock::CantTurnAudio)
    .Field("UnlockAudio", &PickLock::UnlockAudio)
    .Field("uiCanvas", &PickLock::uiCanvas)
    .Field("lockpickHealthUiText", &PickLock::lockpickHealthUiText)
    .Field("lockpickCountUiText", &PickLock::lockpickCountUiText)
    .Field("failureUiText", &PickLock::failureUiText)
    .Field("solvedEvent", &PickLock::solvedEvent)
    .Field("endEvent", &PickLock::endEvent)
    .Field("fsm", &PickLock::fsm)
    .Field("cachedRot", &PickLock::cachedRot)
    .Field("lockpicking", &PickLock::lockpicking)
    .Op("StartLockPicking", &PickLock::StartLockPicking)
    .Op("LoadSolve", &PickLock::LoadSolve);

namespace {

constexpr float TouchAxisGain = 100;

nh::InputPlayer* Player0() {
    nh::World* world = nh::World::CurrentOrNull();
    return world ? nh::InputSystem::Of(*world).GetPlayer(0) : nullptr;
}

// An axis as the lock reads it: with touch controls the stick's small travel is scaled up to full.
float LockAxis(nh::InputPlayer* player, const char* action) {
    if (!player) return 0;
    float axis = player->GetAxis(action);
    // A touch reading of 0.005 becomes 0.5; 0.02 would give 2 and is cut to 1.
    if (MobileController::isTouchControls) axis = std::clamp(axis * TouchAxisGain, -1.0f, 1.0f);
    return axis;
}

void Rumble(float strength, float seconds) {
    if (VibrationManager* rumble = VibrationManager::instance.Get()) rumble->Vibrate(strength, seconds);
}

void Play(const nh::Ref<nh::AudioSource>& source) {
    if (nh::AudioSource* s = source.Get()) s->Play();
}
void PlayUnlessPlaying(const nh::Ref<nh::AudioSource>& source) {
    if (nh::AudioSource* s = source.Get(); s && !s->isPlaying()) s->Play();
}
void Pause(const nh::Ref<nh::AudioSource>& source) {
    if (nh::AudioSource* s = source.Get()) s->Pause();
}
void Stop(const nh::Ref<nh::AudioSource>& source) {
    if (nh::AudioSource* s = source.Get()) s->Stop();
}

void Show(nh::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

// The roll about the forward axis, signed: -180..180.
float SignedRoll(const nh::Transform& transform) {
    // A roll of 350 becomes -10, while 90 stays 90, so a cylinder just below zero does not pass
    // for one turned far past open.
    const float roll = transform.localEulerAngles().z;
    return roll > 180.0f ? roll - 360.0f : roll;
}

std::string Filled(const char* guid, const std::string& value) {
    std::string text = Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(guid);
    // With value 3, "Picks: {0}" becomes "PICKS: 3"; a text with no placeholder gets the value at
    // its end.
    const size_t at = text.find("{0}");
    if (at == std::string::npos)
        text += value;
    else
        text.replace(at, 3, value);
    return nh::ToUpperText(text);
}

} // namespace

void LockpickItem::Awake() {
    Interactable::Awake();
    CheckFloatingPointLimitation();
    nh::Ref<LockpickItem> self(this);
    settle_ = nh::Scheduler::CallDelayed(SettleSeconds, [self] {
        if (LockpickItem* item = self.Get())
            if (nh::Rigidbody* body = item->rb.Get()) body->SetIsKinematic(true);
    });
}

void LockpickItem::OnDestroy() {
    nh::Scheduler::Kill(settle_);
    Interactable::OnDestroy();
}

void LockpickItem::Interact() {
    // The pick flies to the hand before it goes: a second press on the way adds nothing.
    if (collected_) return;
    collected_ = true;
    // Counted before the event is raised, so a listener that reads the count sees the new pick.
    ++lockpickCount;
    Message::PickupCollectEvent.Raise(&transform());
}

void PickLock::Start() {
    Show(uiCanvas.Get(), false);
    // Drawn afresh here, so a `solveAngle` set in the scene is replaced.
    solveAngle = nh::Random::Range(0.0f, 359.0f);
    if (!fsm) fsm = GetComponent<nh::GraphOwner>();
}

void PickLock::OnEnable() {
    // The drain is health lost per second of forcing at a wrong angle: 10 points last 2 s at 5 and
    // 0.4 s at 25. Other levels keep the value the field already has.
    switch (DifficultyManager::CurrentDifficulty) {
    case DifficultyLevel::Easy: lockpickDrain = 5; break;
    case DifficultyLevel::Hard: lockpickDrain = 25; break;
    default: break;
    }
    Message::HumanoidEvents::PlayerDamagedEvent.Add(this, &PickLock::Fail);
}

void PickLock::OnDisable() { Message::HumanoidEvents::PlayerDamagedEvent.Remove(this, &PickLock::Fail); }

void PickLock::OnDestroy() {
    KillAttempt();
    nh::Scheduler::Kill(withdraw_);
}

bool PickLock::inserting() const { return nh::Scheduler::IsRunning(insert_); }
bool PickLock::picking() const { return nh::Scheduler::IsRunning(loop_); }
bool PickLock::breaking() const { return nh::Scheduler::IsRunning(break_); }
bool PickLock::withdrawing() const { return nh::Scheduler::IsRunning(withdraw_); }

bool PickLock::InFreeZone(float pickRoll) const {
    // DeltaAngle takes the short way round: with `solveAngle` 355 and `solveRange` 10, a roll of 3
    // is 8 degrees off and inside, where plain subtraction would give 352. A difference equal to
    // the range is outside.
    return std::fabs(nh::Mathf::DeltaAngle(pickRoll, solveAngle)) < solveRange;
}

bool PickLock::PickShown() const {
    nh::Transform* pick = lockpick.Get();
    return pick && pick->gameObject().activeSelf();
}

void PickLock::TickGraph() {
    if (nh::GraphOwner* graph = fsm.Get()) graph->Tick();
}

void PickLock::RefreshTexts() {
    if (nh::Text* count = lockpickCountUiText.Get())
        count->text = Filled(PicksLeftGUID, std::to_string(lockpickCount()));
    // Rounded half to even, the rounding mode in force by default.
    if (nh::Text* health = lockpickHealthUiText.Get())
        health->text = Filled(PickHealthGUID, std::to_string(int(std::nearbyint(lockpickHealth))));
}

void PickLock::StartLockPicking() {
    if (lockpicking) {
        nh::Log::Info("PickLock ", gameObject().name(), ": an attempt is already running");
        return;
    }
    // A pick still being withdrawn from the last attempt is put away at once, ending that attempt first.
    if (withdrawing()) FinishWithdraw();
    Message::MobileInputStateUpdate.Raise(PlayerMode::LockPick);
    lockpicking = true;
    failing_ = false;
    // The insert, picking and break routines carry this number and check it after their waits, so
    // nothing from an earlier attempt acts on this one.
    const unsigned attempt = ++attempt_;
    Show(uiCanvas.Get(), true);
    if (nh::Text* failure = failureUiText.Get()) Show(&failure->gameObject(), false);
    Play(InsertPickAudio);
    // Wear carries over from the last attempt: FinishWithdraw, run above if needed, has stored it.
    // A stored value of zero or less means a full pick.
    lockpickHealth = savedLockpickHealth > 0 ? savedLockpickHealth : FullHealth;
    RefreshTexts();
    // Must follow the setting of `lockpicking`, because Fail does nothing without it.
    if (lockpickCount() <= 0) {
        Fail();
        return;
    }
    insert_ = nh::Scheduler::RunLinked(InsertRoutine(attempt), gameObject());
}

nh::Routine PickLock::InsertRoutine(unsigned attempt) {
    if (nh::Rigidbody* broken = lockpickBroken.Get()) {
        broken->SetVelocity({});
        broken->SetAngularVelocity({});
        Show(&broken->gameObject(), false);
    }
    if (nh::Transform* pick = lockpick.Get()) {
        // A move left from the withdrawal would pull the pick away from the start pose set next.
        nh::Tweens::KillTarget(*pick);
        if (nh::Transform* withdrawn = resetLockpickPt.Get()) {
            pick->SetLocalPosition(withdrawn->localPosition());
            pick->SetLocalRotation(withdrawn->localRotation());
        }
        Show(&pick->gameObject(), true);
        if (nh::Transform* inserted = placeLockpickPt.Get())
            nh::TweenLocalMove(*pick, inserted->localPosition(), MoveSeconds);
    }
    co_await nh::WaitSeconds(MoveSeconds);
    if (!Current(attempt)) co_return;
    // After a break the health is at or below zero, which here stands for a new pick; a pick that
    // was only withdrawn keeps its wear.
    if (lockpickHealth <= 0) lockpickHealth = savedLockpickHealth = FullHealth;
    RefreshTexts();
    loop_ = nh::Scheduler::RunLinked(PickingLoop(attempt), gameObject());
}

nh::Routine PickLock::PickingLoop(unsigned attempt) {
    TickGraph();
    co_await nh::NextFrame();
    while (Current(attempt) && PickingStep(attempt)) co_await nh::NextFrame();
}

// Handles one frame and returns false once the picking loop must stop: on exit, solve or break.
bool PickLock::PickingStep(unsigned attempt) {
    nh::InputPlayer* player = Player0();
    if (player && player->GetButtonDown("Menu")) {
        End();
        return false;
    }
    const float dt = nh::Time::deltaTime();
    nh::Transform* pick = lockpick.Get();
    nh::Transform* cylinder = lockCylinder.Get();
    if (pick) pick->Rotate({0, 0, LockAxis(player, "Look Horizontal") * dt * pickTurnSpeed});
    // The sign is dropped, so strafing left or right turns the cylinder the same way. An amount of
    // exactly zero also occurs when the time step is zero, and then both turning sounds pause.
    const float amount = std::fabs(LockAxis(player, "Strafe")) * dt * cylinderTurnSpeed;
    if (amount == 0) {
        Pause(TurnAudio);
        Pause(CantTurnAudio);
    } else {
        if (cylinder) cylinder->Rotate({0, 0, amount});
        const float pickRoll = pick ? pick->localEulerAngles().z : 0.0f;
        if (InFreeZone(pickRoll)) {
            if (cylinder) {
                UsefulMethods::ClampRotationZ(*cylinder, -10, 90, 0);
                // Remembers how far the lock was turned at a good angle; the branch below clamps
                // with it when the pick is moved out of the free zone.
                cachedRot = SignedRoll(*cylinder);
            }
            PlayUnlessPlaying(TurnAudio);
            Pause(CantTurnAudio);
            if (cylinder && SignedRoll(*cylinder) >= OpenRoll) {
                Play(UnlockAudio);
                solvedEvent.Invoke();
                // A listener of `solvedEvent` may have ended this attempt or started another,
                // which End must not then close.
                if (Current(attempt)) End();
                return false;
            }
            RefreshTexts();
        } else {
            if (cylinder)
                UsefulMethods::ClampRotationZ(*cylinder, float(nh::Random::Range(-2, 0)),
                                              float(nh::Random::Range(0, 2)), cachedRot);
            if (pick) {
                // Shakes x and y alone, because z is the roll that InFreeZone judges. The shake
                // adds up from frame to frame until InsertRoutine sets the rotation again.
                nh::Vector3 euler = pick->localEulerAngles();
                euler.x += nh::Random::Range(-jitter, jitter);
                euler.y += nh::Random::Range(-jitter, jitter);
                pick->SetLocalEulerAngles(euler);
            }
            Pause(TurnAudio);
            PlayUnlessPlaying(CantTurnAudio);
            Rumble(0.05f, 0.1f);
            lockpickHealth -= lockpickDrain * dt;
            if (lockpickHealth <= 0) {
                // The break takes over from the loop, which ends with this false, so no picking
                // input is read while the pick is being replaced.
                break_ = nh::Scheduler::RunLinked(BreakRoutine(attempt), gameObject());
                return false;
            }
            RefreshTexts();
        }
    }
    TickGraph();
    return true;
}

nh::Routine PickLock::BreakRoutine(unsigned attempt) {
    Rumble(0.5f, 0.2f);
    Stop(TurnAudio);
    Pause(CantTurnAudio);
    Play(BreakAudio);
    SetLockpickCount(lockpickCount() - 1);
    RefreshTexts();
    if (nh::Transform* pick = lockpick.Get()) {
        if (nh::Rigidbody* broken = lockpickBroken.Get()) {
            broken->transform().SetLocalPosition(pick->localPosition());
            broken->transform().SetLocalRotation(pick->localRotation());
            Show(&broken->gameObject(), true);
        }
        Show(&pick->gameObject(), false);
    }
    if (nh::Transform* cylinder = lockCylinder.Get()) {
        nh::Vector3 euler = cylinder->localEulerAngles();
        euler.z = 0;
        nh::TweenLocalRotate(*cylinder, euler, MoveSeconds);
    }
    // Turning progress is lost: without this, a wrong angle would still clamp with the roll
    // reached by the broken pick.
    cachedRot = 0;
    co_await nh::WaitSeconds(MoveSeconds);
    if (!Current(attempt)) co_return;
    if (lockpickCount() <= 0)
        Fail();
    else
        insert_ = nh::Scheduler::RunLinked(InsertRoutine(attempt), gameObject());
}

void PickLock::Fail() {
    // `failing_` stops repeated damage from starting a second delay during the first.
    if (!lockpicking || failing_) return;
    failing_ = true;
    nh::Scheduler::Kill(insert_);
    nh::Scheduler::Kill(loop_);
    nh::Scheduler::Kill(break_);
    if (nh::Text* failure = failureUiText.Get()) Show(&failure->gameObject(), true);
    const unsigned attempt = attempt_;
    nh::Ref<PickLock> self(this);
    // The captured number keeps this delay from ending a later attempt.
    failDelay_ = nh::Scheduler::CallDelayed(FailureSeconds, [self, attempt] {
        PickLock* lock = self.Get();
        if (!lock || !lock->Current(attempt)) return;
        if (nh::Text* failure = lock->failureUiText.Get()) Show(&failure->gameObject(), false);
        lock->End();
    });
}

// Leaves out `withdraw_`, which End starts after this call and OnDestroy kills on its own.
void PickLock::KillAttempt() {
    nh::Scheduler::Kill(insert_);
    nh::Scheduler::Kill(loop_);
    nh::Scheduler::Kill(break_);
    nh::Scheduler::Kill(failDelay_);
}

void PickLock::End() {
    // The loop may be the caller: killing a running routine from inside itself only marks it ended.
    KillAttempt();
    Stop(TurnAudio);
    Stop(CantTurnAudio);
    Show(uiCanvas.Get(), false);
    // Cleared before the withdrawal, so StartLockPicking accepts a new attempt while the pick is
    // still moving out.
    lockpicking = false;
    failing_ = false;
    if (PickShown()) {
        withdraw_ = nh::Scheduler::RunLinked(WithdrawRoutine(), gameObject());
        return;
    }
    // Reached with the pick hidden or absent, as after the last one breaks, so the next pick
    // starts full; nothing has to move and `endEvent` can be raised at once.
    savedLockpickHealth = lockpickHealth = FullHealth;
    endEvent.Invoke();
}

nh::Routine PickLock::WithdrawRoutine() {
    if (nh::Transform* pick = lockpick.Get())
        if (nh::Transform* withdrawn = resetLockpickPt.Get())
            nh::TweenLocalMove(*pick, withdrawn->localPosition(), MoveSeconds);
    co_await nh::WaitSeconds(MoveSeconds);
    FinishWithdraw();
}

void PickLock::FinishWithdraw() {
    // Called by the routine at its end or early by StartLockPicking. The handle is cleared before
    // `endEvent`, so a listener that starts a new attempt does not find a withdrawal still
    // running.
    nh::Scheduler::Kill(withdraw_);
    withdraw_ = {};
    savedLockpickHealth = lockpickHealth;
    if (nh::Transform* pick = lockpick.Get()) {
        nh::Tweens::KillTarget(*pick);
        Show(&pick->gameObject(), false);
    }
    endEvent.Invoke();
}

} // namespace OrsolinClone
