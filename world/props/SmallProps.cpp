/*
 * Holds independent prop helpers that share no state and do not call each other. Four do their
 * work once, in Awake or Start: setting clip speeds, offsetting a decal, detaching from a parent
 * or starting a scale tween. The follower runs every frame, and the button helper acts only when
 * its operation is called.
 */
#include "world/props/SmallProps.h"

#include "engine/anim/Animation.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Decal.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/EventSystem.h"
#include "world/props/PropRandom.h"

NH_REGISTER(AnimationLegacyPlayer, "AnimationLegacyPlayer").Field("animation", &AnimationLegacyPlayer::animation);
NH_REGISTER(Dance_mocap_04_follow_player, "Dance_mocap_04_follow_player")
    .Field("player", &Dance_mocap_04_follow_player::player)
    .Field("cameraHeight", &Dance_mocap_04_follow_player::cameraHeight)
    .Field("cameraDistance", &Dance_mocap_04_follow_player::cameraDistance);
NH_REGISTER(DecalPreProcessor, "DecalPreProcessor");
NH_REGISTER(Unparent, "Unparent");
NH_REGISTER(ScaleOnStart, "ScaleOnStart")
    .Field("scaleGoal", &ScaleOnStart::scaleGoal)
    .Field("duration", &ScaleOnStart::duration)
    .Field("onCompleteEvent", &ScaleOnStart::onCompleteEvent);
NH_REGISTER(DeselectButton, "DeselectButton").Op("DeselectClickedButton", &DeselectButton::DeselectClickedButton);

void AnimationLegacyPlayer::Start() {
    // An animation assigned beforehand wins; the lookup on this object is only the fallback.
    if (!animation.Get()) animation = gameObject().GetComponent<nh::Animation>();
    nh::Animation* clips = animation.Get();
    if (!clips) {
        nh::Log::Error("AnimationLegacyPlayer on '", gameObject().name(), "': no Animation to play");
        return;
    }
    // The speed belongs to each clip's state, so the loop covers them all; at 0.5 a two-second
    // clip takes four seconds.
    for (int i = 0; i < clips->clipCount(); ++i)
        if (nh::AnimationState* state = clips->StateAt(i)) state->speed = 0.5f;
    clips->CrossFade("Idle02");
}

void Dance_mocap_04_follow_player::Update() {
    const nh::GameObject* followed = player.Get();
    if (!followed) return;
    const nh::Vector3 at = followed->transform().position();
    nh::Log::Info(nh::Str(at.x));
    // Only x is offset: a player at x 3 with the default 5 puts this object at x 8.
    transform().SetPosition({at.x + cameraDistance, cameraHeight, at.z});
}

void DecalPreProcessor::Awake() {
    if (nh::Decal* decal = gameObject().GetComponent<nh::Decal>())
        decal->offsetDistance = PropRandom().Range(0.0001f, 0.001f);
}

void Unparent::Start() { transform().SetParent(nullptr, true); }

void ScaleOnStart::Start() {
    nh::TweenScale(transform(), scaleGoal, duration).OnComplete([this] { onCompleteEvent.Invoke(); });
}

void DeselectButton::DeselectClickedButton() {
    nh::EventSystem& events = nh::EventSystem::Of(world());
    // The selection is cleared only while it is this object, so one that has moved elsewhere
    // survives.
    if (events.currentSelectedGameObject() == &gameObject()) events.SetSelectedGameObject(nullptr);
}
