#pragma once

#include "engine/object/Providers.h"

// Photo mode as the rest of the game needs it: the player's photo-mode key, the input maps, the held items and
// the debug menu. The game flow's PhotoModeManager implements it and provides itself to its world while it is
// enabled (Providers). A world without one has photo mode locked and never active, and its key does nothing.
class PhotoModeControl {
public:
    virtual ~PhotoModeControl() = default;

    virtual bool PhotoModeUnlocked() const = 0;
    virtual bool PhotoModeActive() const = 0;
    virtual void SetPhotoMode(bool on) = 0;
    // Unlocks photo mode once `piecesFound` camera pieces are found.
    virtual void CheckIfUnlocked(int piecesFound) = 0;

    // The world's photo mode, or null.
    static PhotoModeControl* Of(nh::World& world) { return nh::Providers::Of(world).Find<PhotoModeControl>(); }
    // Whether the world's photo mode is on now.
    static bool ActiveIn(nh::World& world) {
        const PhotoModeControl* photo = Of(world);
        return photo && photo->PhotoModeActive();
    }
};
