/*
 * Gives each new touch a slot and keeps that slot pointing at the touch while its index in the
 * frame's list shifts. Track runs once a frame and updates the shared static table; the getters
 * read the table against the current list.
 */
#include "core/input/TouchTracker.h"

#include <algorithm>

#include "engine/base/StaticResets.h"
#include "engine/input/InputSystem.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"

NH_STATIC_RESTORE(TouchTracker, Session, TouchTracker::TrackedTouches, TouchTracker::nextEmptyIndex,
                  TouchTracker::newTIndex, TouchTracker::isEmpty);

NH_REGISTER(TouchTracker, "TouchTracker");

namespace {

const std::vector<nh::Touch>* Touches() {
    nh::World* world = nh::World::CurrentOrNull();
    return world ? &nh::InputSystem::Of(*world).touches() : nullptr;
}

} // namespace

void TouchTracker::Awake() { resetTrackedTouches(); }

void TouchTracker::Update() { Track(); }

void TouchTracker::resetTrackedTouches() {
    TrackedTouches.assign(SlotCount, -1);
    nextEmptyIndex = 0;
}

bool TouchTracker::hasTTouch(int slot) { return getTTouch(slot) != nullptr; }

// The pointer leads into the frame's touch list, so use it at once and do not store it.
const nh::Touch* TouchTracker::getTTouch(int slot) {
    if (slot < 0 || slot >= static_cast<int>(TrackedTouches.size())) return nullptr;
    const int index = TrackedTouches[static_cast<size_t>(slot)];
    const std::vector<nh::Touch>* touches = Touches();
    if (index < 0 || !touches || index >= static_cast<int>(touches->size())) return nullptr;
    return &(*touches)[static_cast<size_t>(index)];
}

void TouchTracker::Track() {
    // The new slot is reported for one frame only; if several touches begin together, the last one
    // is reported.
    newTIndex = -1;
    const std::vector<nh::Touch>* touches = Touches();
    const bool any = touches && !touches->empty();
    if (!any && !isEmpty) {
        resetTrackedTouches();
        isEmpty = true;
    }
    // Once past this test the list exists and has touches, which the loop relies on.
    if (any)
        isEmpty = false;
    else if (isEmpty)
        return;
    for (int i = 0; i < static_cast<int>(touches->size()); ++i) {
        const nh::TouchPhase phase = (*touches)[static_cast<size_t>(i)].phase;
        if (phase == nh::TouchPhase::Began && nextEmptyIndex < SlotCount) {
            TrackedTouches[static_cast<size_t>(nextEmptyIndex)] = i;
            newTIndex = nextEmptyIndex;
            ++nextEmptyIndex;
        } else if (phase == nh::TouchPhase::Ended) {
            // Later touches move down one place. With slots 0, 1, 2 and touch 1 ending, the table
            // becomes 0, -1, 1.
            for (int& slot : TrackedTouches) {
                if (slot == i)
                    slot = -1;
                else if (slot > i)
                    --slot;
            }
        }
    }
}
