/*
 * Runs a revolver that the player equips, aims, fires and reloads chamber by chamber.
 * CrosshairDynamic turns kick and spread into an aim direction, and Fire sends its shot along the
 * last one stored there. Aim and reload presses send events to the reload graph, which answers
 * through RevolverCallback to complete the change. The isBusy flag is shared by equipping,
 * reloading, aiming and firing to keep them from overlapping, while the state of the current
 * chamber decides whether a pull fires or clicks. Bullets counts the spare rounds, apart from
 * those in the chambers.
 */
#include "interactables/RevolverInteractable.h"

#include <algorithm>

#include "core/audio/AudioSourceRandom.h"
#include "core/haptics/VibrationManager.h"
#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "core/modes/PhotoModeControl.h"
#include "core/save/SaveFile.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/graph/GraphOwner.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Decal.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTweens.h"
#include "engine/store/KeyValueFile.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextUtil.h"
#include "interactables/RevolverReloadView.h"
#include "player/PlayerStates.h"

using OrsolinClone::BulletGrab;
using OrsolinClone::BulletSlot;
using OrsolinClone::GrabReloadCylinder;
using OrsolinClone::PlayerStates;
using Mode = OrsolinClone::PlayerMode;
using Tessoral::Tools::Language::LanguageController;

NH_REGISTER(RevolverInteractable, "RevolverInteractable")
    .Base<OrsolinClone::ItemInteractable>()
    .Field("gunDamage", &RevolverInteractable::gunDamage)
    .Field("rateOfFire", &RevolverInteractable::rateOfFire)
    .Field("damageLayers", &RevolverInteractable::damageLayers)
    .Field("smokeParticle", &RevolverInteractable::smokeParticle)
    .Field("recoilRotate", &RevolverInteractable::recoilRotate)
    .Field("recoilMove", &RevolverInteractable::recoilMove)
    .Field("recoildResetTime", &RevolverInteractable::recoildResetTime)
    .Field("easeRecoil", &RevolverInteractable::easeRecoil)
    .Field("handShakeRange", &RevolverInteractable::handShakeRange)
    .Field("handShakeRate", &RevolverInteractable::handShakeRate)
    .Field("ReloadFSM", &RevolverInteractable::ReloadFSM)
    .Field("reloadSlots", &RevolverInteractable::reloadSlots)
    .Field("cylinderGrab", &RevolverInteractable::cylinderGrab)
    .Field("bulletSlotsUI", &RevolverInteractable::bulletSlotsUI)
    .Field("bulletUI", &RevolverInteractable::bulletUI)
    .Field("recoilPivot", &RevolverInteractable::recoilPivot)
    .Field("gunCylinder", &RevolverInteractable::gunCylinder)
    .Field("gunHammer", &RevolverInteractable::gunHammer)
    .Field("arm", &RevolverInteractable::arm)
    .Field("muzzleFlash", &RevolverInteractable::muzzleFlash)
    .Field("bulletHoleDecal", &RevolverInteractable::bulletHoleDecal)
    .Field("emptyAudio", &RevolverInteractable::emptyAudio)
    .Field("gunshotAudio2", &RevolverInteractable::gunshotAudio2)
    .Field("splatterAudio", &RevolverInteractable::splatterAudio)
    .Field("bloodBurstCorpse", &RevolverInteractable::bloodBurstCorpse)
    .Field("bulletCount", &RevolverInteractable::bulletCount)
    .Field("inventoryBulletCount", &RevolverInteractable::inventoryBulletCount)
    .Field("handAnimator", &RevolverInteractable::handAnimator)
    .Field("pStates", &RevolverInteractable::pStates)
    .Field("canShoot", &RevolverInteractable::canShoot)
    .Field("spreadAmount", &RevolverInteractable::spreadAmount)
    .Field("smoothSpeed", &RevolverInteractable::smoothSpeed)
    .Op("CylinderPulledOut", &RevolverInteractable::CylinderPulledOut)
    .Op("CylinderIn", &RevolverInteractable::CylinderIn)
    .Op("MovingCylinder", &RevolverInteractable::MovingCylinder)
    .Op("ReloadEnd", &RevolverInteractable::ReloadEnd)
    .Op("AimStart", &RevolverInteractable::AimStart)
    .Op("AimEnd", &RevolverInteractable::AimEnd)
    .Op("CanShoot", &RevolverInteractable::CanShoot)
    .Op("NextBullet", &RevolverInteractable::NextBullet)
    .Op("SetupReload", &RevolverInteractable::SetupReload);

