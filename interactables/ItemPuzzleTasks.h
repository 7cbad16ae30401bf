#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/graph/Task.h"
#include "engine/graph/Value.h"
#include "engine/object/Transform.h"
#include "interactables/ItemInteractable.h"
#include "interactables/StateInteractable.h"
#include "player/Inventory.h"
#include "player/SurvivalStatController.h"

// The graph vocabulary of the house's item puzzles: put the right object on a stand, hand an item over,
// take it back, fill a bottle at a tap, set a clock's hands. An item's identity here is its
// originalInteractionString: two items with the same identity are interchangeable.
namespace GraphTasks {

// True when the player holds the very item asked for (no item and none asked for included), or an item
// of the same identity.
class CheckEquippedItem : public nh::ConditionTask {
public:
    nh::Param<nh::Ref<OrsolinClone::ItemInteractable>> ItemToCheckFor;
    nh::Ref<OrsolinClone::Inventory> inventory;

protected:
    std::string OnInit() override;
    bool OnCheck() override;
};

// Takes the item the player used on the interactable out of the hand and tweens it onto `placePt`; the
// flags take effect when it has arrived.
class PlaceItemTask : public nh::ActionTaskOf<OrsolinClone::StateInteractable> {
public:
    nh::Param<nh::Ref<nh::Transform>> placePt;
    nh::Param<float> placeDuration{0.0f};
    nh::Param<bool> cantPickup{false};
    nh::Param<bool> setBusy{false};
    nh::Param<bool> WaitActionFinished{false};
    nh::Param<bool> isKinematic{true};
    nh::Param<bool> ItemDisappearOnGive{false};
    nh::Param<bool> ParentOnFinished{false};

protected:
    void OnExecute() override;

private:
    unsigned run_ = 0; // a restarted task leaves the earlier run's delayed ending alone
};

class ItemBecomesUnuseable : public nh::ActionTaskOf<OrsolinClone::StateInteractable> {
protected:
    void OnExecute() override;
};

// Gives the placed item back: into the inventory, or, when it is full, into the world in front of the
// player. With no inventory to ask, the item stays where it is and the task finishes.
class PickupItem : public nh::ActionTaskOf<OrsolinClone::StateInteractable> {
public:
    static constexpr float FlySeconds = 1.0f;
    static constexpr float ReleaseSeconds = 0.1f;

protected:
    void OnExecute() override;

private:
    void GiveBackToWorld(OrsolinClone::StateInteractable& agent, OrsolinClone::ItemInteractable& item);
    void TakeIntoInventory(OrsolinClone::StateInteractable& agent, OrsolinClone::ItemInteractable& item);
    unsigned run_ = 0;
};

// Writes the place point that belongs to the current item: Items[i] belongs at Pts[i]. An item that is
// not in Items, or a Pts list too short for it, leaves SavePtAs as it was.
class MatchItemToPlacePt : public nh::ActionTask {
public:
    nh::Param<nh::Ref<OrsolinClone::ItemInteractable>> ItemCurrent;
    nh::Param<nh::Value::List> Items;
    nh::Param<nh::Value::List> Pts;
    nh::Param<nh::Ref<nh::Transform>> SavePtAs;

protected:
    void OnExecute() override;
};

class IncreaseStat : public nh::ActionTask {
public:
    nh::Param<OrsolinClone::SurvivalStatTypes> type{OrsolinClone::SurvivalStatTypes::Hydration};
    nh::Param<float> amount{0.0f};

protected:
    void OnExecute() override;
};

// Fills the water bottle in the player's hand, if it is one; finishes in every case.
class FillWaterBottle : public nh::ActionTask {
public:
    static constexpr const char* BottleType = "WaterBottleInteractable";
    static constexpr const char* FillOperation = "FillBottle";

    nh::Param<float> fillAmount{0.0f};

protected:
    void OnExecute() override;
};

// The player turns a clock's hands with "Strafe", 50 clock minutes a second, until the clock shows the
// solution (within a minute) or "Menu" is pressed. The hands' time stays in the task between runs.
// Going forward the hour runs 0..12 (12 is an hour of its own); going back, 0 wraps to 11.
class ClockTurn : public nh::ActionTask {
public:
    static constexpr float MinutesPerSecond = 50.0f;
    static constexpr const char* PadHintGUID = "32629ecd-23a4-4eb7-af01-5884ca2f8251";
    static constexpr const char* KeysHintGUID = "17528be8-0351-4d3d-930f-a0f7fd0f904d";

    nh::Param<int> SolvedHour{4};
    nh::Param<int> SolvedMinutes{30};
    nh::Param<bool> isSolved{false};
    nh::Param<nh::Ref<nh::Transform>> HoursHand;
    nh::Param<nh::Ref<nh::Transform>> MinutesHand;
    nh::Param<nh::Ref<nh::AudioSource>> ClickAudio;
    nh::Param<nh::Ref<nh::AudioSource>> WindupAudio;

    int hour = 0;
    float minutes = 0;
    float cachedMinutes = 0;

    // One frame's turn by `axis` (-1..1) over `deltaTime` seconds: moves the hands, plays the sounds,
    // and finishes solved when the clock shows the solution.
    void Turn(float axis, float deltaTime);
    std::string HintText() const;

protected:
    void OnExecute() override;
    void OnUpdate() override;
    void OnStop(bool interrupted) override;

private:
    void RemoveMenuHandler();
    int menuHandler_ = 0;
};

} // namespace GraphTasks
