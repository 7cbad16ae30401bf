#include "world/decl/SwimZoneTrigger.h"

#include "core/hub/Message.h"

void SwimZoneTrigger::ForceExit() {
    Message::isUnderwaterEvent.Raise(false);
    isUnder = false;
}
