#pragma once

// The rumble of the quick-time graph tasks, through VibrationManager::Vibrate when a manager
// exists: 0.5 x escape progress for 0.1 s on each "Action" press, and 0.3 for 0.3 s once the
// crank's rope is wound down to a scale of 0.03 or less, just before it succeeds.
struct QuickTimeEventRumble {
    static constexpr float InputDuration = 0.1f;
    static constexpr float InputStrengthPerProgress = 0.5f;
    static constexpr float CrankStrength = 0.3f;
    static constexpr float CrankDuration = 0.3f;
    static constexpr float CrankDoneScale = 0.03f;
};
