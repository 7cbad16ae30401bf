#pragma once

#include <memory>
#include <string>

#include "core/util/MinMaxPair.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"

namespace nh {
class AudioClip;
class AudioSource;
class Material;
class Renderer;
class Routine;
} // namespace nh

// Moves a speaking character's mouth by swapping one renderer's material between an open-mouth and a
// normal material at random intervals of scaled time. The manual loop runs until stopped; the voice loop
// follows an audio source and opens the mouth only while the voice it plays is loud enough at the
// playing position, so pauses between words close it.
class TalkingActor : public nh::Component {
public:
    nh::Ref<nh::Renderer> actorMesh;
    std::shared_ptr<nh::Material> normalMat;
    std::shared_ptr<nh::Material> openMouth;
    MinMaxPair rate{0.2f, 0.6f}; // seconds between swaps
    // Root-mean-square level of the voice (0..1) below which the voice loop keeps the mouth shut.
    float openLevel = 0.02f;
    nh::RoutineHandle talkingRoutine;
    nh::RoutineHandle autoTalkingRoutine;

    // Stops a running manual loop first, so one loop runs however often it is called.
    void StartTalking();
    // Also resets the material when no loop runs.
    void StopTalking();
    // Replaces a running voice loop (an orphaned loop could never be stopped again).
    void StartAutoTalking(nh::AudioSource* source);
    void StopAutoTalking();
    void ForceChangeMaterial(std::shared_ptr<nh::Material> material);
    // The same with a material named in scene data.
    void ForceChangeMaterialNamed(std::string material);

    bool isTalking() const;
    bool mouthOpen() const;

    // The loudness of `clip` around `seconds` (root mean square over about 40 ms, every channel).
    static float LevelAt(const nh::AudioClip& clip, float seconds);

protected:
    void OnDestroy() override;

private:
    nh::Routine TalkLoop();
    nh::Routine AutoTalkLoop(nh::Ref<nh::AudioSource> source);
    float RandomWait() const;
};
