/*
 * Runs a held spray as a routine on the physics step. Use starts the particles, the sound and the
 * routine; UseStop ends all three, so the two have to come in pairs. A step gathers the colliders
 * round the nozzle and sorts them by tag: characters are hurt during that pass, while bugs are set
 * aside for a cone test and a sight test before they are reported killed.
 */
#include "interactables/BugSprayItem.h"

#include <algorithm>

#include "core/hub/Message.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/time/Scheduler.h"

namespace OrsolinClone {

NH_REGISTER(BugSprayItem, "BugSprayItem")
    .Base<ItemInteractable>()
    .Field("sprayParticles", &BugSprayItem::sprayParticles)
    .Field("spraySound", &BugSprayItem::spraySound)
    .Field("distMax", &BugSprayItem::distMax)
    .Field("viewAngle", &BugSprayItem::viewAngle)
    .Field("overlapSphereLayers", &BugSprayItem::overlapSphereLayers)
    .Field("linecastLayers", &BugSprayItem::linecastLayers)
    .Field("sprayPt", &BugSprayItem::sprayPt);

namespace {
// Whose hit a collider takes: the health of the character it belongs to, else the collider alone.
const nh::Object* HitOwner(nh::Collider& collider) {
    // Climbs from the collider's own object towards the root, so an arm and a leg under one body
    // give the same pointer and compare equal in hurt_.
    for (const nh::GameObject* go = &collider.gameObject(); go; go = go->Parent())
        if (nh::Component* health = nh::TypeRegistry::FindComponent(*go, "Health")) return health;
    return &collider;
}
} // namespace

const nh::Transform& BugSprayItem::Nozzle() const { return sprayPt ? *sprayPt.Get() : transform(); }

bool BugSprayItem::isSpraying() const { return nh::Scheduler::IsRunning(sprayingHandle); }

void BugSprayItem::Use() {
    ItemInteractable::Use();
    if (nh::ParticleSystem* particles = sprayParticles.Get()) particles->Play();
    if (nh::AudioSource* hiss = spraySound.Get()) hiss->Play();
    // A second press without a release must not leave a routine nobody can stop.
    if (isSpraying()) nh::Scheduler::Kill(sprayingHandle);
    sprayingHandle = nh::Scheduler::RunLinked(Spraying(), gameObject(), nh::Segment::FixedUpdate);
}

void BugSprayItem::UseStop() {
    if (nh::ParticleSystem* particles = sprayParticles.Get()) particles->Stop();
    if (nh::AudioSource* hiss = spraySound.Get()) hiss->Stop();
    ItemInteractable::UseStop();
    if (isSpraying()) nh::Scheduler::Kill(sprayingHandle);
    sprayingHandle = {};
}

nh::Routine BugSprayItem::Spraying() {
    for (;;) {
        // The wait comes before the step, so a press released ahead of the next physics step
        // sprays nothing.
        co_await nh::NextFixedStep();
        SprayStep();
    }
}

void BugSprayItem::SprayStep() {
    const nh::Transform& nozzle = Nozzle();
    const nh::Vector3 origin = nozzle.position();
    // Scratch lists kept for their capacity only: they are empty outside this call.
    bugsInReach_.clear();
    hurt_.clear();
    seen_.clear();
    for (nh::Collider* collider : nh::Physics::OverlapSphere(origin, distMax, overlapSphereLayers)) {
        nh::GameObject& object = collider->gameObject();
        // The sphere finds colliders by their volume, but this measures to the object's position:
        // with distMax 6, a large collider that reaches into the sphere from a pivot 6.5 away is
        // skipped.
        const bool inReach = nh::Vector3::Distance(origin, object.transform().position()) < distMax;
        if (!inReach) continue;
        if (object.CompareTag("Bug")) {
            bugsInReach_.push_back(collider);
        } else if (object.CompareTag("Enemy")) {
            const nh::Object* owner = HitOwner(*collider);
            if (std::find(hurt_.begin(), hurt_.end(), owner) != hurt_.end()) continue;
            hurt_.push_back(owner);
            Message::SprayDamageEvent.Raise(collider, SprayDamage, object.transform().position());
        }
    }
    for (nh::Collider* bug : bugsInReach_) {
        const nh::Vector3 at = bug->transform().position();
        if (nh::Vector3::Angle(nozzle.forward(), at - origin) >= viewAngle) continue;
        nh::RaycastHit hit;
        // The first thing on the line must be the bug's own collider. A line that hits nothing
        // fails too, so the bug's layer has to be in linecastLayers.
        if (!nh::Physics::Linecast(origin, at, hit, linecastLayers) || hit.collider != bug) continue;
        seen_.push_back(&bug->transform());
    }
    // Kills are raised after the sight tests are over, so a listener that removes a bug cannot
    // change the result for another.
    for (nh::Transform* bug : seen_) KillBugEvent.Raise(bug);
    bugsInReach_.clear();
    hurt_.clear();
    seen_.clear();
    KillFliesEvent.Raise();
}

} // namespace OrsolinClone
