#pragma once

namespace nh {
class World;
}

// The input user data store: player 0's controller maps (with their invert flags) and controller
// assignments, kept in the settings file "Config" under keys of their own ("Input.Player0...").
class InputUserDataStore {
public:
    // Puts the saved maps over the configured ones of the world's input (start-up, once the maps
    // are loaded). A key that is missing keeps the configured maps; a malformed one is logged with
    // the file and the key and skipped.
    static void Load(nh::World& world);
    // Writes player 0's maps into "Config" and syncs it.
    static void Save(nh::World& world);
};
