/*
 * Measures the distance between two transforms every update and switches two objects on or off to
 * match.
 */
#include "core/effects/StaticWhenCloseToKiller.h"

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"

NH_REGISTER(StaticWhenCloseToKiller, "StaticWhenCloseToKiller")
    .Field("Killer", &StaticWhenCloseToKiller::Killer)
    .Field("Player", &StaticWhenCloseToKiller::Player)
    .Field("GlitchAudio", &StaticWhenCloseToKiller::GlitchAudio)
    .Field("VHSStatic", &StaticWhenCloseToKiller::VHSStatic);

void StaticWhenCloseToKiller::Update() {
    nh::Transform* killer = Killer.Get();
    nh::Transform* player = Player.Get();
    if (!killer || !player) return;
    const bool close = nh::Vector3::Distance(player->position(), killer->position()) < StaticDistance;
    // SetActive is called only when the state differs, so a steady distance touches nothing. At
    // exactly 6 m the test is false and both are off; a missing object is skipped without holding
    // back the other.
    for (const auto& target : {GlitchAudio, VHSStatic})
        if (nh::GameObject* go = target.Get(); go && go->activeSelf() != close) go->SetActive(close);
}
