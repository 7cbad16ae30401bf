#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/object/Ref.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/time/Routine.h"
#include "interactables/ItemInteractable.h"

class AudioSourceRandom;

namespace nh {
class Material;
class MeshRenderer;
} // namespace nh

namespace OrsolinClone {

// A carried knife that stabs on use: pull back (when a pull-back pose is set), thrust, a ray from the
// camera, return. A hit on "Enemy" (double damage), "Scenario" or, for a knife that may, "TVDrain" goes
// out as Message::GunDamageEvent: amounts below 100 read as knife hits to a character's health.
//
// Rules callers rely on:
// - The knife is busy from the use until the end of the return; a use while busy or with CanStab off
//   only invokes onUseEvent.
// - A ray that hits nothing, another tag, or a hit nobody listens for changes nothing: no damage,
//   sound, noise or blood.
class KnifeInteractable : public ItemInteractable {
public:
    static constexpr float EquipDelaySeconds = 0.25f;
    static constexpr float HitPauseSeconds = 0.05f;
    static constexpr float TvNoiseRadius = 50.0f;

    float stabDamage = 20;
    float stabRange = 5;
    nh::Ref<nh::Transform> stabOrigin;      // rest pose
    nh::Ref<nh::Transform> stabTweenTarget; // thrust pose
    nh::Ref<nh::Transform> stabBuildUp;     // optional pull-back pose
    nh::Ref<AudioSourceRandom> SwingAudio;
    nh::Ref<AudioSourceRandom> splatterAudio;
    uint32_t damageLayers = nh::LayerMask::DefaultRaycastLayers;
    std::vector<std::shared_ptr<nh::Material>> bloodMats; // clean to bloodiest
    nh::Ref<nh::GameObject> arm;
    nh::Ref<nh::MeshRenderer> knifeMesh;
    bool CanDestroyTVs = false;
    float AttackSpeed = 0.15f;
    float AttackBuildUp = 0.1f;
    float AttackReturn = 0.35f;
    bool CanStab = true;
    nh::Ref<nh::Transform> player; // where a television-breaking knife makes its noise
    int bloodMatIndex = 0;

    void Use() override;
    void Equip() override;
    void Unequip() override;
    void OnInventory() override;
    void Throw(nh::Vector3 direction) override;
    void EndFirstTimeExamine() override;
    void CanStabToggle(bool canStab) { CanStab = canStab; }
    // Puts the next blood material on the blade; past the last one the blade stays as it is.
    void bloodMatNext();

    void Awake() override;

protected:
    // The knife is busy while its first-time examine shows.
    void DisplayFirstTimeExamine() override;

private:
    bool inHand_ = false; // equipped and not yet put away, dropped or thrown
    nh::Routine Stab();
    void TweenToPose(const nh::Transform& pose, float seconds);
    void HitTest();
    void HideArm();
};

} // namespace OrsolinClone
