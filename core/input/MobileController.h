#pragma once

// The touch-control overlay's shared state, read by the player's body and look. The overlay itself
// writes these; without it (keyboard, mouse and gamepad play) they stay at rest.
class MobileController {
public:
    static inline float swipex = 0; // the look field's drag this frame, screen pixels
    static inline float swipey = 0;
    static inline bool Grab = false;
    static inline bool IsRunning = false;       // the touch run button
    static inline bool isTouchControls = false; // touch controls are the active input
    static inline bool VHSMode = false;
    static inline bool isCrouching = false; // declared for the overlay; never read

    // This build is the mobile build.
    static bool IsMobile() { return true; }
};
