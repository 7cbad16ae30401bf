/*
 * Polls the distance between this object and a watched one and fires an event on the step from
 * outside to inside. OnEnable puts the graph to sleep, prepares the cached references once and
 * starts the polling routine; OnDisable kills it. `Check` holds the decision and tells the routine
 * through its result whether to go on. `inRange` is the memory between checks, so staying inside
 * does not fire again.
 */
#include "core/triggers/EventTriggerDist.h"

#include "engine/base/Log.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"

NH_REGISTER(EventTriggerDist, "EventTriggerDist")
    .Field("tagToTrigger", &EventTriggerDist::tagToTrigger)
    .Field("dist", &EventTriggerDist::dist)
    .Field("delay", &EventTriggerDist::delay)
    .Field("windDown", &EventTriggerDist::windDown)
    .Field("loop", &EventTriggerDist::loop)
    .Field("autoSetDist", &EventTriggerDist::autoSetDist)
    .Field("isBusy", &EventTriggerDist::isBusy)
    .Field("inRange", &EventTriggerDist::inRange)
    .Field("OnEnter", &EventTriggerDist::OnEnter)
    .Field("player", &EventTriggerDist::player)
    .Field("fsm", &EventTriggerDist::fsm)
    .Field("ignoreFSMUpdate", &EventTriggerDist::ignoreFSMUpdate)
    .Op("DisableTrigger", &EventTriggerDist::DisableTrigger)
    .Op("SetAgent", &EventTriggerDist::SetAgent);

void EventTriggerDist::OnEnable() {
    if (!fsm) fsm = GetComponent<nh::GraphOwner>();
    nh::GraphOwner* owner = fsm.Get();
    // Only a graph that starts by itself is put to sleep; `ignoreFSMUpdate` leaves it running as
    // it is.
    if (!ignoreFSMUpdate && owner && owner->startOnEnable) {
        owner->SetUpdateMode(nh::UpdateMode::Manual);
        owner->RestartGraph();
    }
    SetupOnce();
    // Ends an earlier check first, so two loops cannot run side by side.
    if (updateHandle) nh::Scheduler::Kill(updateHandle);
    updateHandle = nh::Scheduler::RunLinked(CheckEverySecondFrame(), *this);
}

void EventTriggerDist::OnDisable() {
    if (updateHandle && nh::World::CurrentOrNull()) nh::Scheduler::Kill(updateHandle);
    updateHandle = {};
}

void EventTriggerDist::DisableTrigger() {
    // Forgets the entry, so a volume that has fired once can fire again after it is reactivated.
    inRange = false;
    gameObject().SetActive(false);
}

void EventTriggerDist::SetupOnce() {
    if (setUp_) return;
    setUp_ = true;
    transformCached = &transform();
    // Half the width: a local x scale of 6 gives a distance of 3. It is read once, so later
    // scaling has no effect.
    if (autoSetDist) dist = transform().localScale().x * 0.5f;
    if (!player) {
        if (nh::GameObject* target = nh::GameObject::FindWithTag(Tags::Name(tagToTrigger)))
            player = &target->transform();
    }
}

nh::Routine EventTriggerDist::CheckEverySecondFrame() {
    while (true) {
        co_await nh::NextFrame();
        co_await nh::NextFrame();
        if (!Check()) break;
    }
    // The routine ended by itself, so OnDisable has nothing left to kill.
    updateHandle = {};
}

bool EventTriggerDist::Check() {
    if (isBusy) return true;
    // A one-shot volume enabled again after firing stops here at its first check.
    if (inRange && !loop) return false;
    nh::Transform* own = transformCached.Get();
    nh::Transform* watched = player.Get();
    if (!own || !watched) {
        // Nothing carries the tag (yet): keep checking, so an object spawned later is found.
        if (!watched && !warnedNoTarget_) {
            warnedNoTarget_ = true;
            nh::Log::Warning("EventTriggerDist ", gameObject().name(), ": nothing tagged \"",
                             std::string(Tags::Name(tagToTrigger)), "\" to watch");
        }
        if (!watched) {
            if (nh::GameObject* target = nh::GameObject::FindWithTag(Tags::Name(tagToTrigger)))
                player = &target->transform();
        }
        return true;
    }
    const float d = (watched->position() - own->position()).magnitude();
    // Strictly nearer: standing at exactly `dist` counts as outside.
    if (d < dist) {
        if (!inRange) {
            inRange = true;
            nh::GraphOwner* owner = fsm.Get();
            // Wakes the graph before the event, so listeners find it already restarted. A graph in
            // another update mode is left alone.
            if (owner && owner->updateMode == nh::UpdateMode::Manual) {
                owner->SetUpdateMode(nh::UpdateMode::Normal);
                owner->RestartGraph();
            }
            OnEnter.Invoke();
        }
    } else {
        inRange = false;
    }
    return loop || !inRange;
}
