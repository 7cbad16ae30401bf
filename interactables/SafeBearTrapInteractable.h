#pragma once

#include <vector>

#include "engine/object/Ref.h"
#include "interactables/ItemInteractable.h"

namespace nh {
class AudioSource;
class Renderer;
class Transform;
} // namespace nh

namespace OrsolinClone {

class Inventory;
class SafeBearTrapInteractable;

// The jaws and trigger volume of a safe trap, on a child object of the item: shut while the trap is
// carried, open once it is set on the floor. What the jaws do to the killer who steps in belongs to the
// killer's side; here they only open and close.
class SafeBearTrapKillerTrigger : public nh::Component {
public:
    float trapTime = 60.0f; // how long the killer is held
    float closedDegrees = 60.0f;
    nh::Ref<nh::AudioSource> trapClosedAudio, trapOpeningAudio;
    nh::Ref<nh::Transform> trapRight, trapLeft;
    std::vector<nh::Ref<nh::Renderer>> renderers;
    bool isOpen = false;
    nh::Ref<SafeBearTrapInteractable> safeTrapItem; // the item above, when not set
    bool isTriggered = false;                       // the trap has caught the killer once

    // Sets the item up and opens the jaws.
    void TrapOpenAnimation();
    // Only while open: the item is no longer set up, the jaws snap shut and the trigger object goes off.
    void TrapCloseAnimation();

protected:
    void Awake() override;

private:
    SafeBearTrapInteractable* Item();
};

// The disarmed bear trap as an item: carried in the inventory, set on the floor with Use, where it
// lies open and armed until it is picked up again.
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
