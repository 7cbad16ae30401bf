#pragma once

// Small shared enumerations; scene data stores them as ints.
struct Enums {
    enum class Toggle { Stop = 0, Start = 1 };
    enum class ToggleAudio { Stop = 0, Play = 1 };
    enum class ToggleEnable { Disable = 0, Enable = 1 };
    // The moment of a component's life at which a scene-configured action runs.
    enum class Order { Start = 0, Awake = 1, OnEnable = 2, OnDisable = 3 };
};
