#pragma once

#include "engine/object/Component.h"

// Keeps its own copy of the gas switch (Message::PoisonGasSetEvent, PoisonGasToggleEvent) and fires
// its scene events for gas on and off. Declared ahead of its behaviour.
class GasEffectedObject : public nh::Component {};
