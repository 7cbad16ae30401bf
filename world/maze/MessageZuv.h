#pragma once

#include <functional>

#include "core/hub/Event.h"

class Mirel;

// The mini-game's one request that is not raised by a trigger: a fog tile asking for the avatar. The
// controller answers by calling the callback with its avatar. Like the mini-game's other static
// events it lives for the whole run, so every subscriber removes itself when disabled.
class MessageZuv {
public:
    using PlayerCallback = std::function<void(Mirel&)>;
    static inline Event<PlayerCallback> RequestPlayerReferenceEvent;
};
