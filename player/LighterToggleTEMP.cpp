/*
 * Passes the flag it receives straight on to LighterToggleEvent, keeping no state itself.
 */
#include "player/LighterToggleTEMP.h"

#include "core/hub/Message.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(LighterToggleTEMP, "LighterToggleTEMP").Op("Toggle", &LighterToggleTEMP::Toggle);

void LighterToggleTEMP::Toggle(bool toggle) { Message::LighterToggleEvent.Raise(toggle); }
