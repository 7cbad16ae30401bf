#pragma once

#include <vector>

#include "engine/object/Ref.h"
#include "engine/physics/ContactListener.h"
#include "interactables/ItemInteractable.h"

namespace nh {
class AudioSource;
class GraphOwner;
class Renderer;
class Routine;
class Transform;
} // namespace nh

namespace OrsolinClone {

class Inventory;
class SafeBearTrapInteractable;

// The jaws and trigger volume of a safe trap, on a child object of the item: shut while the trap is
// carried, open once it is set on the floor. The killer stepping in (a collider of its own object or of a
// child, on the layer "Agent") is caught once: its graph gets "Trapped" with the trap's transform, and
// after its blackboard's "trappedTime" plus 1 s the jaws open, an alarm at the trap follows 0.7 s later
// and the trap fades out. A killer already "inTheTrap" walks over it.
//
// The spring and the release run on the scheduler, so they go on after the closing jaws switch the
// trigger object off.
class SafeBearTrapKillerTrigger : public nh::Component, public nh::ContactListener {
public:
    float trapTime = 60.0f; // how long the killer is held
    float closedDegrees = 60.0f;
    nh::Ref<nh::AudioSource> trapClosedAudio, trapOpeningAudio;
    nh::Ref<nh::Transform> trapRight, trapLeft;
    std::vector<nh::Ref<nh::Renderer>> renderers;
    bool isOpen = false;
    nh::Ref<SafeBearTrapInteractable> safeTrapItem; // the item above, when not set
    bool isTriggered = false;                       // the trap has caught the killer once
    nh::Ref<nh::GraphOwner> killerTree;

    static constexpr float ReleaseExtraSeconds = 1.0f; // held for "trappedTime" plus this
    static constexpr float SpringTickSeconds = 0.5f;
    static constexpr float AlarmAfterOpenSeconds = 0.7f;
    static constexpr float FadeSeconds = 1.0f;

    // Sets the item up and opens the jaws.
    void TrapOpenAnimation();
    // Only while open: the item is no longer set up, the jaws snap shut and the trigger object goes off.
    void TrapCloseAnimation();

    void OnTriggerEnter(nh::Collider& other) override;

protected:
    void Awake() override;
    void OnEnable() override;

private:
    SafeBearTrapInteractable* Item();
    bool IsKiller(const nh::Collider& other) const;
    static nh::Routine Spring(nh::Ref<SafeBearTrapKillerTrigger> self);
    static nh::Routine Release(nh::Ref<SafeBearTrapKillerTrigger> self, float seconds);
};

// The disarmed bear trap as an item: carried in the inventory, set on the floor with Use, where it
// lies open and armed until it is picked up again. It arms only once the inventory has let it go: a
// refused drop leaves it shut in the player's hand.
class SafeBearTrapInteractable : public ItemInteractable {
public:
    bool isSetUp = false;
    nh::Ref<SafeBearTrapKillerTrigger> safeBearTrap;
    nh::Ref<Inventory> inventoryRef;
    bool caughtKiller = false;
    bool IgnoreTrapCollector = false; // the killer never collects this trap

    void Interact() override;
    void Equip() override;
    void Use() override;
    void SetUp();
    // A trap saved as set up.
    void LoadSetup();

    void Awake() override;

protected:
    void OnEnable() override;
};

} // namespace OrsolinClone
