/*
 * Turns what the camera points at into a prompt and routes the action, aim and drop inputs to the
 * target or the held item. A state machine gates this: entering CanInteract starts a per-frame ray
 * routine and attaches input handlers, leaving it undoes both, and ReadDocument swaps the HUD for
 * a document. The ray passes leave their result in currentlyLookingAt and overrideUseableItem, and
 * the input handlers decide from those. Messages bring in pickups, crosshairs, prompts and slider
 * values while the component is enabled. Camera, inventory and player modes are reached through
 * `r`, with null checks on the way.
 */
#include "player/InteractionSystem.h"

#include "core/effects/CRT.h"
#include "core/hub/Message.h"
#include "core/input/MobileController.h"
#include "core/language/LanguageController.h"
#include "core/save/SaveFile.h"
#include "core/tables/InputNames.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/input/InputPlayer.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTweens.h"
#include "engine/render/Renderer.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextUtil.h"
#include "interactables/DragRigidbody.h"
#include "interactables/Interactable.h"
#include "interactables/ItemInteractable.h"
#include "interactables/StateInteractable.h"
#include "player/FirstPersonController.h"
#include "player/Inventory.h"
#include "player/PlayerSeams.h"
#include "player/PlayerStates.h"
#include "player/pReferences.h"

namespace OrsolinClone {

NH_REGISTER_ENUM_AS(InteractionSystemStates, InteractionSystem::States, "InteractionSystem.States",
                    {"CanInteract", InteractionSystem::States::CanInteract},
                    {"CanNotInteract", InteractionSystem::States::CanNotInteract},
                    {"ReadDocument", InteractionSystem::States::ReadDocument});

NH_REGISTER(InteractionSystem, "InteractionSystem")
    .Order(-50) // starts before the mode machine, whose first mode lets the player interact
    .Field("r", &InteractionSystem::r)
    .Field("canZoom", &InteractionSystem::canZoom)
    .Field("interactionDist", &InteractionSystem::interactionDist)
    .Field("itemHoldOffset", &InteractionSystem::itemHoldOffset)
    .Field("interactionLayers", &InteractionSystem::interactionLayers)
    .Field("canvasVhs", &InteractionSystem::canvasVhs)
    .Field("canvasPsx", &InteractionSystem::canvasPsx)
    .Field("crosshairVhs", &InteractionSystem::crosshairVhs)
    .Field("crosshairPsx", &InteractionSystem::crosshairPsx)
    .Field("crosshairImages", &InteractionSystem::crosshairImages)
    .Field("interactionTextVhs", &InteractionSystem::interactionTextVhs)
    .Field("interactionTextPsx", &InteractionSystem::interactionTextPsx)
    .Field("examineTextVHS", &InteractionSystem::examineTextVHS)
    .Field("examineTextPsx", &InteractionSystem::examineTextPsx)
    .Field("sliderUiVhs", &InteractionSystem::sliderUiVhs)
    .Field("sliderUiPsx", &InteractionSystem::sliderUiPsx)
    .Field("documentCanvas", &InteractionSystem::documentCanvas)
    .Field("documentImageUi", &InteractionSystem::documentImageUi)
    .Field("crtEffect", &InteractionSystem::crtEffect)
    .Field("DefaultCrosshair", &InteractionSystem::DefaultCrosshair)
    .Field("testMe", &InteractionSystem::testMe)
    .Field("turnPageAudio", &InteractionSystem::turnPageAudio)
    .Op("UiCanvasToggle", &InteractionSystem::UiCanvasToggle)
    .Op("VideoMode", &InteractionSystem::VideoMode)
    .Op("InteractionTextSet", &InteractionSystem::InteractionTextSet)
    .Op("SliderToggle", &InteractionSystem::SliderToggle)
    .Op("SliderSet", &InteractionSystem::SliderSet)
    .Op("ForceInteractionString", &InteractionSystem::ForceInteractionString)
    .Op("EndForceInteractionString", &InteractionSystem::EndForceInteractionString)
    .Op("ExitDocument", &InteractionSystem::ExitDocument);

namespace {

constexpr float ZoomFactor = 0.4f;
constexpr float ZoomSeconds = 1.0f;
constexpr float CollectSeconds = 0.5f;
constexpr float TempPromptSeconds = 1.0f;
constexpr float JoystickReleaseAxis = 0.9f;

std::string Translate(std::string_view guid) {
    return Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(guid);
}

// The reference is looked up again after each frame, so the loop ends by itself once the system is
// gone instead of resuming on a dead object.
nh::Routine LookRay(nh::Ref<InteractionSystem> self) {
    while (InteractionSystem* system = self.Get()) {
        system->InteractionRaycastPass();
        co_await nh::NextFrame();
    }
}

void SetActive(const nh::Ref<nh::GameObject>& object, bool active) {
    if (nh::GameObject* go = object.Get()) go->SetActive(active);
}

void SetSliderShown(const nh::Ref<nh::Slider>& slider, bool shown) {
    if (nh::Slider* s = slider.Get()) s->gameObject().SetActive(shown);
}

} // namespace

void InteractionSystem::Awake() {
    // Built in Awake because Start already asks the machine for its first state.
    Fsm = nh::StateMachine<States, InteractionSystem>(
        *this,
        {
            {States::CanInteract, &InteractionSystem::CanInteract_Enter, nullptr, &InteractionSystem::CanInteract_Exit},
            {States::CanNotInteract, &InteractionSystem::CanNotInteract_Enter, nullptr, nullptr},
            {States::ReadDocument, &InteractionSystem::ReadDocument_Enter, nullptr,
             &InteractionSystem::ReadDocument_Exit},
        });
}

void InteractionSystem::Start() {
    if (!dragRigidbody) dragRigidbody = GetComponent<DragRigidbody>();
    SetInteractionText("");
    if (nh::Text* examine = examineTextVHS.Get()) examine->text.clear();
    // Picks the current canvas and crosshair, which are what the HUD and crosshair methods work
    // on, before the first state is entered.
    VideoMode(true);
    ChangeState(States::CanNotInteract);
}

void InteractionSystem::OnEnable() {
    // The flag keeps adding and removing in pairs: a second enable without a disable would
    // otherwise register each listener again. Every Add here needs its Remove in OnDisable.
    if (listening_) return;
    listening_ = true;
    Message::PickupEvent.Add(this, &InteractionSystem::PickupItem);
    Message::EquipItemEvent.Add(this, &InteractionSystem::ChangeCrosshair);
    Message::UnEquipItemEvent.Add(this, &InteractionSystem::SetDefaultCrosshair);
    Message::PickupCollectEvent.Add(this, &InteractionSystem::CollectItem);
    Message::ItemPlayerIsHoldingCallbackEvent.Add(this, &InteractionSystem::ItemPlayerIsHoldingCallback);
    Message::InteractionUiToggleEvent.Add(this, &InteractionSystem::UiCanvasToggle);
    Message::DocumentInteractionEvent.Add(this, &InteractionSystem::ReadDocument);
    Message::InteractionTextUiSetEvent.Add(this, &InteractionSystem::InteractionTextSet);
    Message::SliderUiToggleEvent.Add(this, &InteractionSystem::SliderToggle);
    Message::SliderUiSetEvent.Add(this, &InteractionSystem::SliderSet);
    Message::Input::ControllerSwapEvent.Add(this, &InteractionSystem::CheckController);
    Message::FpsDialogue::SayDialogueEvent.Add(this, &InteractionSystem::DialogueLineShown);
    Message::FpsDialogue::ChoiceDialogueEvent.Add(this, &InteractionSystem::DialogueChoiceShown);
    Message::FpsDialogue::DialogueUiToggle.Add(this, &InteractionSystem::DialogueBoxToggled);
}

void InteractionSystem::OnDisable() {
    // Runs before the listening check, so input handlers are dropped even when the message
    // listeners are already gone.
    DetachAll();
    if (!listening_) return;
    listening_ = false;
    Message::PickupEvent.Remove(this, &InteractionSystem::PickupItem);
    Message::EquipItemEvent.Remove(this, &InteractionSystem::ChangeCrosshair);
    Message::UnEquipItemEvent.Remove(this, &InteractionSystem::SetDefaultCrosshair);
    Message::PickupCollectEvent.Remove(this, &InteractionSystem::CollectItem);
    Message::ItemPlayerIsHoldingCallbackEvent.Remove(this, &InteractionSystem::ItemPlayerIsHoldingCallback);
    Message::InteractionUiToggleEvent.Remove(this, &InteractionSystem::UiCanvasToggle);
    Message::DocumentInteractionEvent.Remove(this, &InteractionSystem::ReadDocument);
    Message::InteractionTextUiSetEvent.Remove(this, &InteractionSystem::InteractionTextSet);
    Message::SliderUiToggleEvent.Remove(this, &InteractionSystem::SliderToggle);
    Message::SliderUiSetEvent.Remove(this, &InteractionSystem::SliderSet);
    Message::Input::ControllerSwapEvent.Remove(this, &InteractionSystem::CheckController);
    Message::FpsDialogue::SayDialogueEvent.Remove(this, &InteractionSystem::DialogueLineShown);
    Message::FpsDialogue::ChoiceDialogueEvent.Remove(this, &InteractionSystem::DialogueChoiceShown);
    Message::FpsDialogue::DialogueUiToggle.Remove(this, &InteractionSystem::DialogueBoxToggled);
}

void InteractionSystem::DialogueBoxToggled(bool shown) {
    // Set before the prompt is cleared, since SetInteractionText reads it. Closing the box writes
    // nothing here; a later ray pass brings the prompt back.
    dialogueUp_ = shown;
    if (shown) SetInteractionText(std::string());
}

void InteractionSystem::OnDestroy() {
    // During teardown there may be no current world, and then the kill is skipped.
    if (interactionRaycastCoroutine && nh::World::CurrentOrNull()) nh::Scheduler::Kill(interactionRaycastCoroutine);
}

void InteractionSystem::ChangeState(States next) {
    // A request for the current state is dropped, so its exit and enter steps do not run again.
    // Before the machine has started there is no state to compare, and the first request goes
    // through.
    if (Fsm.started() && Fsm.state() == next) return;
    Fsm.ChangeState(next);
}

void InteractionSystem::CanInteract_Enter() {
    UiCanvasToggle(true);
    canInteract = true;
    // A routine left from before is stopped first, so two ray loops never run for one system.
    if (interactionRaycastCoroutine) nh::Scheduler::Kill(interactionRaycastCoroutine);
    interactionRaycastCoroutine = nh::Scheduler::RunLinked(LookRay(nh::Ref<InteractionSystem>(this)), gameObject());
    using Type = nh::InputActionEventType;
    Attach(InputNames::Action.data(), Type::ButtonJustPressed,
           [](InteractionSystem& s, const nh::InputActionEventData& e) { s.ActionPressed(e.GetAxis()); });
    Attach(InputNames::Action.data(), Type::ButtonJustReleased,
           [](InteractionSystem& s, const nh::InputActionEventData&) { s.ActionReleased(); });
    Attach(InputNames::Aim.data(), Type::ButtonJustPressed,
           [](InteractionSystem& s, const nh::InputActionEventData&) { s.ZoomPressed(); });
    Attach(InputNames::Aim.data(), Type::ButtonJustReleased,
           [](InteractionSystem& s, const nh::InputActionEventData&) { s.ZoomReleased(); });
    Attach(InputNames::Drop.data(), Type::ButtonJustReleased,
           [](InteractionSystem& s, const nh::InputActionEventData&) { s.DropPressed(); });
}

// Undoes CanInteract_Enter: no prompt, no dragging, no ray and no input handlers remain.
void InteractionSystem::CanInteract_Exit() {
    SetInteractionText("");
    SetDrag(false);
    if (interactionRaycastCoroutine) nh::Scheduler::Kill(interactionRaycastCoroutine);
    // The handle is emptied so that neither a later enter nor OnDestroy kills a routine that has
    // already been stopped.
    interactionRaycastCoroutine = {};
    DetachAll();
    // The release handler has just been detached, so letting go of the button would go unheard; an
    // item in use has to be stopped here.
    if (ItemInteractable* held = EquippedItem()) held->UseStop();
}

void InteractionSystem::ReadDocument_Enter() {
    nh::Log::Info("Read document State entered, now will set player to Cutscene");
    pReferences* refs = r.Get();
    PlayerStates* modes = refs ? refs->playerStates.Get() : nullptr;
    if (modes) {
        modes->ChangeState(PlayerStates::States::Cutscene);
        nh::Log::Info("State is now ", int(modes->StateCheck()));
    }
    // Hidden after the mode change, so the HUD ends up off even if entering that mode turned it
    // on.
    UiCanvasToggle(false);
    SetActive(documentCanvas, true);
    if (nh::Image* picture = documentImageUi.Get()) picture->sprite = document;
    if (CRT* crt = crtEffect.Get()) crt->LumaSharpen = CRT::ReadingLumaSharpen;
    if (nh::AudioSource* page = turnPageAudio.Get()) page->Play();
    // The id is kept apart from the general list so that ReadDocument_Exit can remove this one
    // handler by itself.
    menuHandler_ = Attach(InputNames::MenuOn.data(), nh::InputActionEventType::ButtonJustReleased,
                          [](InteractionSystem& s, const nh::InputActionEventData&) { s.ExitDocumentRead(); });
}

void InteractionSystem::ReadDocument_Exit() {
    pReferences* refs = r.Get();
    PlayerStates* modes = refs ? refs->playerStates.Get() : nullptr;
    nh::Log::Info("Exiting ReadDocument state. Player state is: ", modes ? int(modes->StateCheck()) : -1);
    // Zero means no handler: either Attach found no input player or DetachAll has already removed
    // it, as when the component is disabled while reading.
    if (menuHandler_) {
        if (nh::World* world = &gameObject().world())
            if (nh::InputPlayer* player = nh::InputSystem::Of(*world).GetPlayer(0))
                player->RemoveInputEventHandler(menuHandler_);
        // Taken out of the shared list too, or DetachAll would later remove the same id a second
        // time.
        std::erase(inputHandlers_, menuHandler_);
        menuHandler_ = 0;
    }
    UiCanvasToggle(true);
    if (CRT* crt = crtEffect.Get()) crt->LumaSharpen = CRT::RestingLumaSharpen;
    SetActive(documentCanvas, false);
}

// Registers a handler on input player 0 and records its id for DetachAll. The wrapper holds a Ref,
// so input arriving after the system is gone does nothing. Returns 0 when there is no player, and
// then nothing is recorded.
int InteractionSystem::Attach(const char* action, nh::InputActionEventType type,
                              std::function<void(InteractionSystem&, const nh::InputActionEventData&)> handler) {
    nh::World* world = &gameObject().world();
    nh::InputPlayer* player = world ? nh::InputSystem::Of(*world).GetPlayer(0) : nullptr;
    if (!player) return 0;
    nh::Ref<InteractionSystem> self(this);
    const int id = player->AddInputEventHandler(
        [self, handler = std::move(handler)](const nh::InputActionEventData& data) {
            if (InteractionSystem* system = self.Get()) handler(*system, data);
        },
        type, action);
    inputHandlers_.push_back(id);
    return id;
}

void InteractionSystem::DetachAll() {
    nh::World* world = &gameObject().world();
    nh::InputPlayer* player = world ? nh::InputSystem::Of(*world).GetPlayer(0) : nullptr;
    if (player)
        for (int id : inputHandlers_) player->RemoveInputEventHandler(id);
    inputHandlers_.clear();
    // The menu handler's id was in the list just emptied, so it must be forgotten as well.
    menuHandler_ = 0;
}

Inventory* InteractionSystem::inventory() const {
    pReferences* refs = r.Get();
    return refs ? refs->inventory.Get() : nullptr;
}

ItemInteractable* InteractionSystem::EquippedItem() const {
    Inventory* inv = inventory();
    return inv ? inv->EquippedItem.Get() : nullptr;
}

// Gives the ray from the camera's position along its view. On false the two outputs are left
// unwritten, so callers test the result before using them.
bool InteractionSystem::CameraRay(nh::Vector3& origin, nh::Vector3& direction) const {
    pReferences* refs = r.Get();
    nh::Camera* camera = refs ? refs->camera.Get() : nullptr;
    if (!camera) return false;
    origin = camera->transform().position();
    direction = camera->transform().forward();
    return true;
}

bool InteractionSystem::HasInteractiveTag(const nh::GameObject& object) {
    return object.CompareTag("Scenario") || object.CompareTag("DoorPush") || object.CompareTag("TVDrain");
}

// The tag must be on the hit object itself, while the Interactable may sit there or on its direct
// parent, no higher. Reach is the target's own test, measured from `from`, so a hit within
// interactionDist can still be refused.
Interactable* InteractionSystem::TargetThrough(const nh::Collider& hit, nh::Vector3 from) {
    nh::GameObject& object = hit.gameObject();
    if (!HasInteractiveTag(object)) return nullptr;
    Interactable* found = object.GetComponent<Interactable>();
    if (!found)
        if (nh::Transform* parent = object.transform().parent())
            found = parent->gameObject().GetComponent<Interactable>();
    if (!found || !found->WithinReach(from)) return nullptr;
    return found;
}

void InteractionSystem::ShowTarget(Interactable& target) {
    currentlyLookingAt = &target;
    target.DisplayCheck();
}

void InteractionSystem::InteractionRaycastPass() {
    // While a string is forced the whole pass is skipped, not just the prompt: currentlyLookingAt
    // keeps the last target, and the action button still reaches it.
    if (forcedString) return;
    currentlyLookingAt = nullptr;
    // The prompt is cleared unless the pass shows one; written once, so an unchanged prompt costs nothing.
    promptShown_ = false;
    ItemInteractable* held = EquippedItem();
    // An item that can be used by itself gets its own pass, where it claims the action button
    // unless a target takes over; otherwise the ordinary targeting applies.
    if (held && held->isUsableSelf)
        HeldItemPass(*held);
    else
        GeneralPass();
    if (!promptShown_) SetInteractionText(std::string());
}

// Decides whether the action button belongs to the held item or to what lies ahead. Two kinds of
// "Scenario" object can take over: a state interactable that overrides an item marked
// IgnoreUsable, and a dynamic one that requires this very item. In each case the target must be
// within reach. Everything else, doors included, leaves the button to the item.
void InteractionSystem::HeldItemPass(ItemInteractable& held) {
    ClearTouchBlockJump();
    if (held.hasDynamicCrosshair) {
        pReferences* refs = r.Get();
        const FirstPersonController* body = refs ? refs->firstPersonController.Get() : nullptr;
        nh::GameObject* hud = canvas.Get();
        held.CrosshairDynamic(hud ? hud->GetComponent<nh::Canvas>() : nullptr, crosshair.Get(),
                              body ? body->GetSpeed_AimOffset() : 0.0f);
    } else {
        CentreCrosshair();
    }
    nh::Vector3 origin, direction;
    nh::RaycastHit hit;
    // One ray serves the television stare and the targets: the same ray cast twice finds the same hit.
    const bool hitSomething =
        CameraRay(origin, direction) && nh::Physics::Raycast(origin, direction, hit, interactionDist, interactionLayers,
                                                             nh::QueryTriggerInteraction::Collide);
    StareAt(hitSomething ? hit.collider : nullptr);
    if (hitSomething && hit.collider->gameObject().CompareTag("Scenario")) {
        nh::GameObject& object = hit.collider->gameObject();
        Interactable* own = object.GetComponent<Interactable>();
        if (held.IgnoreUsable && own && own->OverrideSelfUseItem && dynamic_cast<StateInteractable*>(own) &&
            own->WithinReach(origin)) {
            // Having a target is enough to redirect the press: ActionPressed uses the held item
            // only when currentlyLookingAt is empty.
            ShowTarget(*own);
            SetInteractionText(own->InteractionString);
            return;
        }
        if (auto* dynamic = object.GetComponent<DynamicItemStateInteractable>();
            dynamic && dynamic->HasRequiredItem(&held) && dynamic->WithinReach(origin)) {
            // Tells both ActionPressed and ActionReleased to pass over the held item, so the
            // release also goes to the target.
            overrideUseableItem = true;
            ShowTarget(*dynamic);
            SetInteractionText(dynamic->InteractionString);
            return;
        }
    }
    // No target was set on this path, so the item's own use text is shown and the action button
    // uses the item.
    SetInteractionText(held.UseString);
    overrideUseableItem = false;
}

// Casts one ray and treats three misses alike for the prompt: no hit, an untagged object, and a
// tagged one without an interactable in reach. None of them writes a prompt, so
// InteractionRaycastPass clears it afterwards.
void InteractionSystem::GeneralPass() {
    CentreCrosshair();
    nh::Vector3 origin, direction;
    nh::RaycastHit hit;
    if (CameraRay(origin, direction) && nh::Physics::Raycast(origin, direction, hit, interactionDist, interactionLayers,
                                                             nh::QueryTriggerInteraction::Collide)) {
        nh::GameObject& object = hit.collider->gameObject();
        if (testMe) nh::Log::Info("interactionsys raycast: ", object.name());
        StareAt(hit.collider);
        if (HasInteractiveTag(object)) {
            if (Interactable* target = TargetThrough(*hit.collider, origin)) {
                if (testMe) nh::Log::Info("interactionsys raycast, is something we can interact with ");
                ShowTarget(*target);
                target->UpdateFSM();
                // Read after DisplayCheck and UpdateFSM, so a string changed by either shows in
                // the same frame.
                SetInteractionText(target->InteractionString);
                // Dragging is switched on only for pushable doors; looking at another kind of
                // target switches it off.
                SetDrag(object.CompareTag("DoorPush"));
            } else {
                if (testMe) nh::Log::Info("interactionsys interactable is null || distance far away");
                HidePsxSlider();
                SetDrag(false);
            }
        } else {
            if (testMe) nh::Log::Info("interactionsys does not have tag we are looking for");
            HidePsxSlider();
            SetDrag(false);
        }
    } else {
        if (testMe) nh::Log::Info("interactionsys looking at nothing");
        ClearTouchBlockJump();
        HidePsxSlider();
    }
    // Raised on every general pass, with null when there is no target, so listeners also learn
    // that the player has looked away.
    Message::LookingAtInteractableEvent.Raise(currentlyLookingAt.Get());
}

// On a joystick, actionPressedCheck latches a press that did something. If the axis reads 1.0 the
// first call acts and latches; a call at 0.95 is ignored; one at 0.85 is at or below 0.9, so it
// counts as the release and unlatches. The next press can act again. Other controllers clear the
// latch on each press.
void InteractionSystem::ActionPressed(float axis) {
    if (currentControl != nh::ControllerType::Joystick) {
        actionPressedCheck = false;
    } else if (actionPressedCheck) {
        if (axis <= JoystickReleaseAxis) ActionReleased();
        return;
    }
    Inventory* inv = inventory();
    ItemInteractable* held = EquippedItem();
    Interactable* target = currentlyLookingAt.Get();
    const bool carouselOpen = inv && inv->IsCarouselOpen();
    bool acted = false;
    // The held item is used only when nothing is aimed at, the inventory carousel is closed and no
    // target has taken over.
    if (held && held->isUsableSelf && !target && canInteract && !carouselOpen && !overrideUseableItem) {
        pReferences* refs = r.Get();
        PlayerStates* modes = refs ? refs->playerStates.Get() : nullptr;
        // Without a mode machine the player counts as Normal, so the item still works.
        const auto mode = modes ? modes->StateCheck() : PlayerStates::States::Normal;
        if (mode != PlayerStates::States::Cutscene && mode != PlayerStates::States::Dialogue) {
            held->Use();
            acted = true;
        }
    } else if (target) {
        auto* item = dynamic_cast<ItemInteractable*>(target);
        // Only item targets are refused by a full inventory, with a one-second message on the
        // item. Doors and other targets carry on to Interact.
        if (inv && inv->isFull() && item) {
            item->SetInteractionStringTemp(Translate(InventoryFullGUID), TempPromptSeconds);
            acted = true;
        } else if (!carouselOpen) {
            target->Interact();
            acted = true;
        }
    }
    // Latched only if something happened, so a press that did nothing does not block the next one.
    if (acted && currentControl == nh::ControllerType::Joystick) actionPressedCheck = true;
}

void InteractionSystem::ActionReleased() {
    ItemInteractable* held = EquippedItem();
    // Mirrors the choice made on the press: a self-usable item is stopped and nothing else is
    // told, unless a target had taken over. In the other case dragging is reset, the target
    // released and the release message raised.
    if (held && held->isUsableSelf && !overrideUseableItem) {
        held->UseStop();
        actionPressedCheck = false;
        return;
    }
    if (DragRigidbody* drag = dragRigidbody.Get()) drag->ForceDefaultPhysics();
    if (Interactable* target = currentlyLookingAt.Get()) target->Release();
    Message::InteractionReleasePlayer.Raise();
    actionPressedCheck = false;
}

void InteractionSystem::ZoomPressed() {
    if (!canZoom) return;
    pReferences* refs = r.Get();
    nh::Camera* camera = refs ? refs->camera.Get() : nullptr;
    if (!camera) return;
    // Stops the zoom still running on this camera, so a quick press and release do not leave two
    // tweens pulling the field of view in different directions.
    nh::Tweens::KillTarget(*camera);
    // With the default of 70 the view narrows to 70 * 0.4 = 28 degrees over one second. The
    // setting is read on each press, so a changed one applies to the next zoom.
    nh::TweenFieldOfView(*camera, SaveFile::GetConfig().Load<float>("fovCam", 70.0f) * ZoomFactor, ZoomSeconds);
}

void InteractionSystem::ZoomReleased() {
    if (!canZoom) return;
    pReferences* refs = r.Get();
    nh::Camera* camera = refs ? refs->camera.Get() : nullptr;
    if (!camera) return;
    nh::Tweens::KillTarget(*camera);
    // Returns to the configured value rather than one remembered at the press, which could have
    // been caught in the middle of a zoom.
    nh::TweenFieldOfView(*camera, SaveFile::GetConfig().Load<float>("fovCam", 70.0f), ZoomSeconds);
}

void InteractionSystem::DropPressed() {
    Inventory* inv = inventory();
    // Dropping needs an equipped item, nothing aimed at and a closed carousel.
    if (inv && inv->EquippedItem && !currentlyLookingAt && !inv->IsCarouselOpen()) inv->DropItem();
}

void InteractionSystem::PickupItem(ItemInteractable* item) {
    Inventory* inv = inventory();
    // True from the inventory means the item was taken, and nothing more is done here.
    if (!inv || inv->PickupItem(item)) return;
    // The refusal goes on the refused item itself: the aimed-at target may be another object by now, or
    // none when the pick-up came from elsewhere.
    if (!item) return;
    item->PickupRefused();
    item->SetInteractionStringTemp(CantCarryText, TempPromptSeconds);
}

// Flies a collected object to the hold point in half a second, then deactivates it. Without a hold
// point it disappears at once.
void InteractionSystem::CollectItem(nh::Transform* collected) {
    if (!collected) return;
    nh::Transform* hold = itemHoldOffset.Get();
    if (!hold) {
        collected->gameObject().SetActive(false);
        return;
    }
    // The object may be destroyed during the flight, so the completion step holds a Ref and checks
    // it.
    nh::Ref<nh::GameObject> object(&collected->gameObject());
    nh::TweenMove(*collected, hold->position(), CollectSeconds).OnComplete([object] {
        if (nh::GameObject* go = object.Get()) go->SetActive(false);
    });
}

void InteractionSystem::ItemPlayerIsHoldingCallback(const std::function<void(ItemInteractable*)>& callback) {
    // The callback is answered even with empty hands, so it must accept null.
    if (callback) callback(EquippedItem());
}

// A null item, or one without its own crosshair, restores the default sprite at scale 1; a custom
// sprite is drawn at scale 5. SetDefaultCrosshair relies on the null case.
void InteractionSystem::ChangeCrosshair(ItemInteractable* item) {
    const bool custom = item && item->CustomCrosshair;
    for (const nh::Ref<nh::Image>& ref : crosshairImages)
        if (nh::Image* image = ref.Get()) {
            image->sprite = custom ? item->CustomCrosshair : DefaultCrosshair;
            const float scale = custom ? 5.0f : 1.0f;
            image->transform().SetLocalScale({scale, scale, scale});
        }
}

void InteractionSystem::SetDefaultCrosshair() { ChangeCrosshair(nullptr); }

void InteractionSystem::CheckController(nh::ControllerType type) {
    currentControl = type;
    // A latch left from a joystick press must not outlive the switch to another controller.
    if (type != nh::ControllerType::Joystick) actionPressedCheck = false;
}

// The television stare, when the player has one, takes the hit collider (or none) every pass.
void InteractionSystem::StareAt(nh::Collider* hit) {
    pReferences* refs = r.Get();
    if (PlayerTelevisionStare* stare = refs ? refs->tvLook.Get() : nullptr) stare->CheckIfLookingAtTV(hit);
}

void InteractionSystem::CentreCrosshair() {
    if (nh::RectTransform* cross = crosshair.Get()) cross->anchoredPosition = {0, 0};
}

void InteractionSystem::HidePsxSlider() {
    nh::Slider* psx = sliderUiPsx.Get();
    // SliderToggle also turns the HUD on, so without this check a pass that finds no target would
    // force the HUD visible every frame.
    if (psx && psx->gameObject().activeInHierarchy()) SliderToggle(false);
}

void InteractionSystem::SetDrag(bool enabled) {
    if (DragRigidbody* drag = dragRigidbody.Get()) drag->SetEnabled(enabled);
}

void InteractionSystem::ClearTouchBlockJump() {
    // A scene without the touch overlay (or after it is gone) has nothing to write.
    if (MobileController* overlay = MobileController::instance.Get()) overlay->BlockJump = false;
}

// The VHS label holds the upper-case form, while the fallback keeps the prompt as it was given, so
// the letter case of the answer depends on whether that label exists.
std::string InteractionSystem::interactionText() const {
    if (nh::Text* vhs = interactionTextVhs.Get()) return vhs->text;
    return promptFallback_;
}

// The single place where the prompt is written. It marks the prompt as shown even for empty text,
// which keeps the running pass from clearing it again.
void InteractionSystem::SetInteractionText(const std::string& prompt) {
    promptShown_ = true;
    // The dialogue box sits where the prompt is drawn: no prompt shows while a line is up.
    static const std::string none;
    const std::string& text = dialogueUp_ ? none : prompt;
    nh::Text* psx = interactionTextPsx.Get();
    // The comparison uses promptFallback_ because the VHS label is upper-cased and would rarely
    // match. The PSX label is compared as well, so text changed there by other code is put right.
    // promptWritten_ lets the first write through even if the prompt is empty.
    if (promptWritten_ && text == promptFallback_ && (!psx || psx->text == text)) return;
    promptWritten_ = true;
    promptFallback_ = text;
    if (nh::Text* vhs = interactionTextVhs.Get()) vhs->text = nh::ToUpperText(text);
    if (psx) psx->text = text;
}

std::string InteractionSystem::UiExamineText() const {
    if (nh::Text* vhs = examineTextVHS.Get()) return vhs->text;
    return examineFallback_;
}

void InteractionSystem::SetUiExamineText(std::string text) {
    if (nh::Text* vhs = examineTextVHS.Get()) vhs->text = nh::ToUpperText(text);
    if (nh::Text* psx = examineTextPsx.Get()) psx->text = text;
    // Moved last, since both labels above still need the text.
    examineFallback_ = std::move(text);
}

bool InteractionSystem::HasLookTarget() const { return static_cast<bool>(currentlyLookingAt); }

bool InteractionSystem::LookTargetMovable() const {
    Interactable* target = currentlyLookingAt.Get();
    return target && target->isMoveInteractable;
}

bool InteractionSystem::isLookingAtItem() const {
    // The cast of a null target gives null, so looking at nothing answers false.
    return dynamic_cast<ItemInteractable*>(currentlyLookingAt.Get()) != nullptr;
}

void InteractionSystem::UiCanvasToggle(bool visible) {
    nh::GameObject* go = canvas.Get();
    if (!go) {
        nh::Log::Info("Canvas was null!!");
        canvasShown_ = visible; // a player without a HUD still answers IsUICanvasActive
        return;
    }
    go->SetActive(visible);
}

bool InteractionSystem::IsUICanvasActive() const {
    if (nh::GameObject* go = canvas.Get()) return go->activeInHierarchy();
    return canvasShown_;
}

// Switches between the two HUD versions and keeps the visibility: a shown HUD reappears in the new
// version, a hidden one stays hidden.
void InteractionSystem::VideoMode(bool psx) {
    // Must be read before both canvases are hidden, or the answer would be false each time. With
    // no current canvas, as on the first call, restoreCanvas decides.
    const bool wasActive = canvas ? IsUICanvasActive() : restoreCanvas;
    restoreCanvas = wasActive;
    SetActive(canvasVhs, false);
    SetActive(canvasPsx, false);
    canvas = psx ? canvasPsx : canvasVhs;
    crosshair = psx ? crosshairPsx : crosshairVhs;
    if (wasActive) SetActive(canvas, true);
}

void InteractionSystem::InteractionTextSet(std::string guid) {
    // An empty guid clears the prompt and forgets the last one, so the same guid can be shown
    // again afterwards. Otherwise a repeat returns before the translation lookup.
    if (guid.empty()) {
        SetInteractionText("");
        interactionLastText.clear();
        return;
    }
    if (guid == interactionLastText) return;
    SetInteractionText(Translate(guid));
    interactionLastText = std::move(guid);
}

void InteractionSystem::SliderToggle(bool visible) {
    // The HUD is switched on whether the slider is being shown or hidden.
    UiCanvasToggle(true);
    SetSliderShown(sliderUiVhs, visible);
    SetSliderShown(sliderUiPsx, visible);
}

// Both sliders get the value, whichever HUD is in use, so they agree after a change of video mode.
void InteractionSystem::SliderSet(float value) {
    if (nh::Slider* vhs = sliderUiVhs.Get()) vhs->SetValue(value);
    if (nh::Slider* psx = sliderUiPsx.Get()) psx->SetValue(value);
}

void InteractionSystem::ForceInteractionString(std::string text) {
    // From here on InteractionRaycastPass returns at once, so the ray cannot overwrite this text.
    // A dialogue box still blanks it.
    forcedString = true;
    SetInteractionText(text);
}

void InteractionSystem::ReadDocument(std::shared_ptr<nh::Sprite> sprite) {
    // Stored before the state change, because ReadDocument_Enter puts this sprite on the page.
    document = std::move(sprite);
    ChangeState(States::ReadDocument);
    nh::Log::Info("Read document event received");
}

// Only the player's mode is set back to Normal; this system's own state is not changed here, and
// the document is hidden when ReadDocument_Exit runs.
void InteractionSystem::ExitDocumentRead() {
    pReferences* refs = r.Get();
    if (PlayerStates* modes = refs ? refs->playerStates.Get() : nullptr)
        modes->ChangeState(PlayerStates::States::Normal);
}

} // namespace OrsolinClone
