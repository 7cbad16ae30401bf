#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

// Photo mode, declared ahead of the game flow: the player's photo-mode key asks for the instance and
// its unlock flag, and the input device state leaves the map categories alone while photo mode is
// active. No scene has one until photo mode is built, so the key does nothing.
class PhotoModeManager : public nh::Component {
public:
    static inline nh::Ref<PhotoModeManager> instance;

    bool isUnlocked = false;
    bool photoModeActive = false;

    virtual void SetPhotoMode(bool on) {}
    // Unlocks photo mode once `piecesFound` camera pieces are found.
    virtual void CheckIfUnlocked(int piecesFound) {}
};
