/*
 * Runs a radar as one per-frame tick plus up to three independent blink routines. Start looks up
 * the agents and blip images first, because the routines receive those refs as arguments. From
 * then on the work is split: Tick turns the spinner and face and moves the blips, while Blink
 * decides from an agent's speed and distance when its image shows and when a beep sounds. A
 * refused range stops only the blinking; Tick still runs.
 */
#include "interactables/Radar.h"

#include <algorithm>

#include "core/hub/Message.h"
#include "core/toolkit/TickUtil.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

NH_REGISTER(Radar, "Radar")
    .Field("radarZoom", &Radar::radarZoom)
    .Field("spinnerSpeed", &Radar::spinnerSpeed)
    .Field("center", &Radar::center)
    .Field("target", &Radar::target)
    .Field("target2", &Radar::target2)
    .Field("target3", &Radar::target3)
    .Field("spinner", &Radar::spinner)
    .Field("blip", &Radar::blip)
    .Field("blip2", &Radar::blip2)
    .Field("blip3", &Radar::blip3)
    .Field("circle", &Radar::circle)
    .Field("blipAudio", &Radar::blipAudio)
    .Field("range", &Radar::range)
    .Field("beepRateCurve", &Radar::beepRateCurve)
    .Field("trackingHelper", &Radar::trackingHelper)
    .Field("trackingHelper2", &Radar::trackingHelper2)
    .Field("trackingHelper3", &Radar::trackingHelper3);

namespace {

constexpr float FaceHalfSize = 85;

nh::NavMeshAgent* AgentOn(const nh::Ref<nh::Transform>& target) {
    nh::Transform* t = target.Get();
    return t ? t->gameObject().GetComponent<nh::NavMeshAgent>() : nullptr;
}

nh::Image* ImageOn(const nh::Ref<nh::RectTransform>& blip) {
    nh::RectTransform* r = blip.Get();
    return r ? r->gameObject().GetComponent<nh::Image>() : nullptr;
}

} // namespace

// Offsets follow world x and z, not the carrier's heading, and run from agent to carrier, so an
// agent at greater x gets a negative offset. Each axis is clamped by itself: differences of 200
// and 50 at zoom 1 give (85, 50), which keeps a far blip on the edge but shifts its bearing.
nh::Vector2 Radar::BlipOffset(nh::Vector3 carrier, nh::Vector3 agent, float zoom) {
    return {std::clamp((carrier.x - agent.x) * zoom, -FaceHalfSize, FaceHalfSize),
            std::clamp((carrier.z - agent.z) * zoom, -FaceHalfSize, FaceHalfSize)};
}

void Radar::Start() {
    killerNavMeshAgent = AgentOn(target);
    motherNavMeshAgent = AgentOn(target2);
    dogNavMeshAgent = AgentOn(target3);
    blipImage = ImageOn(blip);
    blip2Image = ImageOn(blip2);
    blip3Image = ImageOn(blip3);
    // Written as a negated comparison so that NaN is refused too; `range <= 0` would let it
    // through to the divisions in DistanceRatio.
    if (!(range > 0)) {
        nh::Log::Error("Radar ", gameObject().name(), ": range must be above 0, got ", range, "; it shows nobody");
    } else {
        struct Watch {
            nh::Ref<nh::Transform>& agent;
            nh::Ref<nh::NavMeshAgent>& navigation;
            nh::Ref<nh::Transform>& helper;
            nh::Ref<nh::Image>& image;
        };
        for (const Watch& w : {Watch{target, killerNavMeshAgent, trackingHelper, blipImage},
                               Watch{target2, motherNavMeshAgent, trackingHelper2, blip2Image},
                               Watch{target3, dogNavMeshAgent, trackingHelper3, blip3Image}}) {
            if (!w.agent || !w.navigation) { // nobody to watch in this scene: no blip for the slot
                if (nh::Image* i = w.image.Get()) i->SetEnabled(false);
                continue;
            }
            nh::Scheduler::RunLinked(Blink(w.agent, w.navigation, w.helper, w.image), *this);
        }
    }
    nh::Scheduler::Run(TickUtil::Update([this] { Tick(); }, *this));
}

