#include "characters/killer/SlasherWarp.h"

#include "engine/nav/NavMeshAgent.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(SlasherWarp, "SlasherWarp")
    .Field("character", &SlasherWarp::character)
    .Field("warpPoint", &SlasherWarp::warpPoint)
    .Op("WarpCharacter", &SlasherWarp::WarpCharacter);

// Scenes without the killer hold the volume too, so the character may be left unset in data: the first
// enemy found inside (the object carrying the navigation agent) is the one warped.
void SlasherWarp::OnTriggerStay(nh::Collider& other) {
    if (!other.gameObject().CompareTag("Enemy")) return;
    if (!character)
        if (auto* agent = other.gameObject().GetComponentInParent<nh::NavMeshAgent>()) character = &agent->transform();
    WarpCharacter();
}

// Off, moved, on: enabling the agent seats it on the mesh at the new place.
void SlasherWarp::WarpCharacter() {
    nh::Transform* body = character.Get();
    const nh::Transform* point = warpPoint.Get();
    if (!body || !point) return;
    nh::NavMeshAgent* agent = body->gameObject().GetComponent<nh::NavMeshAgent>();
    if (agent) agent->SetEnabled(false);
    body->SetPosition(point->position());
    if (agent) agent->SetEnabled(true);
}
