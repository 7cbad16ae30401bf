#pragma once

#include <string>
#include <vector>

#include "engine/fsm/StateMachine.h"
#include "engine/object/Ref.h"
#include "engine/physics/ContactListener.h"
#include "engine/reflect/SceneEvent.h"
#include "engine/time/Scheduler.h"
#include "interactables/Interactable.h"

namespace nh {
class AudioSource;
class Collider;
class Renderer;
class Transform;
} // namespace nh

namespace OrsolinClone {

class ItemInteractable;

// An open bear trap on the floor. The player stepping in is caught (the `Trapped` mode) and pries the
// jaws open by pressing Action on the trap faster than they close; looking away with some progress snaps
// them shut again. Holding the right tool against an open trap disarms it into a safe trap to carry.
//
// The component sits on a child of the trap object with the trap's trigger collider; the parent is the
// unit that is shown, hidden, saved and removed.
class BearTrap : public Interactable, public nh::ContactListener {
public:
    enum class States { Normal = 0, Disabling = 1, Stuck = 2, Disabled = 3, Reset = 4, StuckOther = 5 };

    static constexpr const char* StuckGUID = "78f9d1d1-b5ed-4d4d-92db-c049110904f2";
    static constexpr const char* StuckOtherGUID = "f7096061-eb13-4269-84da-b42a0f202695";
    static constexpr const char* DisablingGUID = "519aa120-dd1b-4603-b22f-0e44b544e16c";
    static constexpr float FreedAt = 0.95f; // escaping and disarming both complete here
    static constexpr float FailedSeconds = 2.0f;
    static constexpr float DisarmFieldOfView = 30.0f;

    // Traps present in the house; a killer's graph reads it. Breaking free lowers it, disarming does not
    // (the safe trap takes the trap's place).
    static inline int SpawnedTraps = 0;

    nh::Ref<nh::Transform> trapRight, trapLeft;
    float closedDegrees = 60.0f; // roll of the right jaw when shut; the left takes the negative
    float fillRate = 0.1f;       // escape progress per Action press
    float drainRate = 0.2f;      // escape progress lost per second
    float disableFillRate = 0.5f;
    nh::Ref<ItemInteractable> itemRequired;
    std::string itemRequired_Name; // an identity text that also counts as the right tool
    nh::Ref<nh::Transform> placeItemPt;
    nh::Ref<nh::Transform> placePivot;
    std::string failedString, failedStringGUID;
    std::vector<nh::Ref<nh::Renderer>> renderers;
    nh::Ref<nh::AudioSource> trapClosedAudio, trapOpeningAudio, disablingAudio;
    std::string safeBearTrap; // the template the disarmed trap turns into
    nh::SceneEvent DisabledEvent;
    nh::Ref<nh::Collider> collider;
    nh::Ref<nh::Transform> player;
    float disableTrapProgress = 0.0f;
    nh::StateMachine<States, BearTrap> fsm;
    bool canFill = false; // disarm progress grows: set once the tool is in place, cleared on leaving Disabling

    void Interact() override;
    void Release() override;
    void StuckOtherStart();
    States state() const { return fsm.state(); }

    void OnTriggerEnter(nh::Collider& other) override;

    void Disabling_Enter();
    void Disabling_Update();
    void Disabling_Exit();
    void Stuck_Enter();
    void Stuck_Update();
    void Stuck_Exit();
    void StuckOther_Enter();
    void Disabled_Enter();
    void Reset_Enter();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void fillMeter();
    void CheckHeldItem(ItemInteractable* held);
    void LookingAt(Interactable* target);
    void PlayerDied();
    void PoseJaws(float progress);
    void ShutJaws();
    void SetPrompt(const char* guid);
    void RestorePrompt();
    void FacePlayer();
    void Rumble(float strength, float seconds);
    nh::GameObject* Unit() const;

    nh::Ref<ItemInteractable> tool_; // the tool held against the trap while disarming
    nh::RoutineHandle restorePrompt_;
};

} // namespace OrsolinClone
