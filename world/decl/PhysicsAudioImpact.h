#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

class AudioSourceRandomClip;

// Impact sound of droppable and thrown objects. Declared ahead of its behaviour: a contact plays a
// random clip and, unless the source is muted, raises Message::Detectable::NoiseMadeEvent with its
// position and AlertRange; it is then busy for winddownTime. Throwing unmutes it.
class PhysicsAudioImpact : public nh::Component {
public:
    nh::Ref<AudioSourceRandomClip> audioSourceRandom;
    float AlertRange = 4.0f;
    float winddownTime = 0.25f;
    bool dontMuteStart = false;
    bool muteUntilPickup = false;
};
