#pragma once

// The interactable base; its declaration is shared with the player's side (see the included header).
#include "interactables/decl/Interactable.h"
