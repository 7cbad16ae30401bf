#pragma once

#include <cstdint>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/graph/Param.h"
#include "engine/graph/Task.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class AudioLowPassFilter;
class AudioSource;
class Routine;
} // namespace nh

namespace NavDist {

class DistancePlayerMine;

// Sounds heard through the rooms rather than through the walls: each listed source takes its volume
// and low-pass cut-off from the player's distance, the walking distance of a DistancePlayerMine record
// while the player cannot see the source and the straight distance while it can.
//
// Rules callers rely on:
// - Volumes change only when UpdateAudio runs (scene data calls it, usually from the record's
//   UpdateDistance event).
// - A distance of 0 or less, or at or beyond an entry's DistanceNavMax, silences the entry and leaves
//   its cut-off as it was. So "no path" (100) silences every entry whose DistanceNavMax is 100 or less.
// - The visibility line runs from 1 m above this object to the main camera every 0.5 s of game time,
//   from start for as long as the object lives (disabling the component does not stop it). Walls,
//   doors, ceilings and sight blockers stop it.
class OccludedAudio : public nh::Component {
public:
    struct AudioToOcclude {
        nh::Ref<nh::AudioSource> AudioSourceMine;
        float DistanceNavMax = 8; // at and beyond: silent
        float VolumeMax = 1;
        nh::AnimationCurve VolumeCurve = nh::AnimationCurve::Smooth({{0.0f, 1.0f}, {1.0f, 0.0f}});
        // kHz over distance / DistanceNavMax.
        nh::AnimationCurve LowPassCutoffCurve = nh::AnimationCurve::Smooth({{0.0f, 22.0f}, {1.0f, 0.5f}});
        nh::Ref<nh::AudioLowPassFilter> LowPassFilter; // found on the source's object at start
        bool IgnoreNavMesh = false;
        bool Vibration = false; // kept for the data; not read
    };

    static constexpr float VisibilitySeconds = 0.5f;
    static constexpr float CastHeight = 1.0f;

    bool ignoreNavMesh = false;
    nh::Ref<DistancePlayerMine> DistanceToPlayerMine;
    std::vector<AudioToOcclude> AudioToOccludeMine;
    bool playerVisible = false;
    uint32_t layerMask = 0;
    bool rumble = false; // kept for the data; not set here

    void UpdateAudio();
    void SetIgnoreNavMesh(bool value) { ignoreNavMesh = value; }
    // On the first entry of `audio`; a source that is not listed is ignored with a warning.
    void IgnoreNavMesh(nh::AudioSource* audio);
    void DontIgnoreNavMesh();
    // The first entry of `audio` gets `volumeMax`; false (with a warning) when it is not listed.
    bool SetMaxVolume(const nh::AudioSource* audio, float volumeMax);
    // One visibility pass (the routine calls it).
    void TestVisibility();

    // The mask the visibility line is cast against.
    static uint32_t VisibilityMask();

protected:
    void Start() override;

private:
    static nh::Routine Visibility(nh::Ref<OccludedAudio> self);
    AudioToOcclude* Find(const nh::AudioSource* audio, const char* operation);
    nh::RoutineHandle visibility_;
};

} // namespace NavDist

namespace GraphTasks {

// Changes the loudness of one of the agent's occluded sources; ends with success.
class OccludedAudioSetMaxVolume : public nh::ActionTaskOf<NavDist::OccludedAudio> {
public:
    nh::Param<nh::Ref<nh::AudioSource>> AudioSource;
    nh::Param<float> VolumeMax;

protected:
    void OnExecute() override;
};

} // namespace GraphTasks
