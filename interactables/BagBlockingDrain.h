#pragma once

#include "engine/base/Vector3.h"
#include "engine/object/Ref.h"
#include "engine/reflect/SceneEvent.h"
#include "engine/time/RoutineHandle.h"
#include "interactables/Interactable.h"

namespace nh {
class Animator;
class Rigidbody;
class Routine;
} // namespace nh

namespace OrsolinClone {

// A bag stuck in a drain, pulled out by pressing Action again and again; the pull sinks back while the
// player pauses. The progress shows on the look-at interaction's bar.
class BagBlockingDrain : public Interactable {
public:
    static constexpr const char* PullingGUID = "cb33290c-3b9a-4d21-9f14-bccc0dc4a9c7";
    static constexpr const char* NoProgressGUID = "0a20b9ad-4cbb-465d-ad3e-0253389bbf70";
    static constexpr const char* OutGUID = "b7f8f912-4028-4bed-ad7c-5c4e370d7936";
    static constexpr float OutAt = 0.95f;

    bool isSolved = false;
    nh::Vector3 pulloutPos;  // offset from the start position at full pull
    float drainRate = 0.25f; // progress lost per second
    float fillRate = 0.1f;   // progress added per press
    nh::SceneEvent solvedEvent;
    float solvedProgress = 0;
    nh::Ref<nh::Rigidbody> rigidbody;
    nh::Ref<nh::Animator> animator;
    // Where the bag sits at start, in its parent's space: the pull offsets it in that same space, so a
    // drain placed inside a moved room pulls from where it lies.
    nh::Vector3 startPos;
    nh::RoutineHandle updateCoroutine;

    // One pull.
    void Interact() override;
    // Takes the bag out.
    void solved();
    // One step of the pull loop; false once the bag is out.
    bool PullStep(float deltaTime);

    void Awake() override;

private:
    void ShowPrompt(const char* guid);
};

} // namespace OrsolinClone
