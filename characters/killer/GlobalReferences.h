#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "interactables/KillerTrapSeams.h"

namespace nh {
class GraphOwner;
class World;
} // namespace nh

// The scene's cached reference to the killer's graph, for whoever needs to reach the killer (its traps).
// The newest one awake is the one found; the killer's graph is looked up on the object tagged "Enemy" the
// first time it is asked for and kept while it lives.
class GlobalReferences : public nh::Component, public KillerGraphReference {
public:
    nh::Ref<nh::GraphOwner> KillerFSM;

    static GlobalReferences* Of(nh::World& world);
    nh::GraphOwner* GetKillerFSM() override;

protected:
    void Awake() override;
    void OnDestroy() override;
};
