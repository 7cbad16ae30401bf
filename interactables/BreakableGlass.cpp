/*
 * Shatters a pane on a hit by an object tagged Scenario, on a shot at its own collider or on a
 * call from a scene event. All three meet in BreakGlass, which raises the alarm and the noise,
 * fractures the mesh and then tells its listeners.
 */
#include "interactables/BreakableGlass.h"

#include "core/audio/AudioSourceRandom.h"
#include "core/hub/Message.h"
#include "engine/fx/MeshFracture.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "interactables/AlarmAlert.h"

namespace OrsolinClone {

NH_REGISTER(BreakableGlass, "BreakableGlass")
    .Field("firstAlert", &BreakableGlass::firstAlert)
    .Field("explosionForce", &BreakableGlass::explosionForce)
    .Field("numberOfFragments", &BreakableGlass::numberOfFragments)
    .Field("damagedAudio", &BreakableGlass::damagedAudio)
    .Field("AlertRange", &BreakableGlass::AlertRange)
    .Field("collisionBreak", &BreakableGlass::collisionBreak)
    .Field("collider", &BreakableGlass::collider)
    .Field("OnBroken", &BreakableGlass::OnBroken)
    .Op("BreakGlass", &BreakableGlass::BreakGlass);

void BreakableGlass::Start() {
    if (!collider) collider = GetComponent<nh::Collider>();
}

void BreakableGlass::OnEnable() { Message::GunDamageEvent.Add(this, &BreakableGlass::GunDamage); }

void BreakableGlass::OnDisable() { Message::GunDamageEvent.Remove(this, &BreakableGlass::GunDamage); }

void BreakableGlass::OnCollisionEnter(const nh::Collision& collision) {
    nh::GameObject* other = collision.gameObject();
    if (other && other->CompareTag("Scenario")) BreakGlass();
}

void BreakableGlass::GunDamage(nh::Collider* hit, float, nh::Vector3) {
    if (!collider) collider = GetComponent<nh::Collider>();
    // The shot event reaches every enabled pane, so each one picks out the hits on its own
    // collider.
    if (hit && hit == collider.Get()) BreakGlass();
}

void BreakableGlass::BreakGlass() {
    // collisionBreak gates shots and scene events as well as collisions.
    if (!collisionBreak || broken_) return;
    // Set before anything is raised, so a listener that calls BreakGlass again returns at once.
    broken_ = true;
    if (AlarmAlert* alert = firstAlert.Get(); alert && alert->gameObject().activeInHierarchy()) {
        alert->SendAlert();
        // Switching the relay off is what tells the other panes sharing it that the alarm has been
        // given.
        alert->gameObject().SetActive(false);
    }
    Message::Detectable::NoiseMadeEvent.Raise(transform().position(), AlertRange);
    nh::MeshFracture& fracture = nh::MeshFracture::Of(world());
    // The settings sit on the fracture object obtained for the world, so they are written before
    // each Shatter.
    fracture.force = explosionForce;
    fracture.fragmentCount = numberOfFragments;
    if (AudioSourceRandom* shatter = damagedAudio.Get()) shatter->PlayRandom();
    fracture.Shatter(gameObject());
    OnBroken.Invoke();
}

} // namespace OrsolinClone
