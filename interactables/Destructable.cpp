/*
 * Takes hit points off an object when its own collider is shot and breaks it when they run out.
 * Hits arrive through a message subscribed to while the component is enabled; Damage filters them
 * and then shows a hit effect or calls Destroy. ForceDestroy reaches the same end without a hit,
 * and DestructableLoad puts back a saved state without the effects. Setup has to find the collider
 * before hits can count.
 */
#include "interactables/Destructable.h"

#include "core/haptics/VibrationManager.h"
#include "core/hub/Message.h"
#include "core/modes/CensoredManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/fx/MeshFracture.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "interactables/ObjectPooler.h"

NH_REGISTER(Destructable, "Destructable")
    .Field("canDamangeMultipleTimes", &Destructable::canDamangeMultipleTimes)
    .Field("eventOnDestroyed", &Destructable::eventOnDestroyed)
    .Field("damaged", &Destructable::damaged)
    .Field("brokenMaterials", &Destructable::brokenMaterials)
    .Field("explosionParticles", &Destructable::explosionParticles)
    .Field("hitParticles", &Destructable::hitParticles)
    .Field("zapAudio", &Destructable::zapAudio)
    .Field("collider", &Destructable::collider)
    .Field("Mesh", &Destructable::Mesh)
    .Field("explodeIntoPieces", &Destructable::explodeIntoPieces)
    .Field("totalHP", &Destructable::totalHP)
    .Field("ignoreIfCensored", &Destructable::ignoreIfCensored)
    .Op("ForceDestroy", &Destructable::ForceDestroy)
    .Op("DestructableLoad", &Destructable::DestructableLoad);

namespace {

// The shared fracture keeps the last caller's settings, so every break states its own.
constexpr float ShatterForce = 10;
constexpr int ShatterFragments = 10;

void ShatterIntoPieces(nh::GameObject& object) {
    nh::MeshFracture& fracture = nh::MeshFracture::Of(object.world());
    fracture.force = ShatterForce;
    fracture.fragmentCount = ShatterFragments;
    fracture.Shatter(object);
}

} // namespace

void Destructable::Start() { Setup(); }
void Destructable::OnEnable() { Subscribe(true); }
void Destructable::OnDisable() { Subscribe(false); }

void Destructable::Subscribe(bool on) {
    // A pointer to the virtual Damage dispatches virtually: the subclasses' overrides hear the hits.
    if (on)
        Message::GunDamageEvent.Add(this, &Destructable::Damage);
    else
        Message::GunDamageEvent.Remove(this, &Destructable::Damage);
}

void Destructable::Setup() {
    // A collider set in the scene is kept, whereas Mesh is looked up afresh and replaces whatever
    // was set.
    if (!collider) collider = gameObject().GetComponent<nh::Collider>();
    Mesh = gameObject().GetComponentInChildren<nh::MeshRenderer>(true);
    // An empty explosion tag falls back to the default, while an empty hitParticles stays empty
    // and means no hit effect.
    if (explosionParticles.empty()) explosionParticles = "Explosion";
}

void Destructable::DestructableLoad(bool destroyed) {
    damaged = destroyed;
    if (!destroyed) return;
    // The event fires on loading too, so listeners can take up the destroyed state again. The
    // object is then just switched off, with no shattering, sound or particles.
    eventOnDestroyed.Invoke();
    if (explodeIntoPieces) gameObject().SetActive(false);
}

bool Destructable::IgnoresDamage() const {
    if (ignoreIfCensored && CensoredManager::globalIsCensored) return true;
    // With canDamangeMultipleTimes set, a broken object still takes hits; its totalHP is already
    // used up by then, so a further hit runs the whole of Destroy again.
    return damaged && !canDamangeMultipleTimes;
}

void Destructable::Damage(nh::Collider* hit, float damage, nh::Vector3 hitPoint) {
    // The null test matters: a null hit would otherwise equal a collider that was never found.
    if (!hit || hit != collider.Get() || IgnoresDamage()) return;
    totalHP -= damage;
    if (VibrationManager* rumble = VibrationManager::instance.Get()) rumble->Vibrate(0.5f, 0.1f);
    // Reaching exactly 0 is fatal. From 100, hits of 40 leave 60, then 20, then -20, so the third
    // one destroys.
    if (totalHP > 0) {
        ShowPooledEffect(hitParticles, hitPoint);
        return;
    }
    Destroy(hitPoint);
}

void Destructable::ForceDestroy() {
    if (IgnoresDamage()) return;
    Destroy(transform().position());
}

void Destructable::Destroy(nh::Vector3 at) {
    // Set before the event fires, so a listener that calls ForceDestroy is turned away instead of
    // recursing, unless repeated damage is allowed.
    damaged = true;
    if (nh::MeshRenderer* mesh = Mesh.Get(); mesh && !brokenMaterials.empty())
        mesh->SetSharedMaterials(brokenMaterials);
    ShowPooledEffect(explosionParticles, at);
    if (nh::AudioSource* zap = zapAudio.Get()) zap->Play();
    eventOnDestroyed.Invoke();
    // Shattering comes last, so the listeners above still find the object whole.
    if (explodeIntoPieces) ShatterIntoPieces(gameObject());
}

void Destructable::ShowPooledEffect(const std::string& tag, nh::Vector3 at) {
    if (tag.empty()) return;
    ObjectPooler* pool = ObjectPooler::instance.Get();
    nh::GameObject* effect = pool ? pool->GetPooledObject(tag) : nullptr;
    if (!effect) {
        nh::Log::Warning("Destructable on \"", gameObject().name(), "\": no pooled \"", tag, "\" effect to show");
        return;
    }
    // Placed before it is switched on, so the effect does not show for a moment where it was last
    // used.
    effect->transform().SetPosition(at);
    effect->SetActive(true);
}
