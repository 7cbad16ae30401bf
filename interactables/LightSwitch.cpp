/*
 * Switches a light by showing one group of objects and hiding another, with an optional click
 * sound. ToggleLightSwitch changes the state; ToggleLightSwitchAudio adds the sound, and
 * PlayerToggleLightSwitch also looks for an enemy to alert. Start finds the components, layer
 * masks and lamp that later calls use, then applies StartToggle through a delayed call.
 */
#include "interactables/LightSwitch.h"

#include "core/hub/Message.h"
#include "core/tables/Tags.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Light.h"
#include "engine/time/Scheduler.h"
#include "interactables/StateInteractable.h"

NH_REGISTER(LightSwitch, "LightSwitch")
    .Field("WayPt", &LightSwitch::WayPt)
    .Field("StartToggle", &LightSwitch::StartToggle)
    .Field("Toggle", &LightSwitch::Toggle)
    .Field("light", &LightSwitch::light)
    .Field("turnedOn", &LightSwitch::turnedOn)
    .Field("turnedOff", &LightSwitch::turnedOff)
    .Field("turnedOnAudio", &LightSwitch::turnedOnAudio)
    .Field("turnedOffAudio", &LightSwitch::turnedOffAudio)
    .Field("debugMode", &LightSwitch::debugMode)
    .Op("ToggleLightSwitch", &LightSwitch::ToggleLightSwitch)
    .Op("ToggleLightSwitchAudio", &LightSwitch::ToggleLightSwitchAudio)
    .Op("SetToDefault", &LightSwitch::SetToDefault)
    .Op("PlayerToggleLightSwitch", &LightSwitch::PlayerToggleLightSwitch);

void LightSwitch::Start() {
    collider = GetComponent<nh::Collider>();
    stateInteractable = GetComponent<OrsolinClone::StateInteractable>();
    alertOverlapSphereLayers = nh::LayerMask::GetMask({"Agent"});
    alertRaycastLayers = nh::LayerMask::GetMask({"Wall", "Ground", "Ceiling", "BlockSight", "Door", "Agent"});
    // Just the first `turnedOn` entry is searched, so when it is empty or has no light below it,
    // `light` stays null and no alert can follow.
    if (!light && !turnedOn.empty())
        if (nh::GameObject* first = turnedOn.front().Get()) light = first->GetComponentInChildren<nh::Light>();
    // The callback holds a Ref, not `this`, because the switch may be destroyed within the delay.
    nh::Scheduler::CallDelayed(0.1f, [self = nh::Ref<LightSwitch>(this)] {
        if (LightSwitch* s = self.Get()) s->ToggleLightSwitch(s->StartToggle);
    });
}

void LightSwitch::ToggleLightSwitch(bool toggle) {
    Toggle = toggle;
    // Both groups are hidden before one is shown, so an object listed in both ends up active.
    for (auto* group : {&turnedOn, &turnedOff})
        for (const nh::Ref<nh::GameObject>& object : *group)
            if (nh::GameObject* o = object.Get()) o->SetActive(false);
    for (const nh::Ref<nh::GameObject>& object : toggle ? turnedOn : turnedOff)
        if (nh::GameObject* o = object.Get()) o->SetActive(true);
    if (OrsolinClone::StateInteractable* states = stateInteractable.Get()) states->StateSetNoEvent(toggle ? 0 : 1);
}

void LightSwitch::ToggleLightSwitchAudio(bool toggle) {
    if (nh::AudioSource* click = (toggle ? turnedOnAudio : turnedOffAudio).Get()) click->Play();
    ToggleLightSwitch(toggle);
}

void LightSwitch::SetToDefault() {
    // A switch already in its start state is left alone, so it makes no click.
    if (!IsDefault()) ToggleLightSwitchAudio(StartToggle);
}

void LightSwitch::PlayerToggleLightSwitch(bool toggle) {
    ToggleLightSwitchAudio(toggle);
    AlertEnemyThatSeesTheLamp();
}

void LightSwitch::AlertEnemyThatSeesTheLamp() {
    const nh::Light* lamp = light.Get();
    if (!lamp) return; // nothing to measure the alert from
    const nh::Vector3 from = lamp->transform().position();
    std::vector<nh::Collider*> enemies;
    // An object with several colliders on the layer can be listed more than once; each collider
    // then gets its own line test.
    for (nh::Collider* found : nh::Physics::OverlapSphere(from, lamp->range, alertOverlapSphereLayers))
        if (found->gameObject().CompareTag(Tags::Enemy)) enemies.push_back(found);
    if (debugMode)
        for (nh::Collider* enemy : enemies)
            nh::Log::Info("LightSwitch ", gameObject().name(), ": ", enemy->gameObject().name());
    for (nh::Collider* enemy : enemies) {
        nh::RaycastHit hit;
        // A line that hits nothing also counts as unseen. With three candidates, the first behind
        // a wall and the second in view, the second is alerted and the third is never tested.
        if (!nh::Physics::Linecast(from, enemy->bounds().center, hit, alertRaycastLayers)) continue;
        if (hit.collider != enemy) continue; // hidden behind a wall, a door or another agent
        Message::AlertLightToggleEvent.Raise(&enemy->transform(), this);
        return;
    }
}
