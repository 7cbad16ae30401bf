/*
 * Runs a knife's stab as a timed routine and keeps its arm, poses and blade material in step with
 * it. Use marks the knife busy and starts Stab, which moves through the poses, calls HitTest at
 * the end of the thrust and clears the busy flag last. HitTest turns a ray from the camera into
 * damage, noise, sound and blood. Separately, Equip shows the arm after a delay, and the ways out
 * of the hand go through HideArm, which also stops a reveal still pending.
 */
#include "interactables/KnifeInteractable.h"

#include "core/audio/AudioSourceRandom.h"
#include "core/haptics/VibrationManager.h"
#include "core/hub/Message.h"
#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/time/Scheduler.h"
#include "engine/tween/TransformTweens.h"

namespace OrsolinClone {

NH_REGISTER(KnifeInteractable, "KnifeInteractable")
    .Base<ItemInteractable>()
    .Field("stabDamage", &KnifeInteractable::stabDamage)
    .Field("stabRange", &KnifeInteractable::stabRange)
    .Field("stabOrigin", &KnifeInteractable::stabOrigin)
    .Field("stabTweenTarget", &KnifeInteractable::stabTweenTarget)
    .Field("stabBuildUp", &KnifeInteractable::stabBuildUp)
    .Field("SwingAudio", &KnifeInteractable::SwingAudio)
    .Field("splatterAudio", &KnifeInteractable::splatterAudio)
    .Field("damageLayers", &KnifeInteractable::damageLayers)
    .Field("bloodMats", &KnifeInteractable::bloodMats)
    .Field("arm", &KnifeInteractable::arm)
    .Field("knifeMesh", &KnifeInteractable::knifeMesh)
    .Field("CanDestroyTVs", &KnifeInteractable::CanDestroyTVs)
    .Field("AttackSpeed", &KnifeInteractable::AttackSpeed)
    .Field("AttackBuildUp", &KnifeInteractable::AttackBuildUp)
    .Field("AttackReturn", &KnifeInteractable::AttackReturn)
    .Field("CanStab", &KnifeInteractable::CanStab)
    .Field("player", &KnifeInteractable::player)
    .Field("bloodMatIndex", &KnifeInteractable::bloodMatIndex)
    .Op("CanStabToggle", &KnifeInteractable::CanStabToggle);

namespace {
constexpr float SwingRumble = 0.2f;
} // namespace

void KnifeInteractable::Awake() {
    ItemInteractable::Awake();
    // With no materials listed the mesh keeps the one it already has.
    if (nh::MeshRenderer* blade = knifeMesh.Get(); blade && !bloodMats.empty()) blade->SetSharedMaterial(bloodMats[0]);
    if (!player)
        if (nh::GameObject* found = nh::GameObject::Find("Player")) player = &found->transform();
}

void KnifeInteractable::Use() {
    ItemInteractable::Use();
    if (isBusy || !CanStab) return;
    // Set before the routine starts, so a second use during the stab is turned away; only the last
    // step of Stab releases it.
    isBusy = true;
    nh::Scheduler::RunLinked(Stab(), *this); // it reads this component: it ends with it
}

void KnifeInteractable::Equip() {
    ItemInteractable::Equip();
    inHand_ = true;
    // The callback holds a reference instead of `this`, because the knife may be destroyed within
    // the delay; Get then yields null.
    nh::Ref<KnifeInteractable> self(this);
    nh::Scheduler::CallDelayed(EquipDelaySeconds, [self] {
        KnifeInteractable* knife = self.Get();
        // Put away, dropped or thrown within the delay: the arm stays hidden.
        if (!knife || !knife->inHand_) return;
        if (nh::GameObject* held = knife->arm.Get()) held->SetActive(true);
        if (knife->FirstTimeEquip) knife->DisplayFirstTimeExamine();
    });
}

void KnifeInteractable::DisplayFirstTimeExamine() {
    // Use refuses to stab while this is set, so the examine must be closed through
    // EndFirstTimeExamine to make the knife usable again.
    isBusy = true;
    ItemInteractable::DisplayFirstTimeExamine();
    if (nh::Animator* examine = FirstTimeExamine.Get()) examine->Play("Examine");
}

void KnifeInteractable::EndFirstTimeExamine() {
    isBusy = false;
    ItemInteractable::EndFirstTimeExamine();
}

void KnifeInteractable::Unequip() {
    ItemInteractable::Unequip();
    HideArm();
}

void KnifeInteractable::OnInventory() {
    ItemInteractable::OnInventory();
    HideArm();
}

void KnifeInteractable::Throw(nh::Vector3 direction) {
    ItemInteractable::Throw(direction);
    HideArm();
}

// Clearing inHand_ matters as much as hiding the arm: the delayed callback from Equip checks it
// and would otherwise show the arm of a knife that has been put away.
void KnifeInteractable::HideArm() {
    inHand_ = false;
    if (nh::GameObject* held = arm.Get()) held->SetActive(false);
}

// Copies the pose's local values onto the knife's local values, so a pose fits only when it is
// laid out in the same parent space. Both tweens start together and nothing waits here; Stab does
// the waiting.
void KnifeInteractable::TweenToPose(const nh::Transform& pose, float seconds) {
    nh::TweenLocalMove(transform(), pose.localPosition(), seconds);
    nh::TweenLocalRotate(transform(), pose.localEulerAngles(), seconds);
}

// Runs on the scheduler linked to the knife's object, so it never resumes into a destroyed knife.
nh::Routine KnifeInteractable::Stab() {
    // Without a pull-back pose this step takes no time. With the default timings a stab keeps the
    // knife busy for 0.1 + 0.15 + 0.05 + 0.35 = 0.65 s, or 0.55 s without the pull back.
    if (nh::Transform* pose = stabBuildUp.Get()) {
        TweenToPose(*pose, AttackBuildUp);
        co_await nh::WaitSeconds(AttackBuildUp);
    }
    if (VibrationManager* rumble = VibrationManager::instance.Get()) rumble->Vibrate(SwingRumble, SwingRumble);
    if (AudioSourceRandom* swing = SwingAudio.Get()) swing->PlayRandom();
    if (nh::Transform* pose = stabTweenTarget.Get()) TweenToPose(*pose, AttackSpeed);
    // The wait runs even when there is no thrust pose, so the hit always falls AttackSpeed seconds
    // after the swing sound.
    co_await nh::WaitSeconds(AttackSpeed);
    HitTest();
    co_await nh::WaitSeconds(HitPauseSeconds);
    if (nh::Transform* pose = stabOrigin.Get()) TweenToPose(*pose, AttackReturn);
    co_await nh::WaitSeconds(AttackReturn);
    isBusy = false;
}

void KnifeInteractable::HitTest() {
    nh::Camera* camera = nh::Camera::main();
    if (!camera) return;
    nh::RaycastHit hit;
    const nh::Transform& view = camera->transform();
    // The ray starts at the camera and not at the blade, so the stab lands where the player looks,
    // up to stabRange away and only on damageLayers.
    if (!nh::Physics::Raycast(view.position(), view.forward(), hit, stabRange, damageLayers) || !hit.collider) return;
    nh::GameObject& struck = hit.collider->gameObject();
    nh::Log::Info("Try to Hit: ", struck.name());
    const bool enemy = struck.CompareTag("Enemy");
    const bool counts = enemy || struck.CompareTag("Scenario") || (CanDestroyTVs && struck.CompareTag("TVDrain"));
    if (!counts || !Message::GunDamageEvent.HasHandlers()) return;
    nh::Log::Info("HIT: ", struck.name());
    // With the default damage of 20 an enemy takes 40 and the other accepted tags take 20.
    Message::GunDamageEvent.Raise(hit.collider, enemy ? 2 * stabDamage : stabDamage, hit.point);
    // The noise depends on the kind of knife and not on what was struck, so a hit on an enemy is
    // heard too. It comes from the player, or from the struck object when no player is known.
    if (CanDestroyTVs) {
        const nh::Vector3 at = player ? player->position() : struck.transform().position();
        Message::Detectable::NoiseMadeEvent.Raise(at, TvNoiseRadius);
    }
    if (AudioSourceRandom* splatter = splatterAudio.Get()) splatter->PlayRandom();
    bloodMatNext();
}

void KnifeInteractable::bloodMatNext() {
    // The index stops at the list's size: with 3 materials it ends at 3, and further calls return
    // here.
    if (bloodMatIndex < 0 || bloodMatIndex >= int(bloodMats.size())) return;
    if (nh::MeshRenderer* blade = knifeMesh.Get()) blade->SetSharedMaterial(bloodMats[size_t(bloodMatIndex)]);
    ++bloodMatIndex;
}

} // namespace OrsolinClone
