#pragma once

#include <array>
#include <optional>
#include <string_view>

// The state of a captive's behaviour (its victim machine) and of its dialogue. Both are stored by number in the slot
// file, so the numbers are fixed: never renumber, only append. The names of VictimStates are also the names of the
// graph events that move the victim machine, and the machine's blackboard variable "CurrentState" holds one.
enum class VictimStates {
    None = 0,
    InCage = 1,
    Idle = 2,
    Follow = 3,
    MovingToPoint = 4,
    Panic = 5,
    Dead = 6,
    Gone = 7,
    Hang = 8,
    Sacrificed = 9,
    Saved = 10,
};

enum class VictimDialogueStates {
    InCage = 0,
    JustFreed = 1,
    Sneaking = 2,
    MainSafe = 3,
    GiveItem = 4,
    IdleSafe = 5,
    IdleLast = 6,
    UnlockedEnding = 7,
    TradeRequest = 8,
    TradeSuccess = 9,
};

namespace VictimStateNames {

inline constexpr std::array<std::string_view, 11> kVictim{
    "None", "InCage", "Idle", "Follow", "MovingToPoint", "Panic", "Dead", "Gone", "Hang", "Sacrificed", "Saved"};
inline constexpr std::array<std::string_view, 10> kDialogue{"InCage",       "JustFreed",   "Sneaking", "MainSafe",
                                                            "GiveItem",     "IdleSafe",    "IdleLast", "UnlockedEnding",
                                                            "TradeRequest", "TradeSuccess"};

} // namespace VictimStateNames

// The event name that enters the state, and the state's name in logs, data files and graphs.
constexpr std::string_view ToString(VictimStates state) {
    const auto index = static_cast<std::size_t>(state);
    return index < VictimStateNames::kVictim.size() ? VictimStateNames::kVictim[index] : std::string_view{};
}

constexpr std::string_view ToString(VictimDialogueStates state) {
    const auto index = static_cast<std::size_t>(state);
    return index < VictimStateNames::kDialogue.size() ? VictimStateNames::kDialogue[index] : std::string_view{};
}

constexpr std::optional<VictimStates> VictimStateFromName(std::string_view name) {
    for (std::size_t i = 0; i < VictimStateNames::kVictim.size(); ++i)
        if (VictimStateNames::kVictim[i] == name) return static_cast<VictimStates>(i);
    return std::nullopt;
}

constexpr std::optional<VictimDialogueStates> VictimDialogueStateFromName(std::string_view name) {
    for (std::size_t i = 0; i < VictimStateNames::kDialogue.size(); ++i)
        if (VictimStateNames::kDialogue[i] == name) return static_cast<VictimDialogueStates>(i);
    return std::nullopt;
}

// A number read from a slot file names a state only inside the table; anything else is no state.
constexpr std::optional<VictimStates> VictimStateFromNumber(int number) {
    if (number < 0 || number >= static_cast<int>(VictimStateNames::kVictim.size())) return std::nullopt;
    return static_cast<VictimStates>(number);
}

constexpr std::optional<VictimDialogueStates> VictimDialogueStateFromNumber(int number) {
    if (number < 0 || number >= static_cast<int>(VictimStateNames::kDialogue.size())) return std::nullopt;
    return static_cast<VictimDialogueStates>(number);
}
