#pragma once

#include <string_view>

// A save held in the chosen slot's memory that waits to be written to disk (the game's save system
// coalesces saves for a few seconds). The storage facade asks it through the world's providers
// before it replaces or re-reads the chosen slot, and before it deletes a slot file, so that a
// finished save is never dropped and a deleted slot never comes back.
class PendingSlotWrite {
public:
    // Writes a waiting save of the chosen slot to disk now; nothing when none waits.
    virtual void FlushPendingWrite() = 0;
    // Forgets a waiting save of the slot file `fileName` without writing it.
    virtual void CancelPendingWrite(std::string_view fileName) = 0;

protected:
    ~PendingSlotWrite() = default;
};
