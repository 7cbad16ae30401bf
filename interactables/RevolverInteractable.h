#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Quaternion.h"
#include "engine/base/Ray.h"
#include "engine/base/Vector3.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"
#include "engine/tween/Ease.h"
#include "interactables/ItemInteractable.h"
#include "interactables/decl/BulletReserve.h"

namespace nh {
class Animator;
class AudioSource;
class Canvas;
class GameObject;
class GraphOwner;
class KeyValueFile;
class ParticleSystem;
class RectTransform;
class Text;
class Transform;
class Routine;
} // namespace nh

class AudioSourceRandom;

namespace OrsolinClone {

class PlayerStates;
class BulletSlot;
class BulletGrab;
class GrabReloadCylinder;

// What a revolver chamber holds.
enum class bulletState { Empty = 0, Full = 1, Stale = 2 };

// The saved state of one revolver's cylinder.
struct ReloadMechanic {
    static constexpr std::string_view StoreTypeName = "ReloadMechanic";
    static void StoreFields(auto& self, auto& fields) {
        fields("bulletSlotStates", self.bulletSlotStates);
        fields("currentBullet", self.currentBullet);
        fields("cylinderOut", self.cylinderOut);
        fields("cylinderRot", self.cylinderRot);
    }
    std::vector<bulletState> bulletSlotStates; // one per chamber, in firing order
    int currentBullet = 0;
    bool cylinderOut = false;
    nh::Quaternion cylinderRot = nh::Quaternion::identity();
};

} // namespace OrsolinClone

// The revolver: a carryable item fired with "Action", aimed with "Zoom" and loaded round by round in a
// close-up reload view. Its cylinder is `reloadSlots`, one chamber per round; the spare rounds are
// the one static reserve `Bullets`, shared by every revolver, the bullet pick-ups and the save.
//
// Rules callers rely on:
// - A trigger pull turns the cylinder by one chamber. A Full chamber fires and is Stale from that
//   moment (a save taken during the shot never stores the spent round as loaded); the revolver stays
//   busy for `rateOfFire`, then the next chamber comes under the hammer. Any other chamber clicks and
//   keeps the revolver busy for the 0.3 s turn.
// - Every shot raises `Message::AlarmAlertEvent` and the dog-only noise, and hits through the hub
//   (`Message::GunDamageEvent`): the revolver never talks to what it hits.
// - The hand sway runs only while the revolver is equipped and in hand; one sway at a time.
// - Aiming and the reload view are run by the graph `ReloadFSM`: it gets "Aim", "AimEnd", "Reload",
//   "ReloadEnd" and calls back `AimStart`, `AimEnd`, `ReloadEnd`.
class RevolverInteractable : public OrsolinClone::ItemInteractable {
public:
    using bulletState = OrsolinClone::bulletState;
    using ReloadMechanic = OrsolinClone::ReloadMechanic;

    static inline int& Bullets = BulletReserve::Bullets;
    static constexpr const char* BulletCountGUID = "e014037a-51b0-4e36-adbf-916b49b6b34e";
    static constexpr const char* InventoryBulletCountGUID = "d941a98d-ffb8-4f9c-8078-f576e5a05976";
    static constexpr float ShotRange = 100;
    static constexpr float DogNoiseRadius = 50;
    static constexpr float RagdollImpulse = 100;
    static constexpr float KickPerShot = 5;
    static constexpr float KickCeiling = 15;
    static constexpr float KickDecayPerSecond = 2.5f;
    static constexpr float MultiplierCeiling = 18;
    static constexpr float ReloadDelaySeconds = 0.5f;
    static constexpr float CylinderTurnSeconds = 0.3f;
    static constexpr float MuzzleFlashSeconds = 0.2f;
    static constexpr float ArmShowSeconds = 0.25f;