namespace {

constexpr nh::Vector3 HammerBack{-14, 0, 0};
constexpr nh::Vector3 HammerDown{22, 0, 0};
constexpr float HammerBackSeconds = 0.25f;
constexpr float HammerDownSeconds = 0.05f;
// One step per trigger pull, added to the current angle. It is a sixth of a turn, so the model and
// currentBullet stay in step only with six entries in reloadSlots; another count needs another
// angle.
constexpr float ChamberTurnDegrees = -60;
constexpr float RecoilKickSeconds = 0.05f;
constexpr float RecoilRestPitch = 6;
constexpr float FovKick = 15;
constexpr float FovKickSeconds = 0.1f;
constexpr float FovReturnSeconds = 1;
constexpr float PullTriggerFade = 0.1f;

// Read from the config at each call, so a shot's zoom and its return both start from the player's
// setting and not from whatever the camera shows in mid-tween. At the default of 70 a shot heads
// for 70 + 15 = 85 and then back to 70.
float FovSetting() { return SaveFile::GetConfig().Load<float>("fovCam", 70.0f); }

void Show(const nh::Ref<nh::GameObject>& object, bool shown) {
    if (nh::GameObject* o = object.Get()) o->SetActive(shown);
}

void PlayRandom(const nh::Ref<AudioSourceRandom>& source) {
    if (AudioSourceRandom* audio = source.Get()) audio->PlayRandom();
}

void PullTrigger(const nh::Ref<nh::Animator>& hand) {
    if (nh::Animator* animator = hand.Get()) animator->CrossFadeInFixedTime("PullTrigger", PullTriggerFade);
}

void SendToGraph(const nh::Ref<nh::GraphOwner>& graph, std::string_view event) {
    if (nh::GraphOwner* owner = graph.Get()) owner->SendEvent(event);
}

// Clears the revolver's busy flag `seconds` of real time later (the equip and reload-press windows).
nh::Routine ReloadDelay(nh::Ref<RevolverInteractable> self, float seconds) {
    co_await nh::WaitRealSeconds(seconds);
    if (RevolverInteractable* gun = self.Get()) gun->isBusy = false;
}

// The hand sway: aiming, the camera drifts towards the spread; otherwise the hand turns along it.
nh::Routine Sway(nh::Ref<RevolverInteractable> self) {
    // The reference is looked up again on every pass, so the loop ends by itself once the revolver
    // is gone. Each pass heads for the latest newSpread, which CrosshairDynamic keeps refreshing.
    while (RevolverInteractable* gun = self.Get()) {
        // While aiming, handShakeRange is the length of the camera tween in seconds, not a
        // distance; from the hip the tween lasts handShakeRate, the same time as the pause below,
        // so one turn ends about when the next begins.
        if (gun->isAiming) {
            if (nh::Camera* camera = nh::Camera::main())
                nh::TweenLocalMove(camera->transform(), gun->newSpread, gun->handShakeRange);
        } else if (nh::Transform* pivot = gun->recoilPivot.Get()) {
            // From the hip, CrosshairDynamic stores newSpread with z = 1, which makes it a forward
            // direction with a small sideways part, fit for a look rotation.
            nh::TweenLocalRotateQuaternion(*pivot, nh::Quaternion::LookRotation(gun->newSpread, nh::Vector3::up()),
                                           gun->handShakeRate);
        }
        const float wait = gun->handShakeRate;
        co_await nh::WaitSeconds(wait);
    }
}

// The tag of the object hit decides the damage: "Enemy" gets the damage event and a splatter
// sound, the tags listed below get the event alone, and other objects take no damage but can still
// receive a decal or a push.
bool DamagesWithSplatter(const nh::GameObject& hit) { return hit.CompareTag("Enemy"); }
bool DamagesSilently(const nh::GameObject& hit) {
    return hit.CompareTag("Scenario") || hit.CompareTag("Breakable") || hit.CompareTag("TVDrain") ||
           hit.CompareTag("Shatterable");
}

} // namespace

void RevolverInteractable::Awake() {
    ItemInteractable::Awake();
    UpdateBulletCount();
    cylinderOut = false;
    Show(bulletUI, false);
    hasDynamicCrosshair = true;
    ResetRecoilPivotRotation();
    // A player set in the scene data wins; the search by name is the fallback. If both fail,
    // pStates stays empty and the methods that use it skip their mode checks.
    if (!pStates)
        if (nh::GameObject* player = nh::GameObject::Find("Player")) pStates = player->GetComponent<PlayerStates>();
    if (GrabReloadCylinder* grab = cylinderGrab.Get()) grab->IsReloading(false);
}

void RevolverInteractable::OnEnable() {
    ItemInteractable::OnEnable();
    // Paired with the removals in OnDisable. While the object is disabled, changes in the count do
    // not reach the texts, which is why Equip refreshes them itself.
    Message::BulletCountChange.Add(this, &RevolverInteractable::UpdateBulletCount);
    Message::HideExitEvent.Add(this, &RevolverInteractable::Unhide);
}

void RevolverInteractable::OnDisable() {
    Message::BulletCountChange.Remove(this, &RevolverInteractable::UpdateBulletCount);
    Message::HideExitEvent.Remove(this, &RevolverInteractable::Unhide);
    UnbindInput();
    ItemInteractable::OnDisable();
}

void RevolverInteractable::OnDestroy() {
    // Stopping the sway goes through the scheduler, so it is left out when no world exists any
    // more.
    if (nh::World::CurrentOrNull()) KillSway();
    ItemInteractable::OnDestroy();
}

void RevolverInteractable::UpdateTranslation() {
    ItemInteractable::UpdateTranslation();
    // The count texts are a translated label joined to a number, so a change of language means
    // building them again.
    UpdateBulletCount();
}

