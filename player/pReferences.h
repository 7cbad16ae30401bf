#pragma once

#include <vector>

#include "core/hub/Event.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"

namespace nh {
class AudioSource;
class Animator;
class Camera;
class CharacterController;
class Collider;
class GameObject;
class Rigidbody;
class Text;
class Transform;
} // namespace nh

class PlayerTelevisionStare;
class PlayerFollowers;

namespace OrsolinClone {

class PlayerStates;
class FirstPersonController;
class InteractionSystem;
class Inventory;
class fpsHealth;
class PoisonGas;
class SurvivalUI;

// The player's parts in one place. There is no player singleton: every part keeps a reference to
// this hub (set in the scene, or found on the object tagged "Player") and reaches its siblings
// through it. Scene data sets every reference; code never writes them. Optional parts may be empty.
//
// It also owns the invalid-action marker: raising the static InvalidX flashes the marker objects of
// every live hub for half a second; a repeat within that half second restarts it.
class pReferences : public nh::Component {
public:
    // Raised when a player action is refused.
    static inline Event<> InvalidX;

    std::vector<nh::Ref<nh::GameObject>> invalidX; // one marker per HUD look; empty entries skipped
    nh::Ref<nh::GameObject> player;                // the player object ("gameObject" in scene data)
    nh::Ref<nh::Transform> playerTransform;        // the player's root ("transform" in scene data)
    nh::Ref<nh::Rigidbody> rigidbody;
    nh::Ref<nh::Collider> collider;
    nh::Ref<nh::CharacterController> characterController;
    nh::Ref<nh::Camera> camera;
    nh::Ref<SurvivalUI> survivalUI; // may be empty
    nh::Ref<nh::GameObject> documentViewUI;
    nh::Ref<PlayerTelevisionStare> tvLook; // may be empty
    nh::Ref<PlayerStates> playerStates;
    nh::Ref<FirstPersonController> firstPersonController;
    nh::Ref<nh::Transform> head;
    nh::Ref<nh::Transform> itemHolder;
    nh::Ref<nh::Text> bulletCountText; // may be empty
    nh::Ref<nh::Animator> itemAni;
    nh::Ref<InteractionSystem> interactionSystem;
    nh::Ref<Inventory> inventory;
    nh::Ref<::PlayerFollowers> followerSystem;
    nh::Ref<OrsolinClone::fpsHealth> fpsHealth;
    nh::Ref<PoisonGas> poisonGas;
    nh::Ref<nh::GameObject> virtualMouse; // may be empty
    nh::Ref<nh::AudioSource> waterAmbience;
    nh::Ref<nh::AudioSource> swimmingSFX;
    nh::Ref<nh::AudioSource> EmergeSFX;
    nh::Ref<nh::AudioSource> DiveSFX;

    // Shows the markers and hides them 0.5 s (scaled) later; a flash under way loses its pending hide.
    void InvalidXActive();
    void ChangeVisibility(bool visible);

    // The hub on the object tagged "Player", or null.
    static pReferences* FindOnPlayer();

protected:
    // The handler stays on InvalidX while the component is disabled: only destruction removes it.
    void Awake() override;
    void OnDestroy() override;
};

} // namespace OrsolinClone
