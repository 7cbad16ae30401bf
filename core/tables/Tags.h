/*
 * Provides the tag strings and layer numbers used in comparisons, and turns a tag picked as an
 * enum value into its string. Matches goes through Name, which indexes TypeNames, so the enum's
 * numbering and the array's order have to agree. The map category names are mutable strings; the
 * rest is fixed at compile time.
 */
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// Tags and layer numbers the code compares against; scene data uses the same strings.
struct Tags {
    static constexpr int PlayerDoorSphere = 30;
    // Plain layer numbers, whereas LayerNames holds names; a layer that moves in the project's
    // table needs its number changed here.
    static constexpr int PlayerLayer = 13;
    static constexpr int DoorLayer = 12;
    static constexpr int DoorBlockerLayer = 14;

    // Input-map category names; start-up writes them again once the input maps are loaded.
    static inline std::string DefaultMaps = "Default";
    static inline std::string PhotoModeMaps = "PhotoMode";
    static inline std::string MenuMaps = "Menu";

    static constexpr std::string_view Player = "Player";
    static constexpr std::string_view Enemy = "Enemy";
    static constexpr std::string_view Agent = "Agent";
    static constexpr std::string_view RoomPt = "RoomPt";
    static constexpr std::string_view HidePt = "HidePt";
    // LayerNames and PrefabNames use this same text for a layer and an object name; changing the
    // tag does not change those.
    static constexpr std::string_view SearchPt = "SearchPt";
    static constexpr std::string_view SpawnPt = "SpawnPt";
    static constexpr std::string_view NavHelper = "NavHelper";
    static constexpr std::string_view Scenario = "Scenario";
    static constexpr std::string_view ScenarioPuzzle = "ScenarioPuzzle";
    static constexpr std::string_view LightSwitch = "LightSwitch";
    static constexpr std::string_view TVDrain = "TVDrain";
    static constexpr std::string_view PlayerHead = "Head";
    static constexpr std::string_view GroundCement = "GroundCement";
    static constexpr std::string_view GroundCarpet = "GroundCarpet";
    static constexpr std::string_view GroundWood = "GroundWood";
    static constexpr std::string_view GroundTile = "GroundTile";
    static constexpr std::string_view GroundGrass = "GroundGrass";
    static constexpr std::string_view GroundStairs = "GroundStairs";
    static constexpr std::string_view GroundSlide = "GroundSlide";
    static constexpr std::string_view GroundSquish = "GroundSquish";

    // A tag chosen in scene data: a value's name is the tag string it stands for.
    enum class Type { Player = 0, Enemy = 1, Agent = 2, Pushable = 3, DoorPush = 4, Corpse = 5, Scenario = 6 };

    // Order must follow the values of Type: Corpse is 5 and has to sit at position 5. A new value
    // needs an entry here and a larger array size.
    static constexpr std::array<std::string_view, 7> TypeNames = {"Player",   "Enemy",  "Agent",   "Pushable",
                                                                  "DoorPush", "Corpse", "Scenario"};
    static constexpr std::string_view Name(Type type) {
        // A negative value becomes a very large index in the cast, so the single upper-bound test
        // covers both ends and yields an empty view.
        const auto index = static_cast<size_t>(type);
        return index < TypeNames.size() ? TypeNames[index] : std::string_view{};
    }
    // The comparison is exact, including case. A value outside the enum has an empty name and so
    // equals only an empty tag.
    static constexpr bool Matches(Type type, std::string_view tag) { return Name(type) == tag; }
};
