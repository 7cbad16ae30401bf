/*
 * Finds the camera beside it once at start, then copies the source camera's field of view onto it
 * from a scheduler loop.
 */
#include "world/helpers/CameraFovMatch.h"

#include "core/toolkit/TickUtil.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/time/Scheduler.h"

NH_REGISTER(CameraFovMatch, "CameraFovMatch").Field("cameraToMatch", &CameraFovMatch::cameraToMatch);

void CameraFovMatch::Start() {
    camera = GetComponent<nh::Camera>();
    nh::Scheduler::Run(TickUtil::Update([this] { MatchFov(); }, *this), LoopTag);
}

void CameraFovMatch::MatchFov() {
    nh::Camera* own = camera.Get();
    const nh::Camera* source = cameraToMatch.Get();
    // Both references are resolved on each tick, so a missing camera just skips the copy.
    if (own && source) own->fieldOfView = source->fieldOfView;
}
