#pragma once

#include <memory>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Random.h"
#include "engine/base/Vector3.h"
#include "engine/object/Component.h"

namespace nh {

class Material;

// Point-sprite particles in world space, emitted from the object's position in a cone around its
// forward axis; stepped on scaled time once a frame before drawing.
class ParticleSystem : public Component {
public:
    bool playOnAwake = true;
    bool looping = true;
    float duration = 5.0f;
    float emissionRate = 10.0f; // per second while playing
    float startLifetime = 2.0f;
    float startSpeed = 1.0f;
    float startSize = 0.1f;
    Color startColor = Color::white();
    float gravityModifier = 0.0f;
    float coneAngle = 25.0f; // degrees either side of forward
    int maxParticles = 1000;
    std::shared_ptr<Material> material;

    void Play();
    // Stops emitting; the particles alive fade out on their own unless `clear`.
    void Stop(bool clear = false);
    void Emit(int count);
    void Clear() { particles_.clear(); }
    bool isPlaying() const { return playing_; }
    // Playing, or particles still alive.
    bool isAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return time_; }

    struct Particle {
        Vector3 position, velocity;
        float age = 0, lifetime = 1, size = 0.1f;
        Color color;
    };
    const std::vector<Particle>& particles() const { return particles_; }
    // One step by hand (the renderer calls this each frame).
    void Simulate(float deltaSeconds);

protected:
    void Awake() override;
    void OnEnable() override;

private:
    std::vector<Particle> particles_;
    RandomGenerator random_{1};
    float time_ = 0;
    float emitDebt_ = 0;
    bool playing_ = false;
    bool registered_ = false;
};

} // namespace nh
