#pragma once

// The state interactables; their declaration is shared with the player's side (see the included header).
#include "interactables/decl/StateInteractable.h"
