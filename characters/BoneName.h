#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace Humanoid {

// The bones of a character rig, in rig order. Each name is the name of the transform that plays that
// bone in the model, compared exactly.
enum class BoneName {
    pelvis = 0,
    spine_01 = 1,
    spine_02 = 2,
    spine_03 = 3,
    clavicle_l = 4,
    upperarm_r = 5,
    lowerarm_r = 6,
    hand_r = 7,
    clavicle_r = 8,
    upperarm_l = 9,
    lowerarm_l = 10,
    hand_l = 11,
    neck_01 = 12,
    head = 13,
    thigh_l = 14,
    calf_l = 15,
    foot_l = 16,
    thigh_r = 17,
    calf_r = 18,
    foot_r = 19,
};

inline constexpr std::array<std::string_view, 20> BoneNames = {
    "pelvis",  "spine_01",   "spine_02",   "spine_03",   "clavicle_l", "upperarm_r", "lowerarm_r",
    "hand_r",  "clavicle_r", "upperarm_l", "lowerarm_l", "hand_l",     "neck_01",    "head",
    "thigh_l", "calf_l",     "foot_l",     "thigh_r",    "calf_r",     "foot_r"};

constexpr std::string_view ToString(BoneName bone) { return BoneNames[static_cast<size_t>(bone)]; }

constexpr std::optional<BoneName> BoneFromName(std::string_view name) {
    for (size_t i = 0; i < BoneNames.size(); ++i)
        if (BoneNames[i] == name) return static_cast<BoneName>(i);
    return std::nullopt;
}

} // namespace Humanoid