void RevolverInteractable::UpdateBulletCount() {
    const std::string count = std::to_string(Bullets);
    if (nh::Text* text = bulletCount.Get())
        text->SetText(nh::ToUpperText(LanguageController::GetStringForEntryByGUID(BulletCountGUID)) + count);
    if (nh::Text* text = inventoryBulletCount.Get())
        text->SetText(nh::ToUpperText(LanguageController::GetStringForEntryByGUID(InventoryBulletCountGUID)) + count);
    // Shows as many spare bullets as the reserve holds, from the front of the list: with Bullets
    // at 2 and five entries, 0 and 1 are shown and 2 to 4 hidden. A reserve larger than the list
    // shows them all.
    for (size_t i = 0; i < bulletSlotsUI.size(); ++i)
        if (BulletGrab* bullet = bulletSlotsUI[i].Get()) bullet->gameObject().SetActive(int(i) < Bullets);
}

void RevolverInteractable::Equip() {
    ItemInteractable::Equip();
    nh::Log::Info("GUN EQUIPPED");
    Message::GunEquipped.Raise(true);
    equipped_ = true;
    UpdateBulletCount();
    // All spare bullets share the cylinder's object as their screen reference; without a cylinder
    // grab they get null.
    nh::GameObject* depth = cylinderGrab ? &cylinderGrab->gameObject() : nullptr;
    for (const auto& bullet : bulletSlotsUI)
        if (BulletGrab* b = bullet.Get()) b->ScreenPointReference = depth;
    Show(bulletUI, false);
    CheckIfEventBusy();
    // Blocks firing, aiming, reloading and throwing until ReloadDelay clears the flag.
    isBusy = true;
    StartRoutine(ReloadDelay(nh::Ref<RevolverInteractable>(this), ReloadDelaySeconds));
    for (const auto& chamber : reloadSlots)
        if (BulletSlot* slot = chamber.Get()) {
            // Throw switches the chamber objects off, so they have to come back on before they are
            // told about the equip.
            slot->gameObject().SetActive(true);
            slot->OnGunEquipped();
        }
    BindInput();
    nh::Ref<RevolverInteractable> self(this);
    // The arm appears a little after the equip. The revolver may have been stowed or thrown in the
    // meantime, so InHand is asked again before anything is shown or the first-time examination
    // begins.
    nh::Scheduler::CallDelayed(ArmShowSeconds, [self] {
        RevolverInteractable* gun = self.Get();
        if (!gun || !gun->InHand()) return;
        Show(gun->arm, true);
        if (gun->FirstTimeEquip) gun->DisplayFirstTimeExamine();
    });
    StartSway();
}

void RevolverInteractable::Unequip() {
    nh::Log::Info("GUN UNEQUIPPED");
    ItemInteractable::Unequip();
    Message::GunEquipped.Raise(false);
    // Cleared so that a shot still waiting for its EndShot finds InHand false and leaves the sway
    // off.
    equipped_ = false;
    Show(bulletUI, false);
    Show(arm, false);
    KillSway();
    UnbindInput();
}

// Goes further than Unequip in one respect and less far in another: it straightens the recoil
// pivot, but does not raise GunEquipped(false).
void RevolverInteractable::OnInventory() {
    ItemInteractable::OnInventory();
    equipped_ = false;
    Show(arm, false);
    KillSway();
    ResetRecoilPivotRotation();
    UnbindInput();
}

void RevolverInteractable::Throw(nh::Vector3 direction) {
    // A throw during a shot, an equip or a change of aim is dropped, not postponed; the player has
    // to ask again once isBusy is clear.
    if (isBusy) return;
    for (const auto& chamber : reloadSlots)
        if (BulletSlot* slot = chamber.Get()) slot->gameObject().SetActive(false);
    Message::GunEquipped.Raise(false);
    equipped_ = false;
    ItemInteractable::Throw(direction);
    Show(arm, false);
    KillSway();
    UnbindInput();
}

void RevolverInteractable::DisplayFirstTimeExamine() {
    isBusy = true;
    // While this is set, Fire, ReloadPressed and AimPressed all return early; EndFirstTimeExamine
    // lifts the block.
    firstTime = true;
    ItemInteractable::DisplayFirstTimeExamine();
    if (nh::Animator* examine = FirstTimeExamine.Get()) examine->Play("GunExamine");
}

void RevolverInteractable::EndFirstTimeExamine() {
    isBusy = false;
    firstTime = false;
    ItemInteractable::EndFirstTimeExamine();
}

// The equipped flag alone is not enough: delayed callbacks also ask this, and by then the object
// may be destroyed or inactive.
bool RevolverInteractable::InHand() const { return equipped_ && alive() && gameObject().activeInHierarchy(); }

// Only the modes listed here change the flag; any other keeps the previous answer. Going from
// Normal to AimDownSights therefore leaves eventBusy false and the player can shoot, while going
// from Ladder to an unlisted mode leaves it true until Normal returns.
void RevolverInteractable::CheckIfEventBusy() {
    PlayerStates* states = pStates.Get();
    if (!states) return;
    switch (states->StateCheck()) {
    case Mode::Hiding:
    case Mode::Ladder:
    case Mode::Trapped:
    case Mode::DocumentReader:
    case Mode::CantMove: eventBusy = true; break;
    case Mode::Normal: eventBusy = false; break;
    default: break;
    }
}

