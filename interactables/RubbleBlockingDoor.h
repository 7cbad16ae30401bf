#pragma once

#include <string>

#include "engine/object/Ref.h"
#include "engine/reflect/SceneEvent.h"
#include "engine/time/RoutineHandle.h"
#include "interactables/Interactable.h"

class AudioSourceRandom;

namespace nh {
class Animator;
}

namespace OrsolinClone {

// Rubble in a doorway, pushed away by pressing Action again and again once a designer event has freed
// it. The push does not sink back.
class RubbleBlockingDoor : public Interactable {
public:
    static constexpr const char* StuckGUID = "305d656f-7046-45e5-91e7-597a33925029";
    static constexpr const char* FellGUID = "d0c5c917-525d-45c9-8749-7674eea2e453";
    static constexpr float FallsAbove = 0.95f;
    static constexpr float PromptSeconds = 2.0f;

    bool isStuck = true;
    bool solved = false;
    float solveRate = 0.1f;
    float animationSpeed = 2; // how fast the animation follows the progress
    std::string moveString = "Push";
    nh::Ref<AudioSourceRandom> movingAudio, endAudio;
    nh::SceneEvent solvedEvent;
    float solvedProgress = 0;
    nh::Ref<nh::Animator> animator;
    nh::RoutineHandle animatorUpdateCoroutine, interactionStringResetCoroutine;
    std::string initialInteractionString;

    // One push.
    void Interact() override;
    void Stuck(bool stuck) { isStuck = stuck; }
    void ResetProgress();
    // One step of the animation loop.
    void AnimateStep(float deltaTime);
    // Where the animation stands, 0..1.
    float animationProgress() const { return animationProgress_; }

    void Awake() override;
    void OnDestroy() override;

private:
    void ShowForAWhile(const char* guid);

    float animationProgress_ = 0;
};

} // namespace OrsolinClone
