#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Vector3.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/reflect/SceneEvent.h"

namespace nh {
class AudioSource;
class Collider;
class Material;
class MeshRenderer;
} // namespace nh

// Something the player's weapons break. Weapons raise Message::GunDamageEvent with the collider they
// hit; every enabled destructible hears it and reacts only to its own `collider`. Surviving hits show
// the pooled `hitParticles` effect at the hit point; the fatal one swaps in `brokenMaterials`, shows the
// pooled `explosionParticles` effect, plays `zapAudio`, fires `eventOnDestroyed` and, with
// `explodeIntoPieces`, shatters the object. A pool with nothing to give means no effect, never a fault.
class Destructable : public nh::Component {
public:
    bool canDamangeMultipleTimes = false;
    nh::SceneEvent eventOnDestroyed;
    bool damaged = false;
    std::vector<std::shared_ptr<nh::Material>> brokenMaterials;
    std::string explosionParticles = "Explosion";
    std::string hitParticles = "Hit";
    nh::Ref<nh::AudioSource> zapAudio;
    nh::Ref<nh::Collider> collider;
    nh::Ref<nh::MeshRenderer> Mesh;
    bool explodeIntoPieces = true;
    float totalHP = 100;
    bool ignoreIfCensored = false;

    virtual void Setup();
    virtual void DestructableLoad(bool destroyed);
    virtual void Damage(nh::Collider* hit, float damage, nh::Vector3 hitPoint);
    bool GetDamanged() const { return damaged; }
    // Destroys without a hit: the explosion shows at the object's own position.
    void ForceDestroy();

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // Censorship and the destroyed flag, as every hit and ForceDestroy check them.
    bool IgnoresDamage() const;
    void Destroy(nh::Vector3 at);
    // Takes a pooled effect by tag and shows it at `at`; nothing when the tag is empty or the pool has none.
    void ShowPooledEffect(const std::string& tag, nh::Vector3 at);
    void Subscribe(bool on);
};
