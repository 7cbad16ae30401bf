#pragma once

namespace nh {
class GraphOwner;
}

// What the killer trap needs of the characters, which are built after the interactables: the scene's
// cached reference to the killer's graph. GlobalReferences implements it; the trap finds it in the scene
// (as a provider of the world) and, without one, takes the graph of the object tagged "Enemy".
class KillerGraphReference {
public:
    virtual ~KillerGraphReference() = default;
    virtual nh::GraphOwner* GetKillerFSM() = 0;
};
