/*
 * Keeps each variable's spelling in one constant, so a mistyped constant fails to compile.
 */
#pragma once

#include <string_view>

// Blackboard variable names shared with the behaviour graphs.
struct BbVar {
    static constexpr std::string_view r = "r";
    static constexpr std::string_view AlertedPos = "AlertedPos";
    static constexpr std::string_view Target = "Target";
    // The text contains a space that the constant's name lacks; graphs need the text exactly.
    static constexpr std::string_view SearchPtCurrent = "SearchPt Current";
    static constexpr std::string_view SearchWaitTime = "SearchWaitTime";
    static constexpr std::string_view NextBehaviorEvent = "NextBehaviorEvent";
    static constexpr std::string_view SpottedDelay = "SpottedDelay";
};
