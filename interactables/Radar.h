#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/Routine.h"

namespace nh {
class AudioSource;
class Image;
class NavMeshAgent;
class RectTransform;
class Transform;
} // namespace nh

// A hand-held screen showing where the three hunters are while they move: the spinner turns, the face
// turns with the carrier's heading, and each moving agent blinks as a blip at its scaled offset. Every
// blink of an agent within `range` beeps, and each beep is a noise of radius 1 at the radar, so carrying
// it near the hunters can give the player away. Blink and beep intervals come from `beepRateCurve` over
// the agent's distance divided by `range`.
//
// The blink routines run for the life of the scene, also while the radar is put away (then silently);
// an agent with no transform or no navigation agent gets none, and a `range` of 0 or less is refused.
class Radar : public nh::Component {
public:
    float radarZoom = 1;
    float spinnerSpeed = 90;
    nh::Ref<nh::Transform> center;
    nh::Ref<nh::Transform> target;  // the killer
    nh::Ref<nh::Transform> target2; // the second agent
    nh::Ref<nh::Transform> target3; // the dog
    nh::Ref<nh::Transform> spinner;
    nh::Ref<nh::RectTransform> blip;
    nh::Ref<nh::RectTransform> blip2;
    nh::Ref<nh::RectTransform> blip3;
    nh::Ref<nh::RectTransform> circle;
    nh::Ref<nh::AudioSource> blipAudio;
    float range = 20;
    float percentageCheck = 0;
    nh::AnimationCurve beepRateCurve;
    nh::Ref<nh::Transform> trackingHelper;
    nh::Ref<nh::Transform> trackingHelper2;
    nh::Ref<nh::Transform> trackingHelper3;
    nh::Ref<nh::NavMeshAgent> killerNavMeshAgent;
    nh::Ref<nh::NavMeshAgent> motherNavMeshAgent;
    nh::Ref<nh::NavMeshAgent> dogNavMeshAgent;
    nh::Ref<nh::Image> blipImage;
    nh::Ref<nh::Image> blip2Image;
    nh::Ref<nh::Image> blip3Image;

    // The blip offset of an agent seen from the carrier, in screen units (clamped to the face).
    static nh::Vector2 BlipOffset(nh::Vector3 carrier, nh::Vector3 agent, float zoom);

protected:
    void Start() override;

private:
    void Tick();
    nh::Routine Blink(nh::Ref<nh::Transform> agent, nh::Ref<nh::NavMeshAgent> navigation, nh::Ref<nh::Transform> helper,
                      nh::Ref<nh::Image> image);
    // The agent's distance over `range`, measured through the tracking point when there is one.
    float DistanceRatio(const nh::Transform& agent, nh::Transform* helper) const;
};