void RevolverInteractable::Use() {
    if (!canShoot) return;
    CheckIfEventBusy();
    if (eventBusy) return;
    // Raised before Fire makes its own checks, so listeners also hear of pulls that end in a click
    // or in nothing.
    onUseEvent.Invoke();
    Fire();
}

// Resolves one trigger pull. With the cylinder out it just clicks, and neither sets isBusy nor
// moves to the next chamber. Otherwise the hammer and cylinder move whether or not the chamber is
// loaded, and the paths then split: an empty one clicks, advances at once and is free again when
// the cylinder stops, while a loaded one stays busy until EndShot.
void RevolverInteractable::Fire() {
    if (firstTime || isReloading) return;
    if (cylinderOut) {
        PullTrigger(handAnimator);
        if (nh::AudioSource* click = emptyAudio.Get()) click->Play();
        return;
    }
    if (isBusy || reloadSlots.empty()) return;
    isBusy = true;
    // Keeps the index inside the list even if it was set from outside: with six chambers, 9
    // becomes 5. The test for an empty list above must come first, or the upper bound would be -1.
    const int click = std::clamp(currentBullet, 0, int(reloadSlots.size()) - 1);
    currentBullet = click;
    BulletSlot* chamber = reloadSlots[size_t(click)].Get();
    // Remembered now because the chamber is marked Stale further down, long before turnEnded reads
    // the answer.
    const bool loaded = chamber && chamber->canShoot();
    nh::Log::Info("Fire : ", click);
    PullTrigger(handAnimator);

    // Back for 0.25 s, then down for 0.05 s, so the hammer falls 0.3 s after the pull. The shot
    // itself does not wait for it.
    if (nh::Transform* hammer = gunHammer.Get())
        nh::Sequence::Create()
            .Append(nh::TweenLocalRotate(*hammer, HammerBack, HammerBackSeconds))
            .Append(nh::TweenLocalRotate(*hammer, HammerDown, HammerDownSeconds))
            .SetTarget(hammer);
    nh::Ref<RevolverInteractable> self(this);
    auto turnEnded = [self, loaded, click] {
        RevolverInteractable* gun = self.Get();
        if (!gun) return;
        // Decided by the pull, not by the chamber now: a fired chamber is already Stale and the
        // revolver stays busy until the shot ends.
        if (!loaded) {
            gun->isBusy = false;
            nh::Log::Info("can't shoot: ", click);
        } else {
            gun->isBusy = true;
        }
    };
    // Without a cylinder model the same callback runs after the same time; otherwise an empty pull
    // would leave isBusy set for good.
    if (nh::Transform* cylinder = gunCylinder.Get())
        nh::TweenLocalRotate(*cylinder, {0, 0, ChamberTurnDegrees}, CylinderTurnSeconds, nh::RotateMode::FastBeyond360)
            .SetRelative()
            .OnComplete(turnEnded);
    else
        nh::Scheduler::CallDelayed(CylinderTurnSeconds, turnEnded);

    if (!loaded) {
        if (nh::AudioSource* empty = emptyAudio.Get()) empty->Play();
        AdvanceBullet();
        return;
    }
    // The round is spent the moment it fires, so a save during the shot cannot keep it.
    chamber->state = bulletState::Stale;

    // Alarm and dog noise come after the return for an empty chamber, so a dry click alerts
    // nobody.
    Message::AlarmAlertEvent.Raise(&transform());
    Message::Detectable::NoiseMadeDogOnlyEvent.Raise(transform().position(), DogNoiseRadius);
    // Uses the direction from the last crosshair update. The kick is added after this, so a shot
    // widens the spread of those that follow and not its own.
    HitWhatTheShotFinds();

    gunKick += KickPerShot;
    PlayRandom(gunshotAudio2);
    if (VibrationManager* rumble = VibrationManager::instance.Get()) rumble->Vibrate(1, 0.25f);
    Show(muzzleFlash, true);
    // The callback holds the flash itself and not the revolver, so the flash still goes out if the
    // revolver is destroyed first.
    nh::Ref<nh::GameObject> flash = muzzleFlash;
    nh::Scheduler::CallDelayed(MuzzleFlashSeconds, [flash] { Show(flash, false); });

    if (nh::Camera* camera = nh::Camera::main()) {
        // The return from the previous shot lasts 1 s and may still be running; left alive, it
        // would pull the field of view against the new kick.
        nh::Tweens::KillTarget(*camera);
        nh::TweenFieldOfView(*camera, FovSetting() + FovKick, FovKickSeconds);
    }
    Recoil();
    nh::Scheduler::CallDelayed(rateOfFire, [self] {
        if (RevolverInteractable* gun = self.Get()) gun->EndShot();
    });
}

