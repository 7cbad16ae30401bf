/*
 * Start hooks a check of the "Video" button and schedules a first changeCamera, the same call a
 * press makes. Each change switches the set-ups off, steps indexCurrent, switches on the one it
 * lands on and hands its name to SetMessage, which keeps its pending hide in messageHandle.
 */
#include "world/maze/VideoEffectsZUV.h"

#include <string>

#include "core/toolkit/TickUtil.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/time/Scheduler.h"

NH_REGISTER(VideoEffectsZUV, "VideoEffectsZUV")
    .Field("VideoEffectMessage", &VideoEffectsZUV::VideoEffectMessage)
    .Field("cameras", &VideoEffectsZUV::cameras)
    .Field("indexCurrent", &VideoEffectsZUV::indexCurrent)
    .Op("changeCamera", &VideoEffectsZUV::changeCamera);

void VideoEffectsZUV::Start() {
    reInput = nh::InputSystem::Of(world()).GetPlayer(0);
    nh::Scheduler::Run(TickUtil::Update(
        [this] {
            if (reInput && reInput->GetButtonDown("Video")) changeCamera();
        },
        *this));
    // One frame on, after every camera set-up has started.
    nh::Scheduler::CallDelayed(0, [self = nh::Ref<VideoEffectsZUV>(this)] {
        if (VideoEffectsZUV* effects = self.Get()) effects->changeCamera();
    });
}

void VideoEffectsZUV::changeCamera() {
    // Without set-ups there is nothing to cycle (the index would wrap by zero).
    if (cameras.empty()) return;
    for (const nh::Ref<nh::GameObject>& setup : cameras)
        if (nh::GameObject* go = setup.Get()) go->SetActive(false);
    // The step comes before the choice: with three set-ups 0 goes to 1, and 2 goes to 3, which
    // wraps to 0. The call from Start steps too, so an initial 0 opens on set-up 1.
    indexCurrent += 1;
    if (indexCurrent >= static_cast<int>(cameras.size()) || indexCurrent < 0) indexCurrent = 0;
    if (nh::GameObject* chosen = cameras[static_cast<size_t>(indexCurrent)].Get()) {
        chosen->SetActive(true);
        SetMessage(chosen->name());
    }
}

void VideoEffectsZUV::SetMessage(std::string_view text) {
    nh::TextMesh* shown = VideoEffectMessage.Get();
    if (!shown) return;
    shown->text = std::string(text);
    shown->gameObject().SetActive(true);
    // An earlier timer would hide the new text too soon: after a change 1.5 s into the old
    // message, only 0.5 s would be left.
    nh::Scheduler::Kill(messageHandle);
    messageHandle = nh::Scheduler::CallDelayed(2.0f, [message = VideoEffectMessage] {
        if (nh::TextMesh* m = message.Get()) m->gameObject().SetActive(false);
    });
}
