/*
 * Hides its sprite at wake, then on the avatar's entry rolls prob and deactivates its own object.
 */
#include "world/maze/ScareSoundTriggerZuv.h"

#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Renderer.h"
#include "world/maze/ZuvTriggers.h"

NH_REGISTER(ScareSoundTriggerZuv, "ScareSoundTriggerZuv").Field("prob", &ScareSoundTriggerZuv::prob);

void ScareSoundTriggerZuv::Awake() {
    // Its sprite is only there to see the spot while authoring.
    if (auto* sprite = gameObject().GetComponent<nh::SpriteRenderer>()) sprite->SetEnabled(false);
}

void ScareSoundTriggerZuv::OnTriggerEnter2D(nh::Collider2D& other) {
    // Other colliders leave before the roll, so they neither play the sound nor use up the spot.
    if (!IsPlayerZuv(other)) return;
    if (Probability::Calculate(prob)) PlayScareSoundEvent.Raise();
    gameObject().SetActive(false);
}