void RevolverInteractable::HitWhatTheShotFinds() {
    // A shot before the first aim update (no camera yet) has no direction to go in.
    if (shootDirection.sqrMagnitude() == 0) return;
    nh::RaycastHit hit;
    // damageLayers is the same mask the crosshair uses, so the shot and the aim point agree on
    // what stops them.
    if (!nh::Physics::Raycast(shootRay.origin, shootDirection, hit, ShotRange, damageLayers) || !hit.collider) return;
    nh::Collider* collider = hit.collider;
    nh::GameObject& object = collider->gameObject();
    // Damage goes out as an event carrying the collider and the hit point; listeners react to it
    // before the code below goes on.
    if (DamagesWithSplatter(object)) {
        Message::GunDamageEvent.Raise(collider, gunDamage, hit.point);
        PlayRandom(splatterAudio);
    } else if (DamagesSilently(object)) {
        Message::GunDamageEvent.Raise(collider, gunDamage, hit.point);
    }
    // The hit may have destroyed what it hit: check the collider before touching it again.
    if (!collider->alive()) return;
    if (object.layer() != nh::LayerMask::NameToLayer("ScenarioCollision") && !bulletHoleDecal.empty())
        nh::SpawnDecalRaycast(bulletHoleDecal, &object.transform(), hit.point, hit.normal);
    nh::Rigidbody* body = collider->attachedRigidbody();
    // A ragdoll is pushed along the camera's forward, not along the spread direction of the shot;
    // the shot's own ray stands in when there is no camera.
    if (object.layer() == nh::LayerMask::NameToLayer("Ragdoll") && body) {
        nh::Camera* camera = nh::Camera::main();
        const nh::Vector3 forward = camera ? camera->transform().forward() : shootRay.direction;
        body->AddForce(forward * RagdollImpulse, nh::ForceMode::Impulse);
        if (nh::ParticleSystem* blood = bloodBurstCorpse.Get()) {
            nh::Transform& burst = blood->transform();
            burst.SetPosition(hit.point);
            if (camera) burst.LookAt(camera->transform().position());
            // One blood effect serves every hit of this kind: it is moved to the hit point, turned
            // to the camera and then attached to the body part, so it follows the part as it
            // falls.
            burst.SetParent(&object.transform(), true);
            blood->Play();
        }
        PlayRandom(splatterAudio);
    }
}

void RevolverInteractable::Recoil() {
    // The sway turns this same pivot and would fight the kick. EndShot starts it again.
    KillSway();
    nh::Transform* pivot = recoilPivot.Get();
    if (!pivot) return;
    nh::Tweens::KillTarget(*pivot);
    // Both position moves are offsets that cancel out, -recoilMove here and +recoilMove in the
    // callback, so the pivot ends where it began only if both run in full. Keep rateOfFire above
    // 0.05 s plus recoildResetTime, since the next shot kills whatever is still running. The
    // rotations go to absolute angles and do not depend on this.
    nh::TweenLocalMove(*pivot, {0, 0, -recoilMove}, RecoilKickSeconds).SetRelative();
    nh::Ref<RevolverInteractable> self(this);
    nh::TweenLocalRotate(*pivot, {recoilRotate, 0, 0}, RecoilKickSeconds).OnComplete([self] {
        RevolverInteractable* gun = self.Get();
        nh::Transform* p = gun ? gun->recoilPivot.Get() : nullptr;
        if (!p) return;
        if (nh::ParticleSystem* smoke = gun->smokeParticle.Get()) smoke->Play();
        nh::TweenLocalRotate(*p, {RecoilRestPitch, 0, 0}, gun->recoildResetTime).SetEase(gun->easeRecoil);
        nh::TweenLocalMove(*p, {0, 0, gun->recoilMove}, gun->recoildResetTime).SetRelative().SetEase(gun->easeRecoil);
        if (nh::Camera* camera = nh::Camera::main()) {
            // This runs after 0.05 s, while the widening started in Fire takes 0.1 s. The widening
            // is cut off partway and the view turns back from wherever it has got to.
            nh::Tweens::KillTarget(*camera);
            nh::TweenFieldOfView(*camera, FovSetting(), FovReturnSeconds);
        }
    });
}

// The end of a shot, `rateOfFire` after it. The sway comes back only to a revolver still in hand: one
// put away during the shot would otherwise sway unseen, and a later equip would start a second sway.
void RevolverInteractable::EndShot() {
    // Moving on only now keeps currentBullet on the spent chamber for the whole shot.
    AdvanceBullet();
    isBusy = false;
    if (InHand()) StartSway();
}

void RevolverInteractable::AdvanceBullet() {
    const int count = int(reloadSlots.size());
    // Wraps at the end of the list: with six chambers 5 is followed by 0. With none the index is
    // 0, which avoids a remainder by zero.
    currentBullet = count > 0 ? (currentBullet + 1) % count : 0;
}

void RevolverInteractable::NextBullet() { AdvanceBullet(); }

