/*
 * Puts an item used on a state object into its place, takes it back, marks it used up or finds its
 * place point, and runs a turnable clock puzzle, as tasks of a graph. Placing and pick-up share
 * state through two links: ItemUsed on the object names the item, and PlacedInPuzzle on the item
 * points back at the object. Work that takes time ends in a delayed callback, which compares a run
 * number so that an older run cannot end a restarted task. The clock instead advances in OnUpdate
 * until it is solved or Menu is pressed. Where an item is missing the task still ends with true,
 * so the graph goes on rather than waiting.
 */
#include "interactables/ItemPuzzleTasks.h"

#include <algorithm>
#include <cmath>

#include "core/hub/Message.h"
#include "core/input/ControllerState.h"
#include "core/input/MobileController.h"
#include "core/language/LanguageController.h"
#include "core/language/LocalizerTool.h"
#include "core/util/StringExtentions.h"
#include "engine/base/Log.h"
#include "engine/graph/GraphOwner.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/input/InputPlayer.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/TextUtil.h"
#include "player/SurvivalManager.h"

namespace GraphTasks {

using OrsolinClone::Inventory;
using OrsolinClone::ItemInteractable;
using OrsolinClone::StateInteractable;

namespace {

// Null while there is no current world, so callers test the result before they read input or touch
// handlers.
nh::InputPlayer* Player0() {
    nh::World* world = nh::World::CurrentOrNull();
    return world ? nh::InputSystem::Of(*world).GetPlayer(0) : nullptr;
}

std::string Translate(const char* guid) {
    return Tessoral::Tools::Language::LanguageController::GetStringForEntryByGUID(guid);
}

// Fills "{0}", "{1}"... of a format text in order.
std::string Fill(std::string text, const std::vector<std::string>& values) {
    return StringExtentions::FillPlaceholders(std::move(text), values);
}

// Changes only the z angle, in degrees, and keeps x and y, so a clock hand keeps the tilt it was
// given in the scene.
void SetRoll(nh::Transform* hand, float roll) {
    if (!hand) return;
    nh::Vector3 euler = hand->localEulerAngles();
    euler.z = roll;
    hand->SetLocalEulerAngles(euler);
}

// Compares object identity, not names. Entries that hold no component reference are passed over
// but still counted, so the result can index a parallel list; -1 means not found.
int IndexOf(const nh::Value::List& list, const nh::Transform* wanted) {
    for (size_t i = 0; i < list.size(); ++i)
        if (const nh::Ref<nh::Component>* ref = list[i].As<nh::Ref<nh::Component>>(); ref && ref->Get() == wanted)
            return int(i);
    return -1;
}

} // namespace

std::string CheckEquippedItem::OnInit() {
    inventory = nh::FindObjectOfType<Inventory>();
    return {};
}

bool CheckEquippedItem::OnCheck() {
    // Looks again when the inventory did not exist yet at OnInit or has gone since.
    if (!inventory) inventory = nh::FindObjectOfType<Inventory>();
    Inventory* found = inventory.Get();
    ItemInteractable* equipped = found ? found->EquippedItem.Get() : nullptr;
    ItemInteractable* wanted = ItemToCheckFor.value().Get();
    // Also true when both are null: with no item asked for, an empty hand or a missing inventory
    // passes.
    if (equipped == wanted) return true;
    // Another copy of the wanted item counts too. The prompt from set-up is compared because the
    // current prompt can be replaced for a while, for instance by SetInteractionStringTemp.
    return equipped && wanted && equipped->originalInteractionString == wanted->originalInteractionString;
}

// Hands the used item over to the object, starts the move to the place point, and leaves the final
// pose, physics and parenting to a callback after placeDuration. That callback runs even when the
// task does not wait for it.
void PlaceItemTask::OnExecute() {
    StateInteractable* owner = agent();
    ItemInteractable* item = owner->ItemUsed.Get();
    if (!item) {
        LogError("no item was used on the interactable; nothing to place");
        EndAction(true);
        return;
    }
    if (setBusy.value()) owner->IsBusy = true;
    Message::ClearHoldingItemPlayerEvent.Raise();
    // From here on the item's interaction goes to the object, so the player cannot simply take it
    // back; PickupItem clears this link again.
    if (cantPickup.value()) item->PlacedInPuzzle = owner;
    nh::Transform& moved = item->transform();
    // The parent is set before the tweens because their goals are the point's local values. Those
    // describe the right spot for the item only if the point is itself a direct child of the
    // object.
    moved.SetParent(&owner->transform());
    const float seconds = placeDuration.value();
    nh::Transform* point = placePt.value().Get();
    // Without a place point the item does not travel, but the delay below still runs and the busy
    // flag, physics and ending are handled as usual.
    if (point) {
        nh::TweenLocalMove(moved, point->localPosition(), seconds);
        nh::TweenLocalRotate(moved, point->localEulerAngles(), seconds);
    }
    nh::Ref<StateInteractable> ownerRef(owner);
    nh::Ref<ItemInteractable> itemRef(item);
    nh::Ref<nh::Transform> pointRef(point);
    // The parameters are read now and captured by value, so a graph variable that changes during
    // the move does not alter this placing.
    const bool busy = setBusy.value(), kinematic = isKinematic.value(), disappear = ItemDisappearOnGive.value(),
               parent = ParentOnFinished.value(), wait = WaitActionFinished.value();
    // The callback tests this reference before it reads run_, since the task object may be gone
    // once the graph's owner is.
    nh::Ref<nh::GraphOwner> graph(this->owner());
    // Numbers this run. If the task is started as run 1 and again as run 2 before the delay is
    // over, the first callback finds 1 against 2: it finishes its item but leaves the busy flag
    // and the ending to run 2.
    const unsigned run = ++run_;
    nh::Scheduler::CallDelayed(
        seconds, [this, graph, run, ownerRef, itemRef, pointRef, busy, kinematic, disappear, parent, wait] {
            // The item still completes its placing; the busy flag and the ending belong to
            // this run only (the graph may have restarted the task meanwhile).
            const bool current = graph && run == run_;
            if (StateInteractable* target = ownerRef.Get(); target && busy && current) target->IsBusy = false;
            if (ItemInteractable* placed = itemRef.Get()) {
                // The motion ends here, on the point, so its last step cannot land after a new
                // parent.
                nh::Tweens::KillTarget(placed->transform());
                if (nh::Transform* at = pointRef.Get()) {
                    // Sets the exact end pose, because the tween was just stopped and may have
                    // been short of its last step.
                    placed->transform().SetLocalPosition(at->localPosition());
                    placed->transform().SetLocalRotation(at->localRotation());
                }
                // isKinematic only decides whether the body is released. When it is true the body
                // keeps the state it had; nothing here makes it kinematic.
                if (!kinematic)
                    if (nh::Rigidbody* body = placed->rigidbody.Get()) body->SetIsKinematic(false);
                if (disappear) placed->gameObject().SetActive(false);
                if (nh::Transform* at = pointRef.Get(); parent && at) {
                    placed->transform().SetParent(at);
                    // The point is now the parent, so its own position is zero in the item's local
                    // space; the earlier local position would be an offset from it.
                    placed->transform().SetLocalPosition(nh::Vector3::zero());
                }
            }
            // The task lives as long as its graph's owner.
            if (wait && current && isRunning()) EndAction(true);
        });
    // Lets the graph go on while the item is still moving; the callback then completes the placing
    // without ending the action a second time.
    if (!wait) EndAction(true);
}

void ItemBecomesUnuseable::OnExecute() {
    if (ItemInteractable* item = agent()->ItemUsed.Get()) item->ItemUnuseable();
    EndAction(true);
}

// Asks whether the inventory is full and lets the answer choose: a full one sends the item back
// into the world, otherwise it goes into the inventory.
void PickupItem::OnExecute() {
    StateInteractable* owner = agent();
    ItemInteractable* item = owner->ItemUsed.Get();
    if (!item) {
        LogError("no item was used on the interactable; nothing to pick up");
        EndAction(true);
        return;
    }
    bool answered = false;
    const unsigned run = ++run_;
    nh::Ref<StateInteractable> ownerRef(owner);
    nh::Ref<ItemInteractable> itemRef(item);
    Message::InventoryFullCheckEvent.Raise([&, run, ownerRef, itemRef](bool full) {
        // Only the first answer to this run is used. A second listener answering as well would
        // otherwise hand over the item and end the action twice.
        if (answered || run != run_ || !isRunning()) return;
        answered = true;
        StateInteractable* target = ownerRef.Get();
        ItemInteractable* placed = itemRef.Get();
        if (!target || !placed) {
            EndAction(true);
            return;
        }
        if (full)
            GiveBackToWorld(*target, *placed);
        else
            TakeIntoInventory(*target, *placed);
    });
    if (!answered) {
        // Nobody answered: there is no inventory to take the item, so it stays placed and the graph goes on.
        nh::Log::Warning("PickupItem: no inventory answered; the item stays where it is");
        EndAction(true);
    }
}

// Frees the item from the object and moves it towards where the camera is now, without following
// it later. After ReleaseSeconds the item becomes an ordinary pickup at the spot it has reached;
// with no camera that is where it was placed.
void PickupItem::GiveBackToWorld(StateInteractable& owner, ItemInteractable& item) {
    item.transform().SetParent(nullptr);
    nh::Tween flight;
    if (nh::Camera* camera = nh::Camera::main())
        flight = nh::TweenMove(item.transform(), camera->transform().position(), FlySeconds);
    nh::Ref<StateInteractable> ownerRef(&owner);
    nh::Ref<ItemInteractable> itemRef(&item);
    nh::Ref<nh::GraphOwner> graph(this->owner());
    // OnExecute has already raised run_, so this is the number of the run in progress.
    const unsigned run = run_;
    nh::Scheduler::CallDelayed(ReleaseSeconds, [this, graph, flight, ownerRef, itemRef, run]() mutable {
        // The flight is stopped before the reset, or a tween still running would go on moving an
        // item that now settles by physics.
        flight.Kill();
        if (ItemInteractable* placed = itemRef.Get()) {
            placed->ResetToPickupable();
            placed->PlacedInPuzzle = nullptr;
        }
        // The object forgets the item even if this run is out of date; only the ending depends on
        // the run number.
        if (StateInteractable* target = ownerRef.Get()) target->ItemUsedClear();
        if (graph && run == run_) EndAction(true);
    });
}

void PickupItem::TakeIntoInventory(StateInteractable& owner, ItemInteractable& item) {
    // Cleared before Interact, because while the link is set the puzzle takes over the item's
    // interaction and the pick-up would not reach the item itself.
    item.PlacedInPuzzle = nullptr;
    item.Interact();
    // Undoes any change of scale the item got while it was parented in the puzzle.
    item.transform().SetLocalScale(item.InitialScale);
    owner.ItemUsedClear();
    EndAction(true);
}

// Treats Items and Pts as parallel lists: an item found at Items[2] saves Pts[2]. Their order must
// therefore agree.
void MatchItemToPlacePt::OnExecute() {
    ItemInteractable* item = ItemCurrent.value().Get();
    const nh::Value::List items = Items.value();
    const nh::Value::List points = Pts.value();
    // A missing item is sorted out before the search, since a null pointer would match an empty
    // entry in Items.
    const int index = item ? IndexOf(items, &item->transform()) : -1;
    if (index < 0) {
        LogError(item ? "the current item is not one of Items; SavePtAs is left as it was"
                      : "no current item; SavePtAs is left as it was");
    } else if (size_t(index) >= points.size()) {
        LogError("Pts has no place point for Items[" + std::to_string(index) + "]; SavePtAs is left as it was");
    } else {
        // If the entry in Pts holds no component reference, the empty point is still saved and
        // replaces the old value, unlike the two error cases above.
        nh::Ref<nh::Transform> point;
        if (const nh::Ref<nh::Component>* ref = points[size_t(index)].As<nh::Ref<nh::Component>>())
            point = ref->As<nh::Transform>();
        SavePtAs.Set(point);
    }
    EndAction(true);
}

// Without a SurvivalManager the stat is left alone and the graph still goes on.
void IncreaseStat::OnExecute() {
    if (OrsolinClone::SurvivalManager* manager = OrsolinClone::SurvivalManager::instance.Get())
        manager->IncreaseStat(type.value(), amount.value());
    EndAction(true);
}

void FillWaterBottle::OnExecute() {
    if (Message::ItemPlayerIsHoldingCallbackEvent.HasHandlers()) {
        // Copied out so that the callback needs nothing from the task itself.
        const float amount = fillAmount.value();
        Message::ItemPlayerIsHoldingCallbackEvent.Raise([amount](ItemInteractable* held) {
            if (!held) return;
            // The bottle is reached by its registered operation, so puzzles need not know the item's class.
            if (nh::Component* bottle = nh::TypeRegistry::FindComponent(held->gameObject(), BottleType))
                nh::TypeRegistry::Invoke(*bottle, FillOperation, nh::OpArg::Float(amount));
        });
    }
    EndAction(true);
}

// Starts listening for Menu, which ends the action without setting isSolved, so the graph can tell
// leaving from solving. The hour and minutes are not reset here: the clock goes on from where it
// stood.
void ClockTurn::OnExecute() {
    // A handler left from an earlier run is removed first, so that a restart does not leave two
    // registered.
    RemoveMenuHandler();
    if (nh::InputPlayer* player = Player0())
        menuHandler_ = player->AddInputEventHandler(
            [this](const nh::InputActionEventData&) {
                if (isRunning()) EndAction(true);
            },
            nh::InputActionEventType::ButtonJustPressed, "Menu");
    // Starts level with the current time, so the wind-up sound waits until the hand really moves.
    cachedMinutes = minutes;
}

// The handler captures this task, so it must not outlive the run.
void ClockTurn::OnStop(bool) { RemoveMenuHandler(); }

// Zero stands for no handler, and the id is cleared even when there is no player, so repeated
// calls do nothing.
void ClockTurn::RemoveMenuHandler() {
    if (menuHandler_ == 0) return;
    if (nh::InputPlayer* player = Player0()) player->RemoveInputEventHandler(menuHandler_);
    menuHandler_ = 0;
}

// Builds the control hint for the device in use: one translated button name for a joystick, two
// key names otherwise.
std::string ClockTurn::HintText() const {
    std::string hint;
    OrsolinClone::ControllerState* controls = OrsolinClone::ControllerState::instance.Get();
    if (OrsolinClone::ControllerState::Controller == nh::ControllerType::Joystick) {
        const std::string name = controls ? controls->GetInputName("Strafe", true) : std::string();
        hint = Fill(Translate(PadHintGUID), {LocalizerTool::GetControllerTranslation(name)});
    } else {
        std::vector<std::string> keys;
        if (controls)
            if (auto names = controls->GetAllInputNames("Strafe", true, nh::ControllerType::Keyboard)) keys = *names;
        // Makes exactly two values whatever was found: missing names become blank and extra ones
        // are dropped.
        keys.resize(2);
        hint = Fill(Translate(KeysHintGUID), keys);
    }
    // Line breaks are removed without putting a space in their place, so the translated text needs
    // its own space there.
    hint.erase(std::remove_if(hint.begin(), hint.end(), [](char c) { return c == '\n' || c == '\r'; }), hint.end());
    return nh::ToUpperText(hint);
}

// Rebuilds the hint each frame, so a change of controller shows at once; touch controls get no
// hint.
void ClockTurn::OnUpdate() {
    if (!MobileController::isTouchControls && Message::DisplayTextInfo.HasHandlers())
        Message::DisplayTextInfo.Raise(HintText(), 1.0f);
    float axis = 0;
    if (nh::InputPlayer* player = Player0()) axis = player->GetAxis("Strafe");
    // Touch values are scaled up and then limited: 0.005 becomes 0.5, and 0.01 or more already
    // turns at full speed.
    if (MobileController::isTouchControls) axis = std::clamp(axis * 100.0f, -1.0f, 1.0f);
    Turn(axis, nh::Time::deltaTime());
}

// Moves the time, snaps to the solution if it was passed, carries minutes into hours, sets the
// hands and then tests for the solution. The snap comes before the carry because both times it
// compares are built from the same hour.
void ClockTurn::Turn(float axis, float deltaTime) {
    const int solvedHour = SolvedHour.value();
    const int solvedMinutes = SolvedMinutes.value();
    // Times are compared as minutes counted from hour 0, so 3:15 is 195.
    const float solution = float(solvedHour * 60 + solvedMinutes);
    const float before = float(hour) * 60 + minutes;
    minutes += axis * deltaTime * MinutesPerSecond;
    const float after = float(hour) * 60 + minutes;
    // A long frame could step over the solution. For 3:15, going from 194.8 to 195.3 crosses 195,
    // so the clock is set to exactly 3:15; the second test does the same in the other direction.
    if ((before > solution && after <= solution) || (before < solution && after >= solution)) {
        hour = solvedHour;
        minutes = float(solvedMinutes);
    }
    if (minutes != cachedMinutes) {
        if (nh::AudioSource* windup = WindupAudio.value().Get(); windup && !windup->isPlaying()) windup->Play();
        cachedMinutes = minutes;
    }
    // Keeps minutes between 0 and 59. Going forward, 59.3 becomes 0 of the next hour; going back,
    // -0.2 becomes 59 of the previous one. The fraction is dropped in both cases.
    if (minutes > 59) {
        ++hour;
        minutes = 0;
    } else if (minutes < 0) {
        --hour;
        minutes = 59;
    }
    // Keeps hour between 0 and 12; 0 and 12 put the hour hand at the same angle.
    if (hour < 0) hour = 11;
    if (hour > 12) hour = 0;
    // A minute is 6 degrees of the minute hand and half a degree of the hour hand, an hour is 30
    // degrees. At 3:15 the hands stand at 90 and 97.5.
    SetRoll(MinutesHand.value().Get(), minutes * 6);
    SetRoll(HoursHand.value().Get(), minutes * 0.5f + float(hour) * 30);
    // The exact comparison can succeed because the snap above stores this same converted number.
    if (hour == solvedHour && minutes == float(solvedMinutes))
        if (nh::AudioSource* click = ClickAudio.value().Get()) click->Play();
    // Up to one minute off is accepted within the solved hour: for 3:15, a clock at 3:14.2 passes.
    if (hour == solvedHour && std::fabs(minutes - float(solvedMinutes)) <= 1) {
        // Set before the action ends, so the graph finds the result when it goes on.
        isSolved.Set(true);
        EndAction(true);
    }
}

NH_REGISTER_TASKS(ItemPuzzles) {
    using nh::VarKind;
    using nh::VarType;
    const VarType transform{VarKind::Component, VarKind::None, "Transform"};
    const VarType item{VarKind::Component, VarKind::None, "ItemInteractable"};
    const VarType sound{VarKind::Component, VarKind::None, "AudioSource"};
    // A list type names its element kind second. Items holds Transforms, which is why
    // MatchItemToPlacePt searches for the item's transform and not for the item component.
    const VarType transforms{VarKind::List, VarKind::Component, "Transform"};
    nh::TaskRegistry::Condition<CheckEquippedItem>("CheckEquippedItem")
        .Param("ItemToCheckFor", &CheckEquippedItem::ItemToCheckFor, item);
    nh::TaskRegistry::Action<PlaceItemTask>("PlaceItemTask")
        .Param("placePt", &PlaceItemTask::placePt, transform)
        .Param("placeDuration", &PlaceItemTask::placeDuration)
        .Param("cantPickup", &PlaceItemTask::cantPickup)
        .Param("setBusy", &PlaceItemTask::setBusy)
        .Param("WaitActionFinished", &PlaceItemTask::WaitActionFinished)
        .Param("isKinematic", &PlaceItemTask::isKinematic)
        .Param("ItemDisappearOnGive", &PlaceItemTask::ItemDisappearOnGive)
        .Param("ParentOnFinished", &PlaceItemTask::ParentOnFinished);
    nh::TaskRegistry::Action<ItemBecomesUnuseable>("ItemBecomesUnuseable");
    nh::TaskRegistry::Action<PickupItem>("PickupItem");
    nh::TaskRegistry::Action<MatchItemToPlacePt>("MatchItemToPlacePt")
        .Param("ItemCurrent", &MatchItemToPlacePt::ItemCurrent, item)
        .Param("Items", &MatchItemToPlacePt::Items, transforms)
        .Param("Pts", &MatchItemToPlacePt::Pts, transforms)
        .Param("SavePtAs", &MatchItemToPlacePt::SavePtAs, transform);
    nh::TaskRegistry::Action<IncreaseStat>("IncreaseStat")
        .Param("type", &IncreaseStat::type)
        .Param("amount", &IncreaseStat::amount);
    nh::TaskRegistry::Action<FillWaterBottle>("FillWaterBottle").Param("fillAmount", &FillWaterBottle::fillAmount);
    nh::TaskRegistry::Action<ClockTurn>("ClockTurn")
        .Param("SolvedHour", &ClockTurn::SolvedHour)
        .Param("SolvedMinutes", &ClockTurn::SolvedMinutes)
        .Param("isSolved", &ClockTurn::isSolved)
        .Param("HoursHand", &ClockTurn::HoursHand, transform)
        .Param("MinutesHand", &ClockTurn::MinutesHand, transform)
        .Param("ClickAudio", &ClockTurn::ClickAudio, sound)
        .Param("WindupAudio", &ClockTurn::WindupAudio, sound);
}

} // namespace GraphTasks
