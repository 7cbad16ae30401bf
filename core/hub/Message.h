#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "characters/decl/InCameraView.h"
#include "characters/decl/NavigationSpeed.h"
#include "characters/decl/SightDetectable.h"
#include "characters/decl/VictimBindData.h"
#include "core/hub/Event.h"
#include "core/tables/InputNames.h"
#include "core/util/Probability.h"
#include "engine/base/Vector3.h"
#include "engine/input/InputTypes.h"
#include "interactables/decl/Document.h"
#include "interactables/decl/LightSwitch.h"
#include "player/decl/DamageType.h"
#include "player/decl/PlayerMode.h"

namespace nh {
class GameObject;
class Transform;
class Collider;
struct Sprite;
class Animator;
struct AnimatorStateInfo;
} // namespace nh

// Passed by pointer only: the hub names them and nothing more.
namespace OrsolinClone {
class Interactable;
class ItemInteractable;
} // namespace OrsolinClone

// The process-wide event hub through which components that hold no reference to each other signal
// each other. It keeps the handler lists and nothing else: the lists live for the whole run and only
// shrink when handlers remove themselves. Components and graph tasks pass their handlers' targets as
// `this`; scene objects and components travel as non-owning pointers (null for "none").
struct Message {
    using PlayerState = OrsolinClone::PlayerMode;

    struct Input {
        static inline Event<bool> TouchControls;
        static inline Event<InputNames::Maps, nh::GameObject*> SwapMapEvent;
        static inline Event<nh::ControllerType> ControllerSwapEvent;
        static inline Event<nh::GameObject*> SelectButtonSetEvent;
        static inline Event<nh::GameObject*> UiOnSelectDefault;
    };

    struct Ui {
        static inline Event<bool> WidescreenToggleEvent;
        static inline Event<bool, float> FadeEvent;
        static inline Event<float> StaminiaMeterUpdateEvent;
        static inline Event<bool> StaminiaMeterToggleEvent;
        static inline Event<std::string> DisplaySubtitleTextEvent;
        static inline Event<> ResolutionChangeEvent;
    };

    struct AnimatorStateMachineBehaviour {
        static inline Event<nh::Animator*, const nh::AnimatorStateInfo&> StateExitEvent;
        static inline Event<nh::Animator*, const nh::AnimatorStateInfo&> AnimationFinishedEvent;
        static inline Event<nh::Animator*, const nh::AnimatorStateInfo&> AnimationStartedEvent;
        static inline Event<int, bool> MeleeWeaponCauseDamageToggleEvent;
        static inline Event<int> MeleeWeaponSwingStartEvent;
    };

    struct Config {
        static inline Event<> VideoFormatNext;
        static inline Event<> CrtToggleEvent;
        static inline Event<std::string> VideoFormatSetEvent;
        static inline Event<> CameraModeToggle;
        static inline Event<float> RightAxisTurnSmoothingEvent;
        static inline Event<bool> SpeedToggleEvent;
        static inline Event<bool> CrouchLockToggleEvent;
    };

    struct Agent {
        static inline Event<nh::Transform*> ReachedNavigationTargetEvent;
        static inline Event<nh::Transform*> AgentAnimationComplete;
    };

    struct HumanoidEvents {
        // Hit body, hit point, hit normal, amount.
        static inline Event<nh::Transform*, nh::Vector3, nh::Vector3, float> DamageEvent;
        static inline Event<nh::Transform*, nh::Vector3, nh::Vector3, float> SmallDamageEvent;
        static inline Event<nh::Transform*, nh::Vector3, nh::Vector3, float, DamageType> SpecialDamageEvent;
        // Collider, force, point.
        static inline Event<nh::Collider*, nh::Vector3, nh::Vector3> HitReactionEvent;
        static inline Event<> PlayerDamagedEvent;
        static inline Event<float, DamageType> PlayerDamagedThresholdEvent;
    };

    struct Enemy {
        static inline Event<nh::Transform*, ::Humanoid::Agent::NavigationSpeed, bool> SpawnToEvent;
        static inline Event<> DespawnEvent;
        static inline Event<> AttackStartedEvent;
        static inline Event<> AttackStoppedEvent;
        static inline Event<nh::Vector3, Probability::Type, float, float> SpawnTriggerMobileActivateEvent;
    };

    struct Detectable {
        static inline Event<::Detectable::SightDetectable*> IlluminationScanEvent;
        // Position, alert radius.
        static inline Event<nh::Vector3, float> NoiseMadeEvent;
        static inline Event<nh::Vector3, float> NoiseMadeDogOnlyEvent;
        // The alerted enemy, the noise position, the radius used.
        static inline Event<nh::Transform*, nh::Vector3, float> NoiseAlertEvent;
        // Level, duration in seconds.
        static inline Event<float, float> NoiseLengthEvent;
    };

    struct FpsDialogue {
        static inline Event<bool> DialogueUiToggle;
        // Speaker name, text GUID.
        static inline Event<std::string, std::string> SayDialogueEvent;
        // Speaker name GUID, text GUID, the choice texts.
        static inline Event<std::string, std::string, std::vector<std::string>> ChoiceDialogueEvent;
        static inline Event<VictimBindData*> NPCGiveItem;
        static inline Event<int> ChoiceMadeEvent;
    };

