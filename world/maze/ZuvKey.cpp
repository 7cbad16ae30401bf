/*
 * Raises KeyPickupEvent with its own colour when the avatar enters, then deactivates its object,
 * so walking over the same spot again does not report the key twice.
 */
#include "world/maze/ZuvKey.h"

#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "world/maze/ZuvTriggers.h"

NH_REGISTER_ENUM_AS(ZuvKeyType, ZuvKey::KeyType, "ZuvKey.KeyType", {"red", ZuvKey::KeyType::red},
                    {"yellow", ZuvKey::KeyType::yellow}, {"blue", ZuvKey::KeyType::blue});

NH_REGISTER(ZuvKey, "ZuvKey").Field("key", &ZuvKey::key);

void ZuvKey::OnTriggerEnter2D(nh::Collider2D& other) {
    if (!IsPlayerZuv(other)) return;
    KeyPickupEvent.Raise(key);
    gameObject().SetActive(false);
}
