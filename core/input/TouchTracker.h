#pragma once

#include <vector>

#include "engine/input/InputTypes.h"
#include "engine/object/Component.h"

// Follows touches from their start to their end: 100 slots, each the index of a touch in the
// frame's touch list or -1. Slots are not reused until the screen is empty; a touch that begins when
// all 100 slots have been used is not tracked.
class TouchTracker : public nh::Component {
public:
    static constexpr int SlotCount = 100;
    static inline std::vector<int> TrackedTouches = std::vector<int>(SlotCount, -1);
    static inline int nextEmptyIndex = 0;
    static inline int newTIndex = -1;
    static inline bool isEmpty = false;

    static int getNewTouch() { return newTIndex; }
    static bool hasTTouch(int slot);
    // The frame's touch the slot holds; null when it holds none.
    static const nh::Touch* getTTouch(int slot);
    static void resetTrackedTouches();
    // One frame of bookkeeping over the world's touches (the component's per-frame call).
    static void Track();

protected:
    void Awake() override;
    void Update() override;
};