void Radar::Tick() {
    // Comes before the carrier check, so the spinner keeps turning when `center` is empty.
    if (nh::Transform* s = spinner.Get()) s->Rotate({0, 0, -spinnerSpeed * nh::Time::deltaTime()});
    nh::Transform* carrier = center.Get();
    if (!carrier) return;
    if (nh::RectTransform* face = circle.Get())
        face->transform().SetLocalEulerAngles({0, 0, carrier->eulerAngles().y + 180});
    const nh::Vector3 from = carrier->position();
    auto place = [&](const nh::Ref<nh::RectTransform>& dot, const nh::Ref<nh::Transform>& agent) {
        nh::RectTransform* r = dot.Get();
        nh::Transform* a = agent.Get();
        if (r && a) r->anchoredPosition = BlipOffset(from, a->position(), radarZoom);
    };
    place(blip, target);
    place(blip2, target2);
    place(blip3, target3);
}

// Reads `center` unchecked, so the caller must test it first, as Blink does. With range 20, an
// agent 5 away gives 0.25 and one 30 away gives 1.5; the result is not capped at 1.
float Radar::DistanceRatio(const nh::Transform& agent, nh::Transform* helper) const {
    const nh::Vector3 from = center->position();
    const float distance = nh::Vector3::Distance(from, agent.position());
    if (!helper) return distance / range;
    helper->SetPosition(from);
    // The helper must already stand at the carrier here, since its forward direction is taken from
    // where it is; the next step pushes it `range` along that direction.
    helper->LookAt(agent);
    helper->SetPosition(from + helper->forward() * range);
    const float reach = nh::Vector3::Distance(from, helper->position());
    return reach > 0 ? distance / reach : distance / range;
}

// The refs are taken by value so the coroutine keeps its own copies across waits, and each pass
// calls Get again instead of holding raw pointers over a wait.
nh::Routine Radar::Blink(nh::Ref<nh::Transform> agent, nh::Ref<nh::NavMeshAgent> navigation,
                         nh::Ref<nh::Transform> helper, nh::Ref<nh::Image> image) {
    while (true) {
        nh::NavMeshAgent* nav = navigation.Get();
        nh::Transform* a = agent.Get();
        if (!nav || !a || !center) {
            co_await nh::NextFrame();
            continue;
        }
        // Compares squared speed, so the threshold is about 0.32 units per second: 0.3 squares to
        // 0.09 and counts as standing, 0.4 squares to 0.16 and blinks.
        if (nav->velocity().sqrMagnitude() < 0.1f) {
            if (nh::Image* i = image.Get()) i->SetEnabled(false);
            co_await nh::NextFrame();
            continue;
        }
        const float ratio = DistanceRatio(*a, helper.Get());
        // Shared by the three routines, so it holds the ratio of whichever agent blinked last.
        percentageCheck = ratio;
        const float interval = beepRateCurve.Evaluate(ratio);
        if (nh::Image* i = image.Get()) i->SetEnabled(true);
        // Only the beep and its noise depend on range and on the radar being active; an agent at
        // ratio 1 or more still blinks, at the interval the curve gives there.
        if (gameObject().activeInHierarchy() && ratio < 1) {
            if (nh::AudioSource* beep = blipAudio.Get()) beep->Play();
            Message::Detectable::NoiseMadeEvent.Raise(transform().position(), 1.0f);
        }
        co_await nh::WaitSeconds(interval);
        if (nh::Image* i = image.Get()) i->SetEnabled(false);
        co_await nh::WaitSeconds(interval);
        // Yields a frame in every cycle, whatever interval the curve returns. An interval of 0.5
        // makes a full cycle of about one second.
        co_await nh::NextFrame();
    }
}
