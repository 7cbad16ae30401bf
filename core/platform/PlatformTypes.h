#pragma once

// The store or console a build is for.
enum class PlatformType { Steam = 0, GOG = 1, Itch = 2, Switch = 3, Xbox = 4, Playstation = 5, PS5 = 6 };

// The platform entries a scene controller can switch objects for.
enum class Platform {
    Switch = 0,
    Xbox = 1,
    Playstation = 2,
    PC = 3,
    Mac = 4,
    Console = 5,
    Mobile = 6,
    Android = 7,
    iOS = 8
};
