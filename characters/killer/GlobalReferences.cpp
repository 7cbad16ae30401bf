/*
 * Makes itself findable in its world under two types from Awake until OnDestroy, and looks up the
 * killer's graph on demand. What Awake provides, OnDestroy has to withdraw, type by type.
 */
#include "characters/killer/GlobalReferences.h"

#include "engine/graph/GraphOwner.h"
#include "engine/object/GameObject.h"
#include "engine/object/Providers.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(GlobalReferences, "GlobalReferences").Field("KillerFSM", &GlobalReferences::KillerFSM);

GlobalReferences* GlobalReferences::Of(nh::World& world) { return nh::Providers::Of(world).Find<GlobalReferences>(); }

void GlobalReferences::Awake() {
    nh::Providers::Of(world()).Provide<GlobalReferences>(*this);
    // Lets callers that know just the KillerGraphReference interface reach the same object.
    nh::Providers::Of(world()).Provide<KillerGraphReference>(*this);
}

void GlobalReferences::OnDestroy() {
    nh::Providers::Of(world()).Withdraw<GlobalReferences>(*this);
    nh::Providers::Of(world()).Withdraw<KillerGraphReference>(*this);
}

// Other things are tagged "Enemy" too (the killer's hit colliders, the training target): the killer is
// the one with a graph.
nh::GraphOwner* GlobalReferences::GetKillerFSM() {
    // A search that finds nothing stores nothing, so the caller gets null and the next call
    // searches again.
    if (!KillerFSM)
        for (nh::GameObject* enemy : nh::GameObject::FindGameObjectsWithTag("Enemy"))
            if (auto* graph = enemy->GetComponent<nh::GraphOwner>()) {
                KillerFSM = graph;
                break;
            }
    return KillerFSM.Get();
}
