#pragma once

#include "engine/object/Component.h"

// The on-screen info line: hears Message::DisplayTextInfo (text, seconds) while enabled; each call
// replaces the last, shown upper-cased and hidden after the seconds. Declared ahead of its behaviour.
class InfoDisplay : public nh::Component {};