    float gunDamage = 100;
    float rateOfFire = 1;
    uint32_t damageLayers = 0xFFFFFFFFu;
    nh::Ref<nh::ParticleSystem> smokeParticle;
    bool firstTime = false;
    float recoilRotate = -60;
    float recoilMove = 0.2f;
    float recoildResetTime = 0.2f;
    nh::Ease easeRecoil = nh::Ease::OutQuad;
    float handShakeRange = 1;
    float handShakeRate = 0.3f;
    nh::Ref<nh::GraphOwner> ReloadFSM;
    std::vector<nh::Ref<OrsolinClone::BulletSlot>> reloadSlots;
    nh::Ref<OrsolinClone::GrabReloadCylinder> cylinderGrab;
    std::vector<nh::Ref<OrsolinClone::BulletGrab>> bulletSlotsUI;
    nh::Ref<nh::GameObject> bulletUI;
    int currentBullet = 0;
    bool isReloading = false;
    bool cylinderOut = false;
    nh::Ref<nh::Transform> recoilPivot;
    nh::Ref<nh::Transform> gunCylinder;
    nh::Ref<nh::Transform> gunHammer;
    nh::Ref<nh::GameObject> arm;
    nh::Ref<nh::GameObject> muzzleFlash;
    std::string bulletHoleDecal; // the template projected where a shot lands
    nh::Ref<nh::AudioSource> emptyAudio;
    nh::Ref<AudioSourceRandom> gunshotAudio2;
    nh::Ref<AudioSourceRandom> splatterAudio;
    nh::Ref<nh::ParticleSystem> bloodBurstCorpse;
    nh::Ref<nh::Text> bulletCount, inventoryBulletCount;
    nh::Ref<nh::Animator> handAnimator;
    bool eventBusy = false;
    nh::RoutineHandle shakeHandle;
    nh::Ref<OrsolinClone::PlayerStates> pStates;
    bool hasGunEvents = false;
    bool canShoot = true;
    bool isAiming = false;
    float spreadAmount = 0.15f;
    float smoothSpeed = 1;
    nh::Vector3 spread;
    nh::Vector3 shootDirection;
    nh::Ray shootRay;
    nh::Vector3 newSpread;
    float multi = 0;
    float gunKick = 0;
    nh::Vector3 vel;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void UpdateTranslation() override;
    void Use() override;
    void Equip() override;
    void Unequip() override;
    void OnInventory() override;
    void Throw(nh::Vector3 direction) override;
    void EndFirstTimeExamine() override;
    // Called every frame by the look-at interaction while the revolver is in hand: updates the spread,
    // the direction of the next shot and the crosshair.
    void CrosshairDynamic(nh::Canvas* canvas, nh::RectTransform* crosshair, float multiplier) override;

    void Fire();
    void ReloadPressed();
    void AimPressed();
    void ExitPressed();
    void CheckIfEventBusy();
    void UpdateBulletCount();

    // Callbacks of the reload graph and of the reload view's scene events.
    void CylinderPulledOut();
    void CylinderIn();
    void MovingCylinder();
    void ReloadEnd();
    void AimStart();
    void AimEnd();
    void CanShoot(bool value) { canShoot = value; }
    void NextBullet();
    void SetupReload();
    void Unhide() { eventBusy = false; }

    // The save: the cylinder as one record under "<object name>_reload", the reserve under "Bullets".
    ReloadMechanic SaveReloadMechanic() const;
    void LoadReloadMechanic(const ReloadMechanic& saved);
    void SaveState(nh::KeyValueFile& file) const;
    void LoadState(nh::KeyValueFile& file);
    std::string ReloadSaveKey() const;

    // Whether the sway routine is running (tests and the debug overlay).
    bool IsSwaying() const;

protected:
    void DisplayFirstTimeExamine() override;

private:
    void BindInput();
    void UnbindInput();
    void StartSway();
    void KillSway();
    void ResetRecoilPivotRotation();
    void AdvanceBullet();
    void EndShot();
    void HitWhatTheShotFinds();
    void Recoil();
    bool InHand() const;

    std::vector<int> inputHandlers_;
    bool equipped_ = false; // between Equip and Unequip, OnInventory or Throw
};