// Works out where a shot would go and puts the crosshair there. It needs to run regularly while
// the revolver is in hand, because it also lets gunKick fade and supplies the sway and the shot
// with their directions. Without a camera it changes nothing, so the last values stand.
void RevolverInteractable::CrosshairDynamic(nh::Canvas* canvas, nh::RectTransform* crosshair, float multiplier) {
    nh::Camera* camera = nh::Camera::main();
    if (!camera) return;
    // Computed before this call's decay, so a fresh kick counts in full at least once. The clamp
    // holds the sum, whatever the caller's multiplier.
    multi = std::clamp(gunKick + multiplier, 0.0f, MultiplierCeiling);
    const float dt = nh::Time::deltaTime();
    if (gunKick < 0) gunKick = 0;
    if (gunKick > KickCeiling) gunKick = KickCeiling;
    if (gunKick > 0) gunKick = std::max(0.0f, gunKick - KickDecayPerSecond * dt);
    // Half-width of the random target on each axis: a spreadAmount of 0.1 and a multi of 2 give
    // targets from -0.2 to 0.2. SmoothDamp eases towards a new target at every call, so the aim
    // wanders and does not jump.
    const float range = spreadAmount * multi;
    const float rx = nh::Random::Range(-range, range);
    const float ry = nh::Random::Range(-range, range);
    const nh::Vector3 forward = camera->transform().forward();
    if (isAiming) {
        spread = nh::Vector3::SmoothDamp(spread, {rx, ry, 0}, vel, smoothSpeed, nh::Mathf::Infinity, dt);
        newSpread = {spread.x, spread.y, 0};
        // When aiming, the shot goes straight along the camera. The spread still matters, because
        // Sway moves the camera by newSpread.
        shootDirection = forward;
    } else {
        const float rz = nh::Random::Range(-range, range);
        spread = nh::Vector3::SmoothDamp(spread, {rx, ry, rz}, vel, smoothSpeed, nh::Mathf::Infinity, dt);
        // The hand shows only a quarter of the sideways spread, while the shot direction below
        // takes all of it.
        newSpread = {0.25f * spread.x, spread.y, 1};
        shootDirection = forward + spread;
    }
    const nh::Vector3 origin = camera->transform().position();
    shootRay = nh::Ray(origin, shootDirection);
    nh::RaycastHit hit;
    const nh::Vector3 aimPoint = nh::Physics::Raycast(origin, shootDirection, hit, ShotRange, damageLayers)
                                     ? hit.point
                                     : origin + shootRay.direction * ShotRange;
    // Ray and direction are already stored, so without a crosshair only the drawing is skipped and
    // the revolver can still hit.
    if (!crosshair) return;
    const nh::Vector3 screen = camera->WorldToScreenPoint(aimPoint);
    nh::World* world = &gameObject().world();
    const int halfWidth = world ? nh::RenderSystem::Of(*world).screenWidth() / 2 : 0;
    const int halfHeight = world ? nh::RenderSystem::Of(*world).screenHeight() / 2 : 0;
    const float scale = canvas && canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1.0f;
    // Moves the origin from the screen's corner to its centre and converts pixels to canvas units.
    // On a 1920 by 1080 screen with scale 2, the point (1160, 540) becomes ((1160 - 960) / 2, 0) =
    // (100, 0).
    crosshair->anchoredPosition = {(screen.x - float(halfWidth)) / scale, (screen.y - float(halfHeight)) / scale};
}

void RevolverInteractable::StartSway() {
    // Ends any earlier sway first, so at most one runs per revolver and callers need not check.
    KillSway();
    shakeHandle = nh::Scheduler::RunLinked(Sway(nh::Ref<RevolverInteractable>(this)), gameObject());
}

// Ends the routine, so no new sway tweens begin. A tween already under way is a separate matter:
// Recoil and AimEnd stop those with KillTarget. Calling this with no sway running does nothing.
void RevolverInteractable::KillSway() {
    if (shakeHandle) nh::Scheduler::Kill(shakeHandle);
    shakeHandle = {};
}

bool RevolverInteractable::IsSwaying() const { return shakeHandle && nh::Scheduler::IsRunning(shakeHandle); }

void RevolverInteractable::ResetRecoilPivotRotation() {
    if (nh::Transform* pivot = recoilPivot.Get()) pivot->SetLocalRotation(nh::Quaternion::identity());
}

void RevolverInteractable::BindInput() {
    // Guards against a second set of handlers, which would answer each press twice and so undo a
    // toggle. The flag is set only once a player is found, so a failed attempt can be repeated.
    if (hasGunEvents) return;
    nh::World* world = &gameObject().world();
    nh::InputPlayer* player = world ? nh::InputSystem::Of(*world).GetPlayer(0) : nullptr;
    if (!player) return;
    hasGunEvents = true;
    nh::Ref<RevolverInteractable> self(this);
    auto bind = [&](std::string_view action, void (RevolverInteractable::*handler)()) {
        // The returned ids are the only way to remove the handlers again, so each one is kept for
        // UnbindInput.
        inputHandlers_.push_back(player->AddInputEventHandler(
            [self, handler](const nh::InputActionEventData&) {
                if (RevolverInteractable* gun = self.Get()) (gun->*handler)();
            },
            nh::InputActionEventType::ButtonJustPressed, action));
    };
    bind(InputNames::Reload, &RevolverInteractable::ReloadPressed);
    bind(InputNames::Aim, &RevolverInteractable::AimPressed);
    bind(InputNames::MenuOn, &RevolverInteractable::ExitPressed);
}

// Unequip, OnInventory, Throw and OnDisable all call this, often one after another; after the
// first call the list is empty and the rest have nothing to remove.
void RevolverInteractable::UnbindInput() {
    nh::World* world = &gameObject().world();
    nh::InputPlayer* player = world ? nh::InputSystem::Of(*world).GetPlayer(0) : nullptr;
    if (player)
        for (int id : inputHandlers_) player->RemoveInputEventHandler(id);
    inputHandlers_.clear();
    hasGunEvents = false;
}

