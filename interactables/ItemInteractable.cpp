/*
 * Carries an item from the world into the player's hand and back to rest. Interact switches off
 * its physics and offers it through PickupEvent; Throw releases it, either by ForceTweenDrop,
 * which slides it to the floor, or by PhysicsDrop, whose delayed callback starts Settle and pushes
 * the body. Settle freezes the item once it stops, ready to be picked up again. The delayed push
 * is tagged per item and the settle is kept in settleRoutine_, so that a new pick-up can cancel
 * both. The colours recorded in Awake serve tinting, its undoing and layer changes.
 */
#include "interactables/ItemInteractable.h"

#include <algorithm>

#include "core/audio/AudioSourceRandom.h"
#include "core/hub/Message.h"
#include "core/language/LanguageController.h"
#include "core/util/InstanceParent.h"
#include "core/util/TransformExtentions.h"
#include "engine/anim/Animator.h"
#include "engine/base/Log.h"
#include "engine/graph/GraphOwner.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/time/Routine.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "interactables/InteractableSeams.h"

namespace OrsolinClone {

NH_REGISTER(ItemInteractable, "ItemInteractable")
    .Base<Interactable>()
    .Field("isUsableSelf", &ItemInteractable::isUsableSelf)
    .Field("IgnoreUsable", &ItemInteractable::IgnoreUsable)
    .Field("isBusy", &ItemInteractable::isBusy)
    .Field("canUnEquip", &ItemInteractable::canUnEquip)
    .Field("hasDynamicCrosshair", &ItemInteractable::hasDynamicCrosshair)
    .Field("FirstTimeEquip", &ItemInteractable::FirstTimeEquip)
    .Field("FirstTimeExamine", &ItemInteractable::FirstTimeExamine)
    .Field("NormalUse", &ItemInteractable::NormalUse)
    .Field("UseString", &ItemInteractable::UseString)
    .Field("UseStringGUID", &ItemInteractable::UseStringGUID)
    .Field("TweenDrop", &ItemInteractable::TweenDrop)
    .Field("HoldingOffset", &ItemInteractable::HoldingOffset)
    .Field("HoldingRotation", &ItemInteractable::HoldingRotation)
    .Field("InventoryPos", &ItemInteractable::InventoryPos)
    .Field("InventoryRot", &ItemInteractable::InventoryRot)
    .Field("InventoryScale", &ItemInteractable::InventoryScale)
    .Field("CustomCrosshair", &ItemInteractable::CustomCrosshair)
    .Field("UnequipPosition", &ItemInteractable::UnequipPosition)
    .Field("InitialScale", &ItemInteractable::InitialScale)
    .Field("ExamineString", &ItemInteractable::ExamineString)
    .Field("ExamineStringGUID", &ItemInteractable::ExamineStringGUID)
    .Field("PlacedInPuzzle", &ItemInteractable::PlacedInPuzzle)
    .Field("onPickUpEvent", &ItemInteractable::onPickUpEvent)
    .Field("onEquipEvent", &ItemInteractable::onEquipEvent)
    .Field("onUnequipEvent", &ItemInteractable::onUnequipEvent)
    .Field("onInventoryEvent", &ItemInteractable::onInventoryEvent)
    .Field("onDropEvent", &ItemInteractable::onDropEvent)
    .Field("onUseEvent", &ItemInteractable::onUseEvent)
    .Field("onUnderwaterEvent", &ItemInteractable::onUnderwaterEvent)
    .Field("onExitWaterEvent", &ItemInteractable::onExitWaterEvent)
    .Field("throwForce", &ItemInteractable::throwForce)
    .Field("flare", &ItemInteractable::flare)
    .Field("collider", &ItemInteractable::collider)
    .Field("rigidbody", &ItemInteractable::rigidbody)
    .Field("originalInteractionString", &ItemInteractable::originalInteractionString)
    .Field("specialRespawnPoint", &ItemInteractable::specialRespawnPoint)
    .Field("audioImpact", &ItemInteractable::audioImpact)
    .Field("playerPt", &ItemInteractable::playerPt)
    .Field("unuseable", &ItemInteractable::unuseable)
    .Field("testme", &ItemInteractable::testme)
    .Field("DisableIfNoCollider", &ItemInteractable::DisableIfNoCollider)
    .Field("SafeDrop", &ItemInteractable::SafeDrop)
    .Field("itemBlack", &ItemInteractable::itemBlack)
    .Op("Use", &ItemInteractable::Use)
    .Op("EndFirstTimeExamine", &ItemInteractable::EndFirstTimeExamine)
    .Op("SlasherKeyGrab", &ItemInteractable::SlasherKeyGrab)
    .Op("ColorLerpIllumination", &ItemInteractable::ColorLerpIllumination)
    .Op("ColorDefault", &ItemInteractable::ColorDefault)
    .Op("LayerSetNew", &ItemInteractable::LayerSetNew)
    .Op("LayerDefaultCollision", &ItemInteractable::LayerDefaultCollision)
    .Op("ItemUnuseable", &ItemInteractable::ItemUnuseable)
    .Op("ForceTweenDrop", &ItemInteractable::ForceTweenDrop)
    .Op("ResetToPickupable", &ItemInteractable::ResetToPickupable);

namespace {
using Tessoral::Tools::Language::LanguageController;

// The floor layers of a tween drop: 0, 8, 24 and 25.
constexpr uint32_t FloorLayers =
    nh::LayerMask::Bit(0) | nh::LayerMask::Bit(8) | nh::LayerMask::Bit(24) | nh::LayerMask::Bit(25);
constexpr float DropCheckDistance = 0.5f;
constexpr const char* ColorProperty = "_Color";
constexpr const char* EmissionProperty = "_EmissionColor";
constexpr float WaterDrag = 10;

nh::Routine Settle(nh::Ref<ItemInteractable> self, nh::Ref<nh::Rigidbody> body, nh::Ref<nh::Collider> collider,
                   bool* moving, bool safeDrop);
} // namespace

void ItemInteractable::Awake() {
    Interactable::Awake();
    tweenLayers = FloorLayers;
    if (!UseString.empty() && !UseStringGUID.empty())
        UseString = LanguageController::GetStringForEntryByGUID(UseStringGUID);
    if (!audioImpact) audioImpact = gameObject().GetComponent<ItemImpactSound>();
    // With no examine animation there is nothing to show on the first equip, so the flag is
    // dropped.
    if (!FirstTimeExamine) FirstTimeEquip = false;
    TakeParts();
    // A value from scene data is kept; an empty one takes the prompt that the base Awake has just
    // translated.
    if (originalInteractionString.empty()) originalInteractionString = InteractionString;
    if (translatedInteractionDefault.empty()) translatedInteractionDefault = InteractionString;
    // A zero scale counts as not set and is replaced by the scale the item has at creation.
    if (InitialScale == nh::Vector3::zero()) InitialScale = transform().localScale();
    if (throwForce == 0) throwForce = 1;
    RecordColors();
    if (!playerPt)
        if (nh::GameObject* player = nh::GameObject::Find("Player")) playerPt = &player->transform();
}

void ItemInteractable::RecordColors() {
    for (nh::Renderer* renderer : gameObject().GetComponentsInChildren<nh::Renderer>(false)) {
        // A renderer that is already listed keeps its first entry, so recording again while the
        // item is tinted cannot make the tint its default colour.
        const bool known = std::any_of(defaultMatColors.begin(), defaultMatColors.end(),
                                       [&](const auto& entry) { return entry.first == renderer; });
        if (known) continue;
        nh::Material& material = renderer->material();
        if (!material.HasProperty(ColorProperty)) {
            nh::Log::Warning(renderer->gameObject().name(), " has no color");
            continue;
        }
        // A material that never set its colour draws white; reading the unset value would give clear
        // and restoring it would turn the item black and transparent.
        defaultMatColors.emplace_back(renderer, material.color());
    }
}

void ItemInteractable::ColorDefault() {
    for (const auto& [ref, color] : defaultMatColors) {
        nh::Renderer* renderer = ref.Get();
        if (!renderer) continue;
        for (const std::shared_ptr<nh::Material>& material : renderer->materials()) {
            material->SetColor(ColorProperty, color);
            material->SetColor(EmissionProperty, itemBlack);
        }
    }
}

// Blends from itemBlack at 0 to the recorded colour at 1, with values outside that range clamped.
// If itemBlack's red is 0 and the recorded red is 0.8, an illumination of 0.25 gives 0.2. Emission
// gets the same tint, which ColorDefault later sets back to itemBlack.
void ItemInteractable::ColorLerpIllumination(float illumination) {
    const float t = std::clamp(illumination, 0.0f, 1.0f);
    for (const auto& [ref, color] : defaultMatColors) {
        nh::Renderer* renderer = ref.Get();
        if (!renderer) continue;
        const nh::Color tint = itemBlack + (color - itemBlack) * t;
        for (const std::shared_ptr<nh::Material>& material : renderer->materials()) {
            material->SetColor(ColorProperty, tint);
            material->SetColor(EmissionProperty, tint);
        }
    }
}

// Works through the recorded renderers, so a child whose material has no colour property stays on
// its layer. A negative layer, which is what an unknown name gives, changes nothing.
void ItemInteractable::MoveRenderersToLayer(int layer) {
    if (layer < 0) return;
    for (const auto& entry : defaultMatColors)
        if (nh::Renderer* renderer = entry.first.Get()) renderer->gameObject().SetLayer(layer);
}

void ItemInteractable::LayerSetNew(const std::string& layerName) {
    const int layer = nh::LayerMask::NameToLayer(layerName);
    if (layer < 0) nh::Log::Warning("ItemInteractable ", gameObject().name(), ": no layer named ", layerName);
    MoveRenderersToLayer(layer);
}

void ItemInteractable::LayerDefaultCollision() { LayerSetNew("ScenarioCollision"); }

void ItemInteractable::DisplayFirstTimeExamine() {
    for (const nh::Ref<nh::GameObject>& object : NormalUse)
        if (object) object->SetActive(false);
    if (nh::Animator* examine = FirstTimeExamine.Get()) examine->gameObject().SetActive(true);
}

void ItemInteractable::EndFirstTimeExamine() {
    for (const nh::Ref<nh::GameObject>& object : NormalUse)
        if (object) object->SetActive(true);
    if (nh::Animator* examine = FirstTimeExamine.Get()) examine->gameObject().SetActive(false);
    FirstTimeEquip = false;
}

// The event is sent only while the item sits directly under its respawn point; once it has another
// parent, the call does nothing.
void ItemInteractable::SlasherKeyGrab(nh::GraphOwner* graph) {
    if (!graph || !specialRespawnPoint) return;
    if (transform().parent() == specialRespawnPoint.Get()) graph->SendEvent("KeyStolen");
}

// Fills in just the missing references, so it can be called again before each pick-up and drop
// without replacing parts set in scene data.
void ItemInteractable::TakeParts() {
    if (!collider) collider = gameObject().GetComponent<nh::Collider>();
    if (!rigidbody) rigidbody = gameObject().GetComponent<nh::Rigidbody>();
}

void ItemInteractable::SetFlare(bool shown) {
    if (nh::GameObject* glint = flare.Get()) glint->SetActive(shown);
}

// The object's address sets the tag apart from those of other living items, so killing this item's
// pending push leaves theirs running.
std::string ItemInteractable::RoutineTag() const {
    return "ItemInteractable:" + std::to_string(reinterpret_cast<uintptr_t>(this));
}

// The unuseable text wins over the puzzle's prompt, and that one over the item's own, in the same
// order in which Interact tests the two states.
std::string ItemInteractable::ItemInteractionString() const {
    if (unuseable) return LanguageController::GetStringForEntryByGUID(UnuseableGUID);
    if (const Interactable* puzzle = PlacedInPuzzle.Get())
        return LanguageController::GetStringForEntryByGUID(puzzle->InteractionStringGUID);
    return LanguageController::GetStringForEntryByGUID(InteractionStringGUID);
}

void ItemInteractable::UpdateTranslation() {
    if (!UseString.empty() && !UseStringGUID.empty())
        UseString = LanguageController::GetStringForEntryByGUID(UseStringGUID);
    Interactable::UpdateTranslation();
    // The stored default has to follow the language as well, or it would keep the text of the
    // earlier one.
    translatedInteractionDefault = LanguageController::GetStringForEntryByGUID(InteractionStringGUID);
}

bool ItemInteractable::HasGUID() const {
    if (!UseString.empty() && UseStringGUID.empty()) return false;
    if (!ExamineString.empty() && ExamineStringGUID.empty()) return false;
    return Interactable::HasGUID();
}

void ItemInteractable::Interact() {
    if (unuseable) {
        SetInteractionStringTemp(LanguageController::GetStringForEntryByGUID(UnuseableGUID), UnuseableSeconds);
        return;
    }
    // While the item is placed in a puzzle the puzzle decides what happens; the item's physics and
    // its pick-up events are left alone.
    if (Interactable* puzzle = PlacedInPuzzle.Get()) {
        puzzle->Interact();
        return;
    }
    // A throw's pending impulse and a settle still under way would act on the item in the hand (the settle
    // ends by switching the collider back on as a trigger): a pick-up stops both.
    nh::Scheduler::KillTag(RoutineTag());
    if (settleRoutine_) nh::Scheduler::Kill(settleRoutine_);
    settleRoutine_ = {};
    // A killed settle never reaches the line that clears this flag, so it is cleared here.
    moving_ = false;
    TakeParts();
    // The body and collider are switched off before the events go out, so their handlers meet an
    // item that no longer falls or collides. PickupRefused turns the collider and the flare back
    // on if the item is not taken.
    if (nh::Rigidbody* body = rigidbody.Get()) body->SetIsKinematic(true);
    if (nh::Collider* c = collider.Get()) c->SetEnabled(false);
    SetFlare(false);
    onPickUpEvent.Invoke();
    Message::PickupEvent.Raise(this);
}

void ItemInteractable::PickupRefused() {
    if (nh::Collider* c = collider.Get()) c->SetEnabled(true);
    SetFlare(true);
}

// A respawn point takes precedence over the tween drop. The item is made kinematic there, so that
// it does not fall off the point; with neither option set, it stays where it is.
void ItemInteractable::RespawnActions() {
    if (nh::Transform* point = specialRespawnPoint.Get()) {
        TransformExtentions::SetParentZero(transform(), point);
        if (nh::Rigidbody* body = rigidbody.Get()) body->SetIsKinematic(true);
    } else if (TweenDrop) {
        ForceTweenDrop();
    }
}

void ItemInteractable::Equip() {
    onEquipEvent.Invoke();
    Message::EquipItemEvent.Raise(this);
    if (nh::Rigidbody* body = rigidbody.Get()) body->SetIsKinematic(true);
}

void ItemInteractable::Unequip() {
    UseStop();
    ColorDefault();
    onUnequipEvent.Invoke();
    Message::UnEquipItemEvent.Raise();
}

// Puts the item away with the same reset as Unequip, but raises no UnEquipItemEvent.
void ItemInteractable::OnInventory() {
    UseStop();
    ColorDefault();
    onInventoryEvent.Invoke();
}

// Answers true when nothing solid lies within half a metre along `direction`: a wall at 0.4 m
// blocks the drop, one at 0.6 m does not. Triggers are ignored, so items already at rest, whose
// colliders are triggers, do not block it.
bool ItemInteractable::CanDropItem(nh::Vector3 dropPos, nh::Vector3 direction) {
    return !nh::Physics::Raycast(dropPos, direction, DropCheckDistance, nh::LayerMask::All,
                                 nh::QueryTriggerInteraction::Ignore);
}

void ItemInteractable::Throw(nh::Vector3 direction) {
    UseStop();
    // A thrown item is heard where it lands.
    if (ItemImpactSound* impact = audioImpact.Get()) impact->UnmuteImpactSound();
    // Stays null when there is no InstanceParent, and the item then ends up with no parent rather
    // than staying attached to the hand.
    nh::Transform* runtimeParent = nullptr;
    if (InstanceParent* parent = InstanceParent::i.Get()) runtimeParent = parent->Transform.Get();
    transform().SetParent(runtimeParent, true);
    // A push still waiting from an earlier throw, or a tween still moving the transform, would act
    // against the new drop, so both are stopped before it begins.
    nh::Scheduler::KillTag(RoutineTag());
    nh::Tweens::KillTarget(transform());
    ColorDefault();
    onDropEvent.Invoke();
    SetFlare(true);
    Message::UnEquipItemEvent.Raise();
    // A tween drop takes no notice of `direction`; the item goes to the floor below it.
    if (TweenDrop) {
        ForceTweenDrop();
        return;
    }
    PhysicsDrop(direction, true);
}

// Frees the body and, a tenth of a second later, pushes it along `direction`. With `checkWall` a
// throw that starts against something in front of the camera uses force 1: the authored force would
// bounce the item back at the player. The authored force is kept for later throws.
void ItemInteractable::PhysicsDrop(nh::Vector3 direction, bool checkWall) {
    TakeParts();
    // Settling left the collider as a trigger and the pick-up disabled it. It has to be solid
    // again or the item would fall through the floor.
    if (nh::Collider* c = collider.Get()) {
        c->SetEnabled(true);
        c->SetIsTrigger(false);
    }
    nh::Rigidbody* body = rigidbody.Get();
    if (!body) return;
    body->SetIsKinematic(false);
    body->SetUseGravity(true);
    body->SetCollisionDetectionMode(nh::CollisionDetectionMode::Continuous);
    float force = throwForce;
    if (checkWall) {
        nh::Camera* camera = nh::Camera::main();
        const nh::Vector3 forward = camera ? camera->transform().forward() : transform().forward();
        // The player's layer is masked out so that the player's own body does not count as the
        // wall.
        if (nh::Physics::Raycast(transform().position(), forward, NearWallDistance, ~nh::LayerMask::Bit(PlayerLayer))) {
            force = 1;
        } else if (force <= 0) {
            // The body is already free at this point, so the item still falls; what is left out is
            // the push and the settle.
            return;
        }
    }
    // The callback takes copies of the force and direction, so later changes to throwForce do not
    // alter this throw, and it looks the item up again in case it was destroyed during the delay.
    nh::Ref<ItemInteractable> self(this);
    nh::Scheduler::CallDelayed(
        ThrowDelaySeconds,
        [self, force, direction] {
            ItemInteractable* item = self.Get();
            if (!item) return;
            // Settle waits for two frame ends before it first reads the speed, so the push below
            // is added before a speed of 0 can be taken for rest.
            item->StartSettling();
            if (nh::Rigidbody* b = item->rigidbody.Get()) b->AddForce(direction * force, nh::ForceMode::Impulse);
        },
        nh::Segment::Update, RoutineTag());
}

void ItemInteractable::StartSettling() {
    // An earlier settle is stopped first, because two of them would share the one moving_ flag.
    StopAllRoutines();
    if (!gameObject().activeInHierarchy()) return;
    settleRoutine_ = StartRoutine(Settle(nh::Ref<ItemInteractable>(this), rigidbody, collider, &moving_, SafeDrop));
}

void ItemInteractable::ItemUnuseable() {
    unuseable = true;
    // A zero direction makes the impulse zero whatever the force, so the item just drops. The flag
    // is already set by then, so an attempt to pick it up shows the unuseable text.
    Throw(nh::Vector3::zero());
}

void ItemInteractable::ForceTweenDrop() {
    nh::RaycastHit hit;
    if (!nh::Physics::Raycast(transform().position(), nh::Vector3::down(), hit, TweenDropReach, tweenLayers)) {
        // No floor below: let it fall where it is rather than leave it hanging out of reach.
        nh::Log::Info("ForceTween: no floor below ", gameObject().name(), ", dropping by physics");
        // The push is zero, but the delayed callback still starts the settle, so the fallen item
        // comes to rest as a trigger. Passing false skips the wall and force tests that could end
        // the drop early.
        PhysicsDrop(nh::Vector3::zero(), false);
        return;
    }
    if (nh::Collider* c = collider.Get()) {
        c->SetEnabled(true);
        c->SetIsTrigger(true);
    }
    // The tween moves the transform itself, so the body is made kinematic and gravity is turned
    // off to keep physics from pulling against it.
    if (nh::Rigidbody* body = rigidbody.Get()) {
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
    }
    nh::GameObject* floor = hit.collider ? &hit.collider->gameObject() : nullptr;
    nh::Log::Info("ForceTween: ", floor ? floor->name() : std::string());
    // The lift follows the surface normal: on level floor at height 2 the item ends at 2 +
    // TweenDropLift, and on a slope it is moved away from the surface rather than straight up.
    const nh::Vector3 lift = hit.normal * TweenDropLift;
    nh::Vector3 target = hit.point + lift;
    // The player's position replaces the hit point when the hit names no collider.
    if (!floor && playerPt) target = playerPt->position() + lift;
    nh::TweenMove(transform(), target, TweenDropSeconds);
}

void ItemInteractable::WaterPhysics(bool inWater) {
    if (nh::Rigidbody* body = rigidbody.Get()) body->SetDrag(inWater ? WaterDrag : 0);
}

void ItemInteractable::ResetToPickupable() {
    if (TweenDrop) {
        ForceTweenDrop();
    } else if (nh::Rigidbody* body = rigidbody.Get()) {
        body->SetCollisionDetectionMode(nh::CollisionDetectionMode::Continuous);
        if (testme) nh::Log::Info("StopCoroutine");
        // Any settle under way is ended before the body is freed, so it cannot freeze the item
        // again halfway through.
        StopAllRoutines();
        body->SetIsKinematic(false);
        // StartSettling does nothing for an inactive item, so the change to discrete collision
        // that Settle makes at its end is made here instead.
        if (gameObject().activeInHierarchy())
            StartSettling();
        else
            body->SetCollisionDetectionMode(nh::CollisionDetectionMode::Discrete);
    }
    if (nh::Collider* c = collider.Get()) c->SetEnabled(true);
    SetFlare(true);
}

std::string ItemInteractable::GetTranslatedExamineString() const {
    return LanguageController::GetStringForEntryByGUID(ExamineStringGUID);
}

void ItemInteractable::OnCollisionEnter(const nh::Collision& collision) {
    nh::GameObject* other = collision.gameObject();
    // A knock from the player or an enemy starts the wait for rest over again.
    if (other && (other->CompareTag("Player") || other->CompareTag("Enemy"))) StartSettling();
}

void ItemInteractable::OnTriggerStay(nh::Collider& other) {
    // This repeats for as long as the item is in the water; setting the same drag again changes
    // nothing.
    if (other.gameObject().CompareTag("WaterZone")) WaterPhysics(true);
}

void ItemInteractable::OnTriggerExit(nh::Collider& other) {
    if (other.gameObject().CompareTag("WaterZone")) WaterPhysics(false);
}

namespace {
// Follows a freed item until it stops, then freezes it into a trigger the look ray can aim at again.
nh::Routine Settle(nh::Ref<ItemInteractable> self, nh::Ref<nh::Rigidbody> body, nh::Ref<nh::Collider> collider,
                   bool* moving, bool safeDrop) {
    co_await nh::EndOfFrame();
    // `moving` points into the item, so it may be touched only after a wait once the item is known
    // to be still there. The same check follows the wait inside the loop.
    if (!self || !body) co_return;
    body->SetCollisionDetectionMode(nh::CollisionDetectionMode::Continuous);
    *moving = true;
    while (*moving) {
        co_await nh::EndOfFrame();
        if (!self || !body) co_return;
        // A magnitude is never negative, so this asks for a speed of exactly 0; an item creeping
        // at 0.01 is still followed.
        if (body->velocity().magnitude() <= 0) {
            if (nh::Collider* c = collider.Get()) {
                c->SetEnabled(true);
                c->SetIsTrigger(true);
            }
            // With the collider now a trigger nothing holds the item up, so the body has to be
            // frozen in the same step or it would sink through the floor.
            body->SetIsKinematic(true);
            body->SetUseGravity(false);
            if (safeDrop) body->SetInertiaTensor(nh::Vector3::zero());
            *moving = false;
        }
    }
    co_await nh::NextFrame();
    // `moving` is no longer used after this last wait, so checking the body is enough.
    if (body) body->SetCollisionDetectionMode(nh::CollisionDetectionMode::Discrete);
}
} // namespace

} // namespace OrsolinClone
