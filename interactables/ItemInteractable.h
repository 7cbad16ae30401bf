#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Vector3.h"
#include "engine/object/Ref.h"
#include "engine/physics/ContactListener.h"
#include "engine/reflect/SceneEvent.h"
#include "engine/time/Scheduler.h"
#include "interactables/Interactable.h"

namespace nh {
class Animator;
class Canvas;
class Collider;
class GraphOwner;
class RectTransform;
class Renderer;
class Rigidbody;
struct Sprite;
} // namespace nh

class ItemImpactSound;

namespace OrsolinClone {

// Everything the player can pick up, carry, use, drop and throw. The look-at interaction picks it up
// through Interact, the inventory equips, unequips and throws it; subclasses override the hooks.
class ItemInteractable : public Interactable, public nh::ContactListener {
public:
    enum class HoldTypes { Head = 0, Body = 1 };

    // The prompt of a used-up item.
    static constexpr const char* UnuseableGUID = "e1e826a0-0e3a-4635-a934-ca9f8c702298";
    static constexpr float UnuseableSeconds = 2.0f;
    static constexpr float ThrowDelaySeconds = 0.1f;
    static constexpr float NearWallDistance = 0.6f;
    static constexpr float TweenDropReach = 20.0f;
    static constexpr float TweenDropSeconds = 1.2f;
    static constexpr float TweenDropLift = 0.1f;
    static constexpr int PlayerLayer = 13;

    bool isUsableSelf = false; // Action uses the item in hand when nothing is aimed at
    bool IgnoreUsable = false; // an aimed-at state object that overrides self-use takes Action instead
    bool isBusy = false;       // an equip, drop or use under way; requirements refuse a busy item
    uint32_t tweenLayers = 0;  // layers the tween drop looks for a floor on; set at creation
    bool isBusyPickingUp = false;
    bool canUnEquip = true;
    bool hasDynamicCrosshair = false;
    std::shared_ptr<nh::Sprite> CustomCrosshair;    // none: the default crosshair
    bool FirstTimeEquip = false;                    // the first-time examine is still to be shown
    nh::Ref<nh::Animator> FirstTimeExamine;         // what the first-time examine shows
    std::vector<nh::Ref<nh::GameObject>> NormalUse; // hidden while the first-time examine shows
    std::string UseString;                          // the prompt shown while the item is held and nothing is aimed at
    std::string UseStringGUID;
    bool TweenDrop = false; // dropped onto the floor below by tween rather than by physics
    HoldTypes HoldWith = HoldTypes::Head;
    nh::Vector3 HoldingOffset;
    nh::Vector3 HoldingRotation; // degrees
    nh::Vector3 InventoryPos, InventoryRot, InventoryScale;
    nh::Vector3 UnequipPosition{0, -0.5f, 0};
    nh::Vector3 InitialScale; // all zero: recorded from the object at creation
    std::string ExamineString, ExamineStringGUID;
    nh::Ref<Interactable> PlacedInPuzzle; // takes over the item's interaction while it holds the item
    nh::SceneEvent onPickUpEvent, onEquipEvent, onUnequipEvent, onInventoryEvent, onDropEvent, onUseEvent;
    nh::SceneEvent onUnderwaterEvent, onExitWaterEvent;
    float throwForce = 1;          // impulse of a throw; 0 at creation becomes 1
    nh::Ref<nh::GameObject> flare; // the glint shown while the item lies in the world; none: no glint
    nh::Ref<nh::Collider> collider;
    nh::Ref<nh::Rigidbody> rigidbody;
    std::string originalInteractionString; // the prompt at set-up: what item requirements compare
    std::string translatedInteractionDefault;
    nh::Ref<nh::Transform> specialRespawnPoint;
    nh::Ref<ItemImpactSound> audioImpact;
    nh::Ref<nh::Transform> playerPt;             // where a tween drop lands when the floor hit has no object
    bool unuseable = false;                      // used up for good: it cannot be carried again
    bool testme = false;                         // logs when the item is reset
    bool DisableIfNoCollider = false;            // a saved game restoring the item with its collider off deactivates it
    bool SafeDrop = true;                        // a settled item stops rotating
    nh::Color itemBlack{0.2f, 0.2f, 0.2f, 1.0f}; // the tint in full darkness, and the emission colour
    // Each tinted renderer with the colour its material had at creation.
    std::vector<std::pair<nh::Ref<nh::Renderer>, nh::Color>> defaultMatColors;

    // The prompt for callers that hold the item: the used-up text, else the puzzle's, else its own.
    std::string ItemInteractionString() const;

    void UpdateTranslation() override;
    bool HasGUID() const override;
    void Interact() override;

    virtual void RespawnActions();
    virtual void SaveUniqueData(const std::string& saveKey) {}
    virtual void LoadUniqueData(const std::string& saveKey) {}
    virtual void Use() { onUseEvent.Invoke(); }
    virtual void UseStop() {}
    virtual void Equip();
    virtual void Unequip();
    virtual void OnInventory();
    // Whether nothing solid lies within half a metre of `dropPos` along `direction`.
    virtual bool CanDropItem(nh::Vector3 dropPos, nh::Vector3 direction);
    virtual void Throw(nh::Vector3 direction);
    virtual void EndFirstTimeExamine();
    // Called every frame while the item is held and hasDynamicCrosshair is set; the revolver moves its
    // crosshair with the body's aim offset.
    virtual void CrosshairDynamic(nh::Canvas* canvas, nh::RectTransform* crosshair, float multiplier) {}

    std::string GetTranslatedExamineString() const;
    void ItemUnuseable();
    // The killer takes the key back: only a key lying at its own respawn point tells the graph.
    void SlasherKeyGrab(nh::GraphOwner* graph);
    // The held item darkens with the light around the player: 0 gives itemBlack, 1 the default colours.
    void ColorLerpIllumination(float illumination);
    void ColorDefault();
    void LayerSetNew(const std::string& layerName);
    void LayerDefaultCollision();
    // Drops the item onto the floor below it; with no floor within reach it falls by physics instead.
    void ForceTweenDrop();
    void WaterPhysics(bool inWater);
    // Puts the item back into the world where it is: collider on, flare shown, settling by physics.
    void ResetToPickupable();
    // An inventory refused the item after Interact froze it: it lies where it was and can be aimed at.
    void PickupRefused();
    bool isMoving() const { return moving_; }

    // Shows `text` as this item's prompt and puts the prompt back `seconds` (scaled) later. The restore
    // is skipped when the item is gone by then.
    void SetInteractionStringTemp(std::string text, float seconds) {
        const std::string restore =
            translatedInteractionDefault.empty() ? InteractionString : translatedInteractionDefault;
        InteractionString = std::move(text);
        nh::Ref<ItemInteractable> self(this);
        nh::Scheduler::CallDelayed(seconds, [self, restore] {
            if (ItemInteractable* item = self.Get()) item->InteractionString = restore;
        });
    }

    void Awake() override;
    void OnCollisionEnter(const nh::Collision& collision) override;
    void OnTriggerStay(nh::Collider& other) override;
    void OnTriggerExit(nh::Collider& other) override;

protected:
    virtual void DisplayFirstTimeExamine();

private:
    void TakeParts();
    void RecordColors();
    void MoveRenderersToLayer(int layer);
    void SetFlare(bool shown);
    void PhysicsDrop(nh::Vector3 direction, bool nearWall);
    void StartSettling();
    std::string RoutineTag() const;

    bool moving_ = false;
    nh::RoutineHandle settleRoutine_; // the settle after a drop or throw; a pick-up stops it
};

} // namespace OrsolinClone