// The same button opens and closes the reload. Opening sets isReloading here, but closing only
// sends the graph event and leaves the flag to ReloadEnd, so firing and aiming stay blocked until
// the graph has finished.
void RevolverInteractable::ReloadPressed() {
    PlayerStates* states = pStates.Get();
    if (states && states->StateCheck() == Mode::Swimming) return;
    CheckIfEventBusy();
    if (eventBusy || isAiming || firstTime || PhotoModeControl::ActiveIn(world()) || isBusy) return;
    isBusy = true;
    StartRoutine(ReloadDelay(nh::Ref<RevolverInteractable>(this), ReloadDelaySeconds));
    if (isReloading) {
        SendToGraph(ReloadFSM, "ReloadEnd");
        return;
    }
    UpdateBulletCount();
    SendToGraph(ReloadFSM, "Reload");
    // Holds the revolver in hand until ReloadEnd gives it back.
    canUnEquip = false;
    if (GrabReloadCylinder* grab = cylinderGrab.Get()) grab->IsReloading(true);
    isReloading = true;
    // The cylinder can still be out from an earlier reload or from a loaded save, so the chambers
    // and spare bullets are set to match where it is.
    if (cylinderOut)
        CylinderPulledOut();
    else
        CylinderIn();
}

// Also a toggle, but isBusy has no timer here: it stays set until the graph calls AimStart or
// AimEnd. A graph branch that answers "Aim" or "AimEnd" without that callback would lock the
// revolver.
void RevolverInteractable::AimPressed() {
    CheckIfEventBusy();
    PlayerStates* states = pStates.Get();
    const Mode mode = states ? states->StateCheck() : Mode::Normal;
    if (mode == Mode::Cutscene || mode == Mode::Dialogue || isBusy || isReloading || firstTime || eventBusy ||
        PhotoModeControl::ActiveIn(world()))
        return;
    isBusy = true;
    if (isAiming) {
        SendToGraph(ReloadFSM, "AimEnd");
    } else {
        isAiming = true;
        SendToGraph(ReloadFSM, "Aim");
    }
}

void RevolverInteractable::ExitPressed() {
    if (isAiming) {
        SendToGraph(ReloadFSM, "AimEnd");
        // Cleared at once, where AimPressed leaves it to AimEnd. A second press of this button
        // therefore sends no further "AimEnd".
        isAiming = false;
    } else if (isReloading) {
        SendToGraph(ReloadFSM, "ReloadEnd");
    }
}

void RevolverInteractable::AimStart() {
    isBusy = false;
    // Sway turns the pivot only from the hip, so its last tilt has to be taken out before aiming.
    ResetRecoilPivotRotation();
    canUnEquip = false;
}

void RevolverInteractable::AimEnd() {
    isAiming = false;
    isBusy = false;
    if (nh::Camera* camera = nh::Camera::main()) {
        // The aiming sway moves the camera's local position. Its tween must be stopped before the
        // reset, or it would carry the camera away from zero again.
        nh::Tweens::KillTarget(camera->transform());
        camera->transform().SetLocalPosition(nh::Vector3::zero());
    }
    canUnEquip = true;
}

// Leaves cylinderOut as it is: a reload ended with the cylinder open makes Fire click until the
// cylinder goes back in.
void RevolverInteractable::ReloadEnd() {
    isReloading = false;
    Show(bulletUI, false);
    if (GrabReloadCylinder* grab = cylinderGrab.Get()) grab->IsReloading(false);
    for (const auto& chamber : reloadSlots)
        if (BulletSlot* slot = chamber.Get()) {
            slot->ToggleInteractable(false);
            slot->ResetDefaultPosition();
        }
    canUnEquip = true;
}

void RevolverInteractable::CylinderPulledOut() {
    cylinderOut = true;
    Show(bulletUI, true);
    // Showing the group shows every spare bullet: hide those beyond the reserve again.
    UpdateBulletCount();
    for (const auto& chamber : reloadSlots)
        if (BulletSlot* slot = chamber.Get()) {
            if (slot->state == bulletState::Stale) slot->StaleChange();
            slot->ToggleInteractable(true);
        }
}

void RevolverInteractable::CylinderIn() {
    cylinderOut = false;
    Show(bulletUI, false);
    for (const auto& chamber : reloadSlots)
        if (BulletSlot* slot = chamber.Get()) slot->ToggleInteractable(false);
}

// The state between out and in: chambers cannot be used and return to their default position,
// while cylinderOut keeps its value until CylinderPulledOut or CylinderIn settles it.
void RevolverInteractable::MovingCylinder() {
    Show(bulletUI, false);
    for (const auto& chamber : reloadSlots)
        if (BulletSlot* slot = chamber.Get()) {
            slot->ToggleInteractable(false);
            slot->ResetDefaultPosition();
        }
}

void RevolverInteractable::SetupReload() {
    if (!cylinderOut) return;
    if (GrabReloadCylinder* grab = cylinderGrab.Get()) grab->ForceReachTarget();
}

