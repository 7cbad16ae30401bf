#pragma once

#include "engine/object/Component.h"
#include "interactables/InteractableSeams.h"

namespace nh::test {

// A movable's scrape sound as the world builds it, reduced to what the movables change: the noise flag, the
// radius of the next noise and the sound steps asked for.
class RecordingScrape : public Component, public MovableScrapeSound {
public:
    bool SendAlertNoise = false;
    float alertRadius = 4.0f;
    float actualAlertRadius = 4.0f;
    int steps = 0;

    void CheckAudioMoving() override { ++steps; }
    void AlertRadiusPlayer() override { actualAlertRadius = alertRadius; }
    void AlertRadiusZero() override { actualAlertRadius = 0.0f; }
    void StopAlertNoise() override { SendAlertNoise = false; }

    // The scrape a movable found, as this recorder.
    static RecordingScrape& Of(const Ref<MovableScrapeSound>& found) {
        return *dynamic_cast<RecordingScrape*>(found.Get());
    }
};

} // namespace nh::test
