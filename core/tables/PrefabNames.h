#pragma once

#include <string_view>

// Names of objects that code looks up or creates by name.
struct PrefabNames {
    static constexpr std::string_view RightAxisRig = "RightAxisRig";
    static constexpr std::string_view Victim = "VictimNew";
    static constexpr std::string_view Music = "Music";
    static constexpr std::string_view NeckBlood = "neck blood PS_Blood_Arterial_Loop";
    static constexpr std::string_view Corpse = "Corpse";
    static constexpr std::string_view SearchPt = "SearchPt";
    static constexpr std::string_view AgentPrefab = "AgentPrefab";
};
