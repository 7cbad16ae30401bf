#pragma once

#include "engine/object/Component.h"

// Scrape sound of a movable door or piece of furniture. Declared ahead of its behaviour.
class PhysicsAudioMoving : public nh::Component {
public:
    bool SendAlertNoise = false;
    float alertRadius = 4.0f;
    float minVelocityMagnitude = 0.1f;

    // The radius of the noise it raises: back to alertRadius, or 0 (the killer pushing a door).
    void AlertRadiusPlayer() { currentAlertRadius = alertRadius; }
    void AlertRadiusZero() { currentAlertRadius = 0.0f; }
    // Stops the scrape below minVelocityMagnitude, else plays one and (when SendAlertNoise) raises
    // the noise at the player's position with the current radius.
    void CheckAudioMoving();

    float currentAlertRadius = 4.0f;
};