// The record is tied to the object's name, so renaming the object cuts it off from what was saved
// before.
std::string RevolverInteractable::ReloadSaveKey() const { return gameObject().name() + "_reload"; }

RevolverInteractable::ReloadMechanic RevolverInteractable::SaveReloadMechanic() const {
    ReloadMechanic saved;
    for (const auto& chamber : reloadSlots) {
        const BulletSlot* slot = chamber.Get();
        // A missing chamber is written as Empty and not skipped, so later entries keep their
        // index.
        saved.bulletSlotStates.push_back(slot ? slot->state : bulletState::Empty);
    }
    saved.currentBullet = currentBullet;
    saved.cylinderOut = cylinderOut;
    if (const nh::Transform* cylinder = gunCylinder.Get()) saved.cylinderRot = cylinder->localRotation();
    return saved;
}

void RevolverInteractable::LoadReloadMechanic(const ReloadMechanic& saved) {
    const int count = int(reloadSlots.size());
    currentBullet = saved.currentBullet;
    // A chamber index past this cylinder (a file from another revolver, or edited) would point at no
    // chamber: it is brought into range and reported, the rest of the record still loads.
    if (count > 0 && (currentBullet < 0 || currentBullet >= count)) {
        nh::Log::Error("RevolverInteractable ", gameObject().name(), ": key '", ReloadSaveKey(), ".currentBullet' is ",
                       currentBullet, ", the cylinder has ", count, " chambers");
        // Wraps in both directions: with six chambers 8 becomes 2 and -1 becomes 5. Adding count
        // is needed because the remainder of a negative number is negative in C++.
        currentBullet = ((currentBullet % count) + count) % count;
    }
    cylinderOut = saved.cylinderOut;
    if (nh::Transform* cylinder = gunCylinder.Get()) cylinder->SetLocalRotation(saved.cylinderRot);
    // The shorter list sets the limit: surplus records are ignored and surplus chambers keep the
    // state they had.
    const size_t shared = std::min(reloadSlots.size(), saved.bulletSlotStates.size());
    for (size_t i = 0; i < shared; ++i)
        if (BulletSlot* slot = reloadSlots[i].Get()) {
            // The state is written first so that Setup runs with the loaded value in place.
            slot->state = saved.bulletSlotStates[i];
            slot->Setup();
        }
    // Has to follow the restored cylinderOut, since it returns at once when the cylinder is in.
    SetupReload();
}

void RevolverInteractable::SaveState(nh::KeyValueFile& file) const {
    file.Save("Bullets", Bullets);
    file.Save(ReloadSaveKey(), SaveReloadMechanic());
}

void RevolverInteractable::LoadState(nh::KeyValueFile& file) {
    // Set before the event below, because UpdateBulletCount reads it when called. With no saved
    // value the reserve is 0.
    Bullets = file.Load("Bullets", 0);
    Message::BulletCountChange.Raise();
    ReloadMechanic saved;
    // Without a record for this revolver, the chambers, index and cylinder stay as they are.
    if (file.TryLoad(ReloadSaveKey(), saved)) LoadReloadMechanic(saved);
}

namespace GraphTasks {

// The reload graph's call back into its revolver ("AimStart", "AimEnd" or "ReloadEnd"), after moving
// the player into `mode` when one is named ("AimDownSights", "GunReload", "Normal").
class RevolverCallback : public nh::ActionTaskOf<RevolverInteractable> {
public:
    nh::Param<std::string> call;
    nh::Param<std::string> mode;

protected:
    // Catches misspelt names early with a message. OnExecute would treat an unknown mode as Normal
    // and silently skip an unknown call. Both parameters may be empty, meaning no mode change or
    // no callback.
    std::string OnInit() override {
        const std::string& c = call.value();
        if (!c.empty() && c != "AimStart" && c != "AimEnd" && c != "ReloadEnd")
            return "key 'call': \"" + c + "\" is not AimStart, AimEnd or ReloadEnd";
        const std::string& m = mode.value();
        if (!m.empty() && m != "AimDownSights" && m != "GunReload" && m != "Normal")
            return "key 'mode': \"" + m + "\" is not AimDownSights, GunReload or Normal";
        return {};
    }
    void OnExecute() override {
        RevolverInteractable* gun = agent();
        const std::string& m = mode.value();
        // The player's mode changes before the revolver is called, so the callback below already
        // runs in the new mode. Without PlayerStates the callback still takes place.
        if (PlayerStates* states = gun->pStates.Get(); states && !m.empty())
            states->ChangeState(m == "AimDownSights" ? Mode::AimDownSights
                                : m == "GunReload"   ? Mode::GunReload
                                                     : Mode::Normal);
        const std::string& c = call.value();
        if (c == "AimStart")
            gun->AimStart();
        else if (c == "AimEnd")
            gun->AimEnd();
        else if (c == "ReloadEnd")
            gun->ReloadEnd();
        EndAction(true);
    }
};

} // namespace GraphTasks

NH_REGISTER_TASKS(Revolver) {
    nh::TaskRegistry::Action<GraphTasks::RevolverCallback>("RevolverCallback")
        .Param("call", &GraphTasks::RevolverCallback::call)
        .Param("mode", &GraphTasks::RevolverCallback::mode);
}
