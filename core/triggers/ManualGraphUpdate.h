#pragma once

// The near-player ticking of an object's own behaviour graph when the graph is in manual update mode (the
// characters' FSMManualUpdate implements it). A state interactable asks it for an update after every
// interaction, found on its own object; without one a manual graph waits for its own update.
class ManualGraphUpdate {
public:
    virtual ~ManualGraphUpdate() = default;
    virtual void ManualUpdate() = 0;
};