    // Raised when a scene's clean-up object goes away; hearers without a disable or destroy callback
    // of their own (graph tasks) remove all their handlers here, this one included.
    static inline Event<> SceneDestroyEvent;
    static inline Event<> UpdateTranslations;
    static inline Event<VictimBindData*> VictimBecomeActive;
    static inline Event<VictimBindData*> VictimDeactivate;
    static inline Event<> InteractionReleasePlayer;
    // Null when the inventory empties the hands.
    static inline Event<OrsolinClone::ItemInteractable*> EquipItemEvent;
    static inline Event<> UnEquipItemEvent;
    static inline Event<> ClearHoldingItemPlayerEvent;
    // A query: the hearer calls the callback at once with the held item (null for empty hands). With
    // nobody listening the callback is never called.
    static inline Event<std::function<void(OrsolinClone::ItemInteractable*)>> ItemPlayerIsHoldingCallbackEvent;
    static inline Event<bool> InteractionUiToggleEvent;
    // The picture shared with the document view, which keeps it while the view is open.
    static inline Event<std::shared_ptr<nh::Sprite>> DocumentInteractionEvent;
    // A localization GUID; the empty string clears the prompt.
    static inline Event<std::string> InteractionTextUiSetEvent;
    static inline Event<bool> SliderUiToggleEvent;
    static inline Event<float> SliderUiSetEvent;
    static inline Event<OrsolinClone::ItemInteractable*> PickupEvent;
    static inline Event<nh::Transform*> PickupCollectEvent;
    static inline Event<> PickupLightmeterEvent;
    static inline Event<std::string> PickUpSpecialItemEvent;
    static inline Event<OrsolinClone::Interactable*> LookingAtInteractableEvent;
    static inline Event<bool> FlashlightCollected;
    static inline Event<bool> LighterToggleEvent;
    static inline Event<bool> FlashlightToggleEvent;
    // Bed, delay in seconds, duration in seconds.
    static inline Event<nh::Transform*, float, float> FlipBedEvent;
    static inline Event<> BulletCountChange;
    static inline Event<bool> GrabBullet;
    static inline Event<Data::Document*> DocumentDialogueEvent;
    // True when opened from the viewer menu of documents read.
    static inline Event<Data::Document*, bool> ReadDocumentEvent;
    static inline Event<bool> UseDocViewerEvent;
    static inline Event<bool> ReadDocumentOffEvent;
    static inline Event<std::string> FollowerPromptText;
    static inline Event<bool> HasFollowers;
    static inline Event<bool> GunEquipped;
    static inline Event<bool> PhotoModeUnlocked;
    static inline Event<PlayerState> MobileInputStateUpdate;
    static inline Event<PlayerState> PlayerStateChangeEvent;
    static inline Event<bool> PlayerUseVirtualMouseEvent;
    // Raised before the switch.
    static inline Event<PlayerState> PlayerStateHasChangedEvent;
    static inline Event<> SteamOverlayActivatedEvent;
    // Hide point, exit point, head height.
    static inline Event<nh::Transform*, nh::Transform*, float> HideEnterEvent;
    static inline Event<> HideExitEvent;
    static inline Event<> HideFlippedExitEvent;
    static inline Event<bool> VentEnterExitEvent;
    static inline Event<> OxygenDeath;
    static inline Event<bool, nh::Transform*> VictimVentEnterExitEvent;
    static inline Event<bool> PoisonGasSetEvent;
    static inline Event<> PoisonGasToggleEvent;
    static inline Event<bool> isUnderwaterEvent;
    static inline Event<bool> CrouchingPlayer;
    static inline Event<float> SetHealthPlayer;
    static inline Event<float> SetEnergyPlayer;
    static inline Event<float> SetHydrationPlayer;
    static inline Event<float> SightCollidersNarrowerEvent;
    static inline Event<bool> MouseLockToggleEvent;
    static inline Event<> PlayerDied;
    // A query: the hearer calls the callback at once with whether the inventory is full.
    static inline Event<std::function<void(bool)>> InventoryFullCheckEvent;
    static inline Event<> MonsterRoomEndingEvent;
    // Text, seconds shown.
    static inline Event<std::string, float> DisplayTextInfo;
    // A query: the hearer writes its answer into the record during the raise.
    static inline Event<GameCamera::InCameraView&> InCameraViewCheckEvent;
    // The door collider's transform, the opener's forward direction, the push force.
    static inline Event<nh::Transform*, nh::Vector3, float> DoorOpenEvent;
    static inline Event<nh::Transform*> AlarmAlertEvent;
    // The enemy that can see the light, the switch.
    static inline Event<nh::Transform*, LightSwitch*> AlertLightToggleEvent;
    static inline Event<nh::GameObject*> SaveBearTrap;
    static inline Event<nh::GameObject*> RemoveBearTrap;
    static inline Event<> LoadingScene;
    static inline Event<int> SaveGameEvent;
    static inline Event<> SaveSynchDelay;
    // The bed's killer point, the bed.
    static inline Event<nh::Transform*, nh::Transform*> HidingPlayerEvent;
    // Hit collider, amount (below 100 a knife, 100 or more a gun), hit point.
    static inline Event<nh::Collider*, float, nh::Vector3> GunDamageEvent;
    static inline Event<nh::Collider*, float, nh::Vector3> SprayDamageEvent;
    static inline Event<> DoorUnlockAudioEvent;
    static inline Event<bool> EnemyTriggersModifiedToggle;
};
