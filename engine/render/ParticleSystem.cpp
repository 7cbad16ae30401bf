/*
 * Simulates particles on the CPU. Simulate ages and moves the live ones, drops the expired, then
 * emits new ones while the system is playing. Emit can also be called directly for a burst,
 * whether or not the system plays. Both share the particle list, which maxParticles limits at
 * emission.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Mathf.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderSystem.h"

namespace nh {

NH_REGISTER(ParticleSystem, "ParticleSystem")
    .Field("playOnAwake", &ParticleSystem::playOnAwake)
    .Field("looping", &ParticleSystem::looping)
    .Field("duration", &ParticleSystem::duration)
    .Field("emissionRate", &ParticleSystem::emissionRate)
    .Field("startLifetime", &ParticleSystem::startLifetime)
    .Field("startSpeed", &ParticleSystem::startSpeed)
    .Field("startSize", &ParticleSystem::startSize)
    .Field("startColor", &ParticleSystem::startColor)
    .Field("gravityModifier", &ParticleSystem::gravityModifier)
    .Field("coneAngle", &ParticleSystem::coneAngle)
    .Field("maxParticles", &ParticleSystem::maxParticles)
    .Op("Play", &ParticleSystem::Play)
    .Op("Emit", &ParticleSystem::Emit)
    .Op("Clear", &ParticleSystem::Clear);

void ParticleSystem::Awake() {
    // Each system gets its own stream, so one system's emission never shifts another's pattern.
    random_ = RandomGenerator(static_cast<uint32_t>(Random::Range(0, 1 << 30)));
    if (playOnAwake) Play();
}

void ParticleSystem::OnEnable() {
    // The flag keeps a system that is disabled and enabled again from registering twice.
    if (!registered_) {
        registered_ = true;
        RenderSystem::Of(World::Current()).RegisterParticles(*this);
    }
}

void ParticleSystem::Play() {
    // Playing an already running system does not restart its clock.
    if (!playing_) time_ = 0;
    playing_ = true;
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    // Drops the fraction of a particle still owed, so it does not carry over to the next Play.
    emitDebt_ = 0;
    if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
    const Vector3 origin = transform().position();
    const Vector3 forward = transform().forward(), right = transform().right(), up = transform().up();
    // Turns the angle into a sideways offset per unit forward: 45 degrees gives about 1. The clamp
    // stops short of 90, where the tangent grows without bound.
    const float spread = std::tan(Mathf::Clamp(coneAngle, 0.0f, 89.0f) * Mathf::Deg2Rad);
    // Particles over the limit are dropped, not held for later; a negative limit counts as 0.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < std::max(0, maxParticles); ++i) {
        Particle p;
        p.position = origin;
        const Vector3 dir =
            (forward + right * random_.Range(-spread, spread) + up * random_.Range(-spread, spread)).normalized();
        p.velocity = dir * startSpeed;
        // Keeps the lifetime above zero, so a new particle at age 0 is not already expired.
        p.lifetime = std::max(1e-3f, startLifetime);
        p.size = startSize;
        p.color = startColor;
        particles_.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0) dt = 0;
    const Vector3 gravity{0.0f, -9.81f * gravityModifier, 0.0f};
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    // Runs before emission, so expired particles free their places under the limit in the same
    // step. It also comes before the playing check, which lets live particles finish after a stop.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_) return;
    time_ += dt;
    // Carries fractions between steps so that low rates hold at any frame rate: at 10 a second and
    // dt 0.25, 2.5 are owed, 2 are emitted and 0.5 stays; the next step owes 3.
    emitDebt_ += std::max(0.0f, emissionRate) * dt;
    const int whole = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(whole);
    if (whole > 0) Emit(whole);
    // Checked last, so the step that reaches the duration still emits.
    if (!looping && time_ >= duration) playing_ = false;
}

} // namespace nh
