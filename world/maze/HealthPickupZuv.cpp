/*
 * Raises HealthPickupEvent with its lives when the avatar enters, then deactivates its own object
 * so it cannot be entered again.
 */
#include "world/maze/HealthPickupZuv.h"

#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "world/maze/ZuvTriggers.h"

NH_REGISTER(HealthPickupZuv, "HealthPickupZuv").Field("lives", &HealthPickupZuv::lives);

void HealthPickupZuv::OnTriggerEnter2D(nh::Collider2D& other) {
    if (!IsPlayerZuv(other)) return;
    HealthPickupEvent.Raise(lives);
    gameObject().SetActive(false);
}
