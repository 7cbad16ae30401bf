/*
 * Switches a creature's two models by giving them opposite active states, each only if its
 * reference still resolves.
 */
#include "world/rats/RatLeech.h"

#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(RatLeech, "RatLeech").Field("RatModel", &RatLeech::RatModel).Field("LeechModel", &RatLeech::LeechModel);

void RatLeech::ShowLeech(bool leech) {
    if (nh::GameObject* rat = RatModel.Get()) rat->SetActive(!leech);
    if (nh::GameObject* other = LeechModel.Get()) other->SetActive(leech);
}
