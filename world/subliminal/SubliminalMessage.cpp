/*
 * Runs an endless routine that waits a random number of minutes, then switches a child camera, a
 * child canvas and a geometry object on together for one frame. Start finds the camera and canvas
 * and launches waitTimer, which picks the picture and viewpoint, prepares both while everything is
 * still hidden, and puts a one-frame wait between Show(true) and Show(false). Each reference is
 * tested where it is used, so a missing one drops only its own part of the showing.
 */
#include "world/subliminal/SubliminalMessage.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/time/Scheduler.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

NH_REGISTER(SubliminalMessage, "SubliminalMessage")
    .Field("waitMinutesRandom", &SubliminalMessage::waitMinutesRandom)
    .Field("geometry", &SubliminalMessage::geometry)
    .Field("camPts", &SubliminalMessage::camPts)
    .Field("subliminalSprites", &SubliminalMessage::subliminalSprites)
    .Field("uiImage", &SubliminalMessage::uiImage);

namespace {

// The waits and picks come from a sequence of their own that follows the run's seed, so the flash
// leaves the shared draws of the house (the killer's choices, a shot's spread) as they were.
nh::RandomGenerator& FlashRandom() {
    // Being a function-local static, this stream is shared by every SubliminalMessage: with two in
    // a scene, each one's draws advance the sequence the other draws from.
    static nh::RandomStream stream(0x53554231u);
    return stream.generator();
}

template <class T>
T PickFrom(const std::vector<T>& list) {
    // An empty list gives a null result, which waitTimer takes as nothing to show, and no number
    // is drawn for it. Otherwise the size is the upper bound, which relies on the integer Range
    // leaving its maximum out: three entries give index 0, 1 or 2.
    if (list.empty()) return T{};
    return list[static_cast<size_t>(FlashRandom().Range(0, static_cast<int>(list.size())))];
}

} // namespace

void SubliminalMessage::Start() {
    nh::Camera* eye = GetComponentInChildren<nh::Camera>(true);
    camera = eye ? &eye->transform() : nullptr;
    nh::Canvas* overlay = GetComponentInChildren<nh::Canvas>(true);
    canvas = overlay ? &overlay->gameObject() : nullptr;
    if (!eye) nh::Log::Warning("SubliminalMessage '", gameObject().name(), "': no camera among its children");
    if (nh::Transform* view = camera.Get()) view->gameObject().SetActive(false);
    handle = nh::Scheduler::RunLinked(waitTimer(), gameObject());
}

nh::Routine SubliminalMessage::waitTimer() {
    for (;;) {
        // The range is in minutes and the scheduler counts seconds, so the default 1 to 1 waits 60
        // seconds. The wait heads the loop, so a skipped cycle also passes through it before
        // trying again.
        co_await nh::WaitSeconds(FlashRandom().Range(waitMinutesRandom.Min, waitMinutesRandom.Max) * 60.0f);
        std::shared_ptr<nh::Sprite> picture = PickFrom(subliminalSprites);
        nh::Transform* from = PickFrom(camPts).Get();
        if (!picture || !from) {
            if (!warned)
                nh::Log::Warning("SubliminalMessage '", gameObject().name(),
                                 "': no picture or viewpoint to show; the frame is skipped");
            warned = true;
            continue;
        }
        // Picture and viewpoint are set before Show(true), so the single visible frame already has
        // both.
        if (nh::Image* image = uiImage.Get()) image->sprite = picture;
        if (nh::Transform* view = camera.Get()) {
            view->SetPosition(from->position());
            view->SetRotation(from->rotation());
        }
        Show(true);
        co_await nh::NextFrame();
        Show(false);
    }
}

void SubliminalMessage::Show(bool on) {
    // Set even when the camera, canvas or geometry is missing, so isShowing() follows the cycle
    // and not the objects.
    showing = on;
    if (nh::Transform* view = camera.Get()) view->gameObject().SetActive(on);
    if (nh::GameObject* overlay = canvas.Get()) overlay->SetActive(on);
    if (nh::GameObject* shape = geometry.Get()) shape->SetActive(on);
}
