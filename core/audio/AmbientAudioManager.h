#pragma once

#include <utility>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class AudioSource;
}

// Cross-fades between the ambient tracks of a scene; each fades in to the volume it had at start.
class AmbientAudioManager : public nh::Component {
public:
    std::vector<nh::Ref<nh::AudioSource>> audioTracks;
    float transitionTime = 3.0f;
    nh::Ref<nh::AudioSource> currentlyPlaying;
    std::vector<std::pair<nh::Ref<nh::AudioSource>, float>> maxVolumeLevels;

    // Nothing for a track not known at start or already current.
    void Play(nh::AudioSource* newAudio);
    // A fade leaves the track playing silently; 0 stops it at once.
    void Stop(float fadeTime);
    void TransitionTimeSet(float newTransitionTime) { transitionTime = newTransitionTime; }

protected:
    void Start() override;

private:
    const float* FullLevel(const nh::AudioSource* source) const;
};
