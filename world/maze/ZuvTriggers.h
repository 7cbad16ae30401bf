#pragma once

#include "engine/physics/Physics2D.h"

// The tag of the mini-game's avatar: the maze's triggers and the killer react to it alone.
inline constexpr const char* PlayerZuvTag = "PlayerZuv";

inline bool IsPlayerZuv(const nh::Collider2D& other) { return other.gameObject().CompareTag(PlayerZuvTag); }
