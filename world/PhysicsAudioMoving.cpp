#include "world/PhysicsAudioMoving.h"

#include "core/hub/Message.h"
#include "core/platform/PlatformSceneController.h"
#include "core/toolkit/TickUtil.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Random.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"

NH_REGISTER(PhysicsAudioMoving, "PhysicsAudioMoving")
    .Field("SendAlertNoise", &PhysicsAudioMoving::SendAlertNoise)
    .Field("minVelocityMagnitude", &PhysicsAudioMoving::minVelocityMagnitude)
    .Field("sendAlertRate", &PhysicsAudioMoving::sendAlertRate)
    .Field("alertRadius", &PhysicsAudioMoving::alertRadius)
    .Field("audioSource", &PhysicsAudioMoving::audioSource)
    .Field("audioClips", &PhysicsAudioMoving::audioClips)
    .Op("CheckAudioMoving", &PhysicsAudioMoving::CheckAudioMoving)
    .Op("AlertRadiusPlayer", &PhysicsAudioMoving::AlertRadiusPlayer)
    .Op("AlertRadiusZero", &PhysicsAudioMoving::AlertRadiusZero);

namespace {

// The speed of the object's bulk: a body turns about its object's origin, which for a door is the hinge,
// so the middle of its colliders is what moves (and what a person hears scrape).
float Speed(const nh::Rigidbody& body) {
    if (body.IsSleeping()) return 0;
    const nh::Collider* shape = body.GetComponent<nh::Collider>();
    return shape ? body.GetPointVelocity(shape->bounds().center).magnitude() : body.velocity().magnitude();
}

} // namespace

void PhysicsAudioMoving::CheckAudioMoving() {
    nh::AudioSource* source = audioSource.Get();
    nh::Rigidbody* body = rigidbody.Get();
    if (!body) body = GetComponent<nh::Rigidbody>();
    if (!source || !body) return;
    if (Speed(*body) < minVelocityMagnitude) {
        if (source->isPlaying()) source->Stop();
        return;
    }
    if (source->isPlaying()) return;
    const auto& clips = audioClips;
    if (!clips.empty()) {
        source->clip = clips[static_cast<size_t>(nh::Random::Range(0, static_cast<int>(clips.size())))];
        source->Play();
    }
    // With no clip to play, every step at speed raises a noise.
    if (!SendAlertNoise || !Message::Detectable::NoiseMadeEvent.HasHandlers()) return;
    nh::Transform* playerBody = player.Get();
    if (!playerBody)
        if (nh::GameObject* tagged = nh::GameObject::FindWithTag("Player")) playerBody = &tagged->transform();
    if (playerBody) Message::Detectable::NoiseMadeEvent.Raise(playerBody->position(), actualAlertRadius);
}

void PhysicsAudioMoving::Start() {
    actualAlertRadius = alertRadius;
    rigidbody = GetComponent<nh::Rigidbody>();
    if (nh::GameObject* tagged = nh::GameObject::FindWithTag("Player")) player = &tagged->transform();
    // In performance mode only the movable's own calls run the step.
    if (PlatformSceneController::PerformanceMode) return;
    nh::Scheduler::Run(TickUtil::Update([this] { CheckAudioMoving(); }, *this), "PhysicsAudioMoving");
}
