#pragma once

#include <functional>
#include <string>

#include "interactables/ItemInteractable.h"

namespace OrsolinClone {

// What the first-aid kit, the food and the water bottle share: the refusal of an item whose stat is
// already full, the rumble, and the move to just below the camera that reads as using it.
namespace RestoringItem {

constexpr const char* RefusalGUID = "12d83cf7-84c6-4230-8336-01cc0c41052a";
constexpr float RefusalSeconds = 2.0f;
constexpr float UseMoveSeconds = 0.5f;

// Shows the refusal text as the item's use prompt for 2 s (game time), then the prompt `restore`
// gives. A refusal stops the item's running routines first, so the 2 s start again.
void Refuse(ItemInteractable& item, std::function<std::string()> restore);
void Rumble(float value, float duration);
// One metre below the camera: where an item goes while it is being used.
nh::Vector3 BelowCamera(const nh::Transform& fallback);

} // namespace RestoringItem

} // namespace OrsolinClone
