/*
 * Supplies layer names as compile-time constants, so lookups by name share one spelling. Renaming
 * a layer in the project data means changing the text here, while the constant's name can stay.
 */
#pragma once

#include <string_view>

// Physics layer names as the layer table in the project data spells them.
struct LayerNames {
    static constexpr std::string_view Default = "Default";
    static constexpr std::string_view TransparentFX = "TransparentFX";
    // Upper case here, unlike the "Ui" of InputNames::Maps.
    static constexpr std::string_view Ui = "UI";
    static constexpr std::string_view Wall = "Wall";
    static constexpr std::string_view Ground = "Ground";
    static constexpr std::string_view Ceiling = "Ceiling";
    static constexpr std::string_view Furniture = "Furniture";
    // The text is shorter than the constant's name.
    static constexpr std::string_view BlockSightCollider = "BlockSight";
    static constexpr std::string_view Door = "Door";
    static constexpr std::string_view Player = "Player";
    static constexpr std::string_view PlayerWeapon = "PlayerWeapon";
    static constexpr std::string_view Agent = "Agent";
    static constexpr std::string_view Ragdoll = "Ragdoll";
    static constexpr std::string_view ScenarioCollision = "ScenarioCollision";
    static constexpr std::string_view ScenarioNoCollisionsRaycastOnly = "ScenarioNoCollisionsRaycastOnly";
    static constexpr std::string_view SearchPt = "SearchPt";
};
