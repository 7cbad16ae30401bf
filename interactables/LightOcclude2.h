#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class Light;
}
namespace NavDist {
class PlayerDistanceReading;
}

// Fades a lamp out while the player is far from it or on the other side of a wall (the way round is
// clearly longer than the straight line), and back in as the player comes near; the change each frame
// is three times the frame time of what remains, so it eases in a few seconds. The distances come from
// the lamp's distance record to the player; a lamp without one stays as it is.
class LightOcclude2 : public nh::Component {
public:
    float occludeDist = 7;
    float NavDistDifference = 1;
    bool autoSetup = false;
    bool toggle = false;
    nh::Ref<nh::Light> light;
    nh::Ref<nh::Component> distPlayer; // the component that reads as a PlayerDistanceReading
    float fullIntensity = 0;
    float goal = 0;

    // The intensity the lamp moves towards for these distances to the player.
    static float Goal(float straight, float path, float occludeDist, float navDistDifference, float fullIntensity);

    void lightToggle(bool on);

protected:
    void Awake() override;
    void Start() override;

private:
    void Tick();
    NavDist::PlayerDistanceReading* distances() const;
};
