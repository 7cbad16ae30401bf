/*
 * Reacts to a collider entering the trigger volume, remembers the trap on it and switches an unset
 * trap off.
 */
#include "characters/killer/KillerTrapCollector.h"

#include "core/tables/LayerNames.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "interactables/BearTrap.h"
#include "interactables/SafeBearTrapInteractable.h"

NH_REGISTER(KillerTrapCollector, "KillerTrapCollector").Field("foundTrap", &KillerTrapCollector::foundTrap);

void KillerTrapCollector::OnTriggerEnter(nh::Collider& other) {
    nh::GameObject& object = other.gameObject();
    if (object.layer() != nh::LayerMask::NameToLayer(LayerNames::SearchPt)) return;
    auto* trap = object.GetComponent<OrsolinClone::SafeBearTrapInteractable>();
    if (!trap) return;
    // Recorded before the test below, so a trap that is set or marked to be spared is remembered
    // too, though it stays in the scene.
    foundTrap = trap;
    if (trap->isSetUp || trap->IgnoreTrapCollector) return;
    object.SetActive(false);
    --OrsolinClone::BearTrap::SpawnedTraps;
}
