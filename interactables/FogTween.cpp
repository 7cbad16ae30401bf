/*
 * Starts a fog colour tween and keeps its handle so that a later call can end it.
 */
#include "interactables/FogTween.h"

#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTweens.h"

NH_REGISTER(FogTween, "FogTween")
    .Field("TargetFogColor", &FogTween::TargetFogColor)
    .Field("Duration", &FogTween::Duration)
    .Op("StartFogTween", &FogTween::StartFogTween)
    .Op("StopFogTween", &FogTween::StopFogTween);

void FogTween::StartFogTween() {
    // The camera is looked up at each start; with none, fogTween keeps the handle it had.
    nh::Camera* view = nh::Camera::main();
    if (!view) {
        nh::Log::Warning("FogTween ", gameObject().name(), ": no main camera to tween the fog of");
        return;
    }
    fogTween = nh::TweenFogColor(*view, TargetFogColor, Duration);
}

void FogTween::StopFogTween() { fogTween.Kill(false); }
