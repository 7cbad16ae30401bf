#pragma once

#include <string>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/reflect/SceneEvent.h"
#include "engine/time/RoutineHandle.h"
#include "interactables/Interactable.h"
#include "interactables/decl/LockpickItem.h"

namespace nh {
class AudioSource;
class GameObject;
class GraphOwner;
class Rigidbody;
class Routine;
class Text;
class Transform;
} // namespace nh

namespace OrsolinClone {

// A lock pick lying in the house; picking it up adds one to the picks the player carries.
class LockpickItem : public Interactable {
public:
    static constexpr float SettleSeconds = 2.0f;
    // The picks carried, kept by the save system under "Paperclips": the one count the inventory ring and the
    // debug menu read too (::LockpickItem).
    static inline int& lockpickCount = ::LockpickItem::lockpickCount;

    nh::Ref<nh::Rigidbody> rb;

    LockpickItem() { InteractionDist = 2; }
    void Interact() override;

    void Awake() override;
    void OnDestroy() override;

private:
    nh::RoutineHandle settle_;
    bool collected_ = false;
};

// The lock-picking game. The player turns the pick ("Look Horizontal") looking for a hidden angle and
// forces the cylinder ("Strafe"): inside the free zone the cylinder turns, and a quarter turn opens the
// lock; outside it binds, the pick jitters and wears, and a worn-out pick breaks and the next is inserted
// while any remain. Damage fails the attempt. The wear of the pick in use carries from lock to lock.
//
// Rules callers rely on:
// - One attempt at a time: StartLockPicking while one runs is ignored.
// - Every routine and delayed call of an attempt is held by handle and ends with the attempt, so nothing
//   of a failed or ended attempt turns the cylinder, wears a pick or opens the lock afterwards.
// - An attempt fails at most once; it ends once, invoking endEvent once.
// - The pick angle is compared with solveAngle by the shortest angular difference, so a free zone across
//   0/360 degrees is as wide as any other; the cylinder's roll is read signed (-180..180).
class PickLock : public nh::Component {
public:
    static constexpr float FullHealth = 100;
    static constexpr float MoveSeconds = 0.5f;
    static constexpr float FailureSeconds = 1.0f;
    static constexpr float OpenRoll = 89.0f;
    static constexpr const char* PicksLeftGUID = "a8b239dd-5dc4-4d45-aa33-86ce3a4cb460";
    static constexpr const char* PickHealthGUID = "b9d97997-3766-4646-b06b-ee65d1c035ca";

    // Health of the pick in use, carried from lock to lock; kept by the save system under "LockPickHealth".
    static inline float savedLockpickHealth = FullHealth;

    float solveAngle = 0; // drawn at start
    float solveRange = 10;
    float lockpickHealth = FullHealth;
    float lockpickDrain = 5;
    float pickTurnSpeed = 60;
    float cylinderTurnSpeed = 60;
    float jitter = 0.1f;
    nh::Ref<nh::Transform> lockpick;
    nh::Ref<nh::Transform> lockCylinder;
    nh::Ref<nh::Rigidbody> lockpickBroken;
    nh::Ref<nh::Transform> placeLockpickPt, resetLockpickPt;
    nh::Ref<nh::AudioSource> InsertPickAudio, BreakAudio, TurnAudio, CantTurnAudio, UnlockAudio;
    nh::Ref<nh::GameObject> uiCanvas;
    nh::Ref<nh::Text> lockpickHealthUiText, lockpickCountUiText, failureUiText;
    nh::SceneEvent solvedEvent, endEvent;
    nh::Ref<nh::GraphOwner> fsm;
    float cachedRot = 0;
    bool lockpicking = false;

    static int lockpickCount() { return LockpickItem::lockpickCount; }
    static void SetLockpickCount(int count) { LockpickItem::lockpickCount = count; }

    void StartLockPicking();
    float GetSolveAngle() const { return solveAngle; }
    void LoadSolve(float angle) { solveAngle = angle; }
    // The failure step: only during an attempt, once per attempt. Also the answer to the player's damage.
    void Fail();
    // Whether the pick at `pickRoll` degrees lies in the free zone.
    bool InFreeZone(float pickRoll) const;
    void RefreshTexts();

    bool inserting() const;
    bool picking() const;
    bool breaking() const;
    bool failing() const { return failing_; }
    bool withdrawing() const;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    nh::Routine InsertRoutine(unsigned attempt);
    nh::Routine PickingLoop(unsigned attempt);
    nh::Routine BreakRoutine(unsigned attempt);
    nh::Routine WithdrawRoutine();
    // One frame of picking; false when the loop is over (solved, left, or the pick broke).
    bool PickingStep(unsigned attempt);
    void End();
    void FinishWithdraw();
    void KillAttempt();
    bool Current(unsigned attempt) const { return lockpicking && attempt == attempt_; }
    bool PickShown() const;
    void TickGraph();

    unsigned attempt_ = 0;
    bool failing_ = false;
    nh::RoutineHandle insert_, loop_, break_, failDelay_, withdraw_;
};

} // namespace OrsolinClone
