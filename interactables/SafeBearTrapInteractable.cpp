/*
 * Lets a carried trap be set on the ground and catch the killer once. `SetUp` drops the item and
 * arms the jaws; when the killer enters them, `OnTriggerEnter` marks the catch, starts `Spring`
 * and `Release`, and then tells the killer's graph. `Spring` shuts the jaws, and `Release` later
 * opens them, raises the alarm and fades the trap out. The jaws object is active only while armed,
 * and it keeps the item's `isSetUp` in step with its own `isOpen`.
 */
#include "interactables/SafeBearTrapInteractable.h"

#include "core/achievements/AchievementManager.h"
#include "core/hub/Message.h"
#include "core/tables/LayerNames.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/GameObject.h"
#include "engine/object/Providers.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/RenderTweens.h"
#include "engine/render/Renderer.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "interactables/BearTrap.h"
#include "interactables/KillerTrapSeams.h"
#include "player/Inventory.h"
#include "player/pReferences.h"

namespace OrsolinClone {

NH_REGISTER(SafeBearTrapKillerTrigger, "SafeBearTrapKillerTrigger")
    .Field("trapTime", &SafeBearTrapKillerTrigger::trapTime)
    .Field("closedDegrees", &SafeBearTrapKillerTrigger::closedDegrees)
    .Field("trapClosedAudio", &SafeBearTrapKillerTrigger::trapClosedAudio)
    .Field("trapOpeningAudio", &SafeBearTrapKillerTrigger::trapOpeningAudio)
    .Field("trapRight", &SafeBearTrapKillerTrigger::trapRight)
    .Field("trapLeft", &SafeBearTrapKillerTrigger::trapLeft)
    .Field("renderers", &SafeBearTrapKillerTrigger::renderers)
    .Field("isOpen", &SafeBearTrapKillerTrigger::isOpen)
    .Field("safeTrapItem", &SafeBearTrapKillerTrigger::safeTrapItem)
    .Field("isTriggered", &SafeBearTrapKillerTrigger::isTriggered)
    .Op("TrapOpenAnimation", &SafeBearTrapKillerTrigger::TrapOpenAnimation)
    .Op("TrapCloseAnimation", &SafeBearTrapKillerTrigger::TrapCloseAnimation);

NH_REGISTER(SafeBearTrapInteractable, "SafeBearTrapInteractable")
    .Base<ItemInteractable>()
    .Field("isSetUp", &SafeBearTrapInteractable::isSetUp)
    .Field("safeBearTrap", &SafeBearTrapInteractable::safeBearTrap)
    .Field("caughtKiller", &SafeBearTrapInteractable::caughtKiller)
    .Field("IgnoreTrapCollector", &SafeBearTrapInteractable::IgnoreTrapCollector)
    .Op("SetUp", &SafeBearTrapInteractable::SetUp)
    .Op("LoadSetup", &SafeBearTrapInteractable::LoadSetup);

namespace {
constexpr float JawSeconds = 0.1f;
} // namespace

void SafeBearTrapKillerTrigger::Awake() {
    if (!safeTrapItem) safeTrapItem = gameObject().GetComponentInParent<SafeBearTrapInteractable>(true);
}

// Closing deactivates this object and arming activates it again, so the killer is looked up afresh
// each time the trap is set.
void SafeBearTrapKillerTrigger::OnEnable() {
    if (KillerGraphReference* references = nh::Providers::Of(world()).Find<KillerGraphReference>()) {
        killerTree = references->GetKillerFSM();
        return;
    }
    // Other things are tagged "Enemy" too (the killer's hit colliders, the training target): the killer is
    // the one with a graph.
    for (nh::GameObject* enemy : nh::GameObject::FindGameObjectsWithTag("Enemy"))
        if (auto* graph = enemy->GetComponent<nh::GraphOwner>()) {
            killerTree = graph;
            return;
        }
}

bool SafeBearTrapKillerTrigger::IsKiller(const nh::Collider& other) const {
    const nh::GraphOwner* killer = killerTree.Get();
    if (!killer) return false;
    const nh::GameObject& object = other.gameObject();
    const nh::Transform* parent = object.transform().parent();
    // Accepts the graph's own object or a direct child of it; a collider nested deeper does not
    // count.
    const bool own = &object == &killer->gameObject() || (parent && &parent->gameObject() == &killer->gameObject());
    // The killer's trap-sensitive colliders are on its own layer in this house.
    return own && object.layer() == nh::LayerMask::NameToLayer(LayerNames::Agent);
}

void SafeBearTrapKillerTrigger::OnTriggerEnter(nh::Collider& other) {
    if (isTriggered) return;
    nh::GraphOwner* killer = killerTree.Get();
    nh::Blackboard* board = killer ? killer->activeBlackboard() : nullptr;
    // Without a blackboard there is no hold time to read, so the trap stays armed and unmarked.
    if (!board) return;
    const bool inTheTrap = board->Get<bool>("inTheTrap");
    // Read at the moment of contact, so the trap opens `ReleaseExtraSeconds` after the time the
    // killer's graph currently holds. Any collider that gets this far refreshes it, not just the
    // killer's.
    trapTime = board->Get<float>("trappedTime") + ReleaseExtraSeconds;
    // A killer already held elsewhere does not use up this trap.
    if (inTheTrap || !IsKiller(other)) return;

    nh::Log::Info("Killer on trap");
    isTriggered = true;
    // Blocks `Interact` on the item from here on, so the player cannot pick the trap up with the
    // killer in it.
    if (SafeBearTrapInteractable* item = Item()) item->caughtKiller = true;
    if (AchievementManager* achievements = AchievementManager::instance.Get())
        achievements->UnlockAchievement("Gotcha");
    nh::Ref<SafeBearTrapKillerTrigger> self(this);
    // Both routines hold only a reference and are not linked to this object, because closing the
    // jaws deactivates it while the release is still to come.
    nh::Scheduler::Run(Spring(self));
    nh::Scheduler::Run(Release(self, trapTime));
    // Last: the killer's graph handles the event at once, and may look at the trap while it does.
    killer->SendEvent("Trapped", nh::Value(nh::Ref<nh::Component>(&transform())));
}

nh::Routine SafeBearTrapKillerTrigger::Spring(nh::Ref<SafeBearTrapKillerTrigger> self) {
    if (SafeBearTrapKillerTrigger* trap = self.Get()) trap->TrapCloseAnimation();
    // The trap is looked up again after the wait. The ticking started here goes on until
    // `TrapOpenAnimation` stops it.
    co_await nh::WaitSeconds(SpringTickSeconds);
    if (SafeBearTrapKillerTrigger* trap = self.Get())
        if (nh::AudioSource* ticks = trap->trapOpeningAudio.Get()) ticks->Play();
}

nh::Routine SafeBearTrapKillerTrigger::Release(nh::Ref<SafeBearTrapKillerTrigger> self, float seconds) {
    co_await nh::WaitSeconds(seconds);
    if (SafeBearTrapKillerTrigger* trap = self.Get()) trap->TrapOpenAnimation();
    co_await nh::WaitSeconds(AlarmAfterOpenSeconds);
    SafeBearTrapKillerTrigger* trap = self.Get();
    if (!trap) co_return;
    Message::AlarmAlertEvent.Raise(&trap->transform());
    nh::Transform* parent = trap->transform().parent();
    // The parent stands for the whole trap, so hiding it also hides parts outside this object. A
    // trap without a parent hides just itself.
    nh::Ref<nh::GameObject> unit(parent ? &parent->gameObject() : &trap->gameObject());
    bool fading = false;
    for (const nh::Ref<nh::Renderer>& ref : trap->renderers)
        if (nh::Renderer* part = ref.Get()) {
            part->material(); // its own copy, so that other traps keep their colour
            for (const std::shared_ptr<nh::Material>& material : part->materials()) {
                fading = true;
                // Each material gets its own fade with the same length. The first to finish hides
                // the trap, and the others then repeat that without effect.
                nh::TweenFade(material, 0.0f, FadeSeconds).OnComplete([unit] {
                    if (nh::GameObject* object = unit.Get()) object->SetActive(false);
                });
            }
        }
    // Without parts to fade the trap is gone at once.
    if (!fading)
        if (nh::GameObject* object = unit.Get()) object->SetActive(false);
    // Counted down as the fade starts, not when it ends. `isTriggered` lets one catch through, so
    // a trap comes here once.
    --BearTrap::SpawnedTraps;
}

// Searches again while the reference is empty, so the jaws can find their item even when `Awake`
// did not.
SafeBearTrapInteractable* SafeBearTrapKillerTrigger::Item() {
    if (!safeTrapItem) safeTrapItem = gameObject().GetComponentInParent<SafeBearTrapInteractable>(true);
    return safeTrapItem.Get();
}

// Serves both arming and release, and does not activate the object. `SetUp` and `LoadSetup` do
// that first; after a catch the object stays inactive, so the jaws stand open without catching
// again.
void SafeBearTrapKillerTrigger::TrapOpenAnimation() {
    if (SafeBearTrapInteractable* item = Item()) item->isSetUp = true;
    isOpen = true;
    if (nh::AudioSource* ticks = trapOpeningAudio.Get()) ticks->Stop();
    if (nh::Transform* right = trapRight.Get()) nh::TweenLocalRotate(*right, nh::Vector3::zero(), JawSeconds);
    if (nh::Transform* left = trapLeft.Get()) nh::TweenLocalRotate(*left, nh::Vector3::zero(), JawSeconds);
}

void SafeBearTrapKillerTrigger::TrapCloseAnimation() {
    // Jaws already shut are left alone, so the snap is not played twice.
    if (!isOpen) return;
    if (SafeBearTrapInteractable* item = Item()) item->isSetUp = false;
    isOpen = false;
    if (nh::AudioSource* snap = trapClosedAudio.Get()) snap->Play();
    // The jaws turn in opposite directions about z: with `closedDegrees` at 60, the right one goes
    // to 60 and the left one to -60.
    if (nh::Transform* right = trapRight.Get()) nh::TweenLocalRotate(*right, {0, 0, closedDegrees}, JawSeconds);
    if (nh::Transform* left = trapLeft.Get()) nh::TweenLocalRotate(*left, {0, 0, -closedDegrees}, JawSeconds);
    // A closed trap takes no more contacts until it is armed again.
    gameObject().SetActive(false);
}

void SafeBearTrapInteractable::Awake() {
    ItemInteractable::Awake();
    Message::SaveBearTrap.Raise(&gameObject());
}

void SafeBearTrapInteractable::OnEnable() {
    if (pReferences* refs = pReferences::FindOnPlayer()) inventoryRef = refs->inventory;
}

void SafeBearTrapInteractable::Interact() {
    if (caughtKiller) return;
    ItemInteractable::Interact();
}

void SafeBearTrapInteractable::Equip() {
    // Inactive jaws are not armed, so picking up such a trap makes no snap.
    if (SafeBearTrapKillerTrigger* jaws = safeBearTrap.Get(); jaws && jaws->gameObject().activeSelf())
        jaws->TrapCloseAnimation();
    ItemInteractable::Equip();
}

void SafeBearTrapInteractable::Use() {
    ItemInteractable::Use();
    SetUp();
}

void SafeBearTrapInteractable::SetUp() {
    nh::Log::Info("Set up trap");
    // A trap made before the player (earlier in the scene) found no inventory when it was enabled.
    if (!inventoryRef) OnEnable();
    if (Inventory* inventory = inventoryRef.Get()) {
        // The drop comes before arming, so the jaws open where the trap lies and not in the
        // player's hand.
        inventory->DropItem();
        // A refused drop (no room in front of the player, dropping not allowed) keeps the trap in hand:
        // armed there, it would catch the killer from the inventory.
        if (inventory->EquippedItem.Get() == this) return;
    }
    if (SafeBearTrapKillerTrigger* jaws = safeBearTrap.Get()) {
        // Activated before opening, so `OnEnable` has looked for the killer and the trigger can
        // receive contacts.
        jaws->gameObject().SetActive(true);
        jaws->TrapOpenAnimation();
    }
}

// Arms a trap that already stands in its place, so nothing is dropped. `isSetUp` is set here
// directly, which also covers an item without jaws.
void SafeBearTrapInteractable::LoadSetup() {
    isSetUp = true;
    if (SafeBearTrapKillerTrigger* jaws = safeBearTrap.Get()) {
        jaws->gameObject().SetActive(true);
        jaws->TrapOpenAnimation();
    }
}

} // namespace OrsolinClone
