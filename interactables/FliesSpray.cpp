/*
 * Turns the bug spray's event into a smaller particle cap and a matching buzz volume while the
 * component is enabled. Start fixes the ratio between cap and volume, and isBusy shuts out further
 * sprays until a delayed callback clears it.
 */
#include "interactables/FliesSpray.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/time/Scheduler.h"
#include "interactables/BugSprayItem.h"

namespace OrsolinClone {

NH_REGISTER(FliesSpray, "FliesSpray")
    .Field("killRate", &FliesSpray::killRate)
    .Field("flies", &FliesSpray::flies)
    .Field("fliesAudio", &FliesSpray::fliesAudio)
    .Field("player", &FliesSpray::player)
    .Op("SprayFlies", &FliesSpray::SprayFlies);

void FliesSpray::OnEnable() { BugSprayItem::KillFliesEvent.Add(this, &FliesSpray::SprayFlies); }

void FliesSpray::OnDisable() { BugSprayItem::KillFliesEvent.Remove(this, &FliesSpray::SprayFlies); }

void FliesSpray::Start() {
    if (!player)
        if (nh::GameObject* found = nh::GameObject::FindWithTag("Player")) player = &found->transform();
    const nh::ParticleSystem* cloud = flies.Get();
    const int startMax = cloud ? cloud->maxParticles : 0;
    // A cloud that starts empty is never thinned, so its factor is never used; it must not divide by 0.
    volumeFactor = startMax > 0 ? FullVolume / float(startMax) : 0.0f;
}

void FliesSpray::SprayFlies() {
    nh::ParticleSystem* cloud = flies.Get();
    nh::Transform* standing = player.Get();
    if (isBusy || !cloud || cloud->maxParticles <= 0 || !standing) return;
    // A local x scale of 6 gives a reach of 3.
    const float reach = transform().localScale().x / 2;
    if (nh::Vector3::Distance(standing->position(), transform().position()) > reach) return;
    isBusy = true;
    // The cap stops at 0 however large killRate is. With a starting cap of 100 the factor is
    // 0.003, so a killRate of 20 leaves 80 particles and a volume of 0.24.
    cloud->maxParticles = std::max(0, cloud->maxParticles - killRate);
    if (nh::AudioSource* buzz = fliesAudio.Get()) buzz->SetVolume(volumeFactor * float(cloud->maxParticles));
    nh::Ref<FliesSpray> self(this);
    nh::Scheduler::CallDelayed(BusySeconds, [self] {
        if (FliesSpray* clouds = self.Get()) clouds->isBusy = false;
    });
}

} // namespace OrsolinClone
