#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/save/PendingSlotWrite.h"
#include "engine/base/Quaternion.h"
#include "engine/base/Vector3.h"
#include "engine/object/ApplicationPause.h"
#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/time/RoutineHandle.h"
#include "flow/decl/SavingManager.h"

namespace nh {
class Button;
class GameObject;
class GraphOwner;
class KeyValueFile;
class Routine;
class Text;
class Transform;
class World;
} // namespace nh

namespace Humanoid {
class Health;
}
namespace OrsolinClone {
class DoorOpenByKiller;
class HideBedInteractable;
class Interactable;
class MoveInteractable;
class PickLock;
class StateInteractable;
class WaterBottleInteractable;
class pReferences;
} // namespace OrsolinClone
namespace Global::Ui {
class MetersStealth;
}
namespace Data {
class Document;
}
class AlarmClockSet;
class BugsAI;
class Destructable;
class DifficultyChanger;
class DifficultySceneController;
class ElevatorMover;
class Flashlight;
class LightSwitch;
class RevolverInteractable;
class VictimCreator;

// The house's save system: the lists of every object whose state a saved game keeps, the writer of
// the three slot files ("SaveFile", "SaveFile1", "SaveFile2") and their reader.
//
// Rules callers rely on:
// - A save runs to completion within SaveGame, graphs' "Save" handling included; the slot file reaches
//   the disk 4 s of real time after the last save (paused game time does not hold it back). Saves
//   within the delay coalesce into one write.
// - A waiting write belongs to the slot it was made in: choosing another slot, re-reading the slot for
//   a load, disabling or destroying this component (a scene change, quitting) and suspending the
//   game write it at once; deleting that slot's file drops it.
// - Keys built from object names (items, revolvers, insects, characters, graphs) are shared by objects
//   of one name; the scene loader warns about such duplicates among the saved lists.
// - List keys are positional: the i-th stored value belongs to the i-th present entry of the list.
class SavingManager : public nh::Component,
                      public SavingManagerStatics,
                      public PendingSlotWrite,
                      public nh::ApplicationPauseListener {
public:
    static constexpr float SynchDelaySeconds = 4.0f;
    static constexpr float LoadRequestSeconds = 0.5f;
    static constexpr int LoadSceneBuildIndex = 2;

    // One carryable item as it was at save time, stored under the item object's name.
    struct Item {
        static constexpr std::string_view StoreTypeName = "SavingManager.Item";
        static void StoreFields(auto& self, auto& fields) {
            fields("isColliderActive", self.isColliderActive);
            fields("isFlareActive", self.isFlareActive);
            fields("isKinematic", self.isKinematic);
            fields("inInventory", self.inInventory);
            fields("placedInPuzzle", self.placedInPuzzle);
            fields("parent", self.parent);
            fields("position", self.position);
            fields("rotation", self.rotation);
            fields("isFirstTimeEquip", self.isFirstTimeEquip);
            fields("isActive", self.isActive);
            fields("isUnuseable", self.isUnuseable);
        }
        bool isColliderActive = false;
        bool isFlareActive = false;
        bool isKinematic = false;
        bool inInventory = false;
        nh::Ref<OrsolinClone::Interactable> placedInPuzzle;
        nh::Ref<nh::Transform> parent;
        nh::Vector3 position;
        nh::Quaternion rotation = nh::Quaternion::identity();
        bool isFirstTimeEquip = false;
        bool isActive = false;
        bool isUnuseable = false;
    };

    // An armed hazard bear trap that appeared during play.
    struct BearTrapStruct {
        static constexpr std::string_view StoreTypeName = "SavingManager.BearTrapStruct";
        static void StoreFields(auto& self, auto& fields) {
            fields("isDisabled", self.isDisabled);
            fields("position", self.position);
            fields("parent", self.parent);
        }
        bool isDisabled = false; // always written false; not read
        nh::Vector3 position;
        nh::Ref<nh::Transform> parent;
    };

    // One of the player's carriable killer traps.
    struct SafeBearTrapStruct {
        static constexpr std::string_view StoreTypeName = "SavingManager.SafeBearTrapStruct";
        static void StoreFields(auto& self, auto& fields) {
            fields("isSetup", self.isSetup);
            fields("position", self.position);
            fields("parent", self.parent);
            fields("inInventory", self.inInventory);
        }
        bool isSetup = false;
        nh::Vector3 position;
        nh::Ref<nh::Transform> parent;
        bool inInventory = false;
    };

    // Scene data, in the order the scene editor lists it.
    nh::Ref<nh::GraphOwner> KeypadPuzzle;
    std::vector<nh::Ref<Humanoid::Health>> characterHealth;
    std::vector<nh::Ref<Destructable>> destructables;
    std::vector<nh::Ref<nh::GameObject>> savedIsActive;
    std::vector<nh::Ref<OrsolinClone::StateInteractable>> savedStates;
    std::vector<nh::Ref<nh::GameObject>> savedItems; // killer traps are added at run time
    std::vector<nh::Ref<RevolverInteractable>> savedGuns;
    std::vector<nh::Ref<nh::GameObject>> savedBearTraps;     // registered at run time
    std::vector<nh::Ref<nh::GameObject>> savedSafeBearTraps; // registered at run time
    std::vector<BearTrapStruct> savedBearTrapsData;          // rebuilt by every save
    std::vector<SafeBearTrapStruct> savedSafeBearTrapsData;  // rebuilt by every save
    std::vector<nh::Ref<nh::GameObject>> puzzlesWithGraph;
    std::vector<nh::Ref<nh::GameObject>> activesWithGraph;
    std::vector<nh::Ref<OrsolinClone::MoveInteractable>> setMovables;
    std::vector<nh::Ref<OrsolinClone::MoveInteractable>> deactivateMovables;
    std::vector<nh::Ref<nh::GraphOwner>> blackBoardVariables;
    std::vector<nh::Ref<OrsolinClone::StateInteractable>> interactablesToDisable;
    std::vector<nh::Ref<OrsolinClone::WaterBottleInteractable>> waterBottles;
    std::vector<nh::Ref<DifficultyChanger>> difficultyChangers;
    std::vector<nh::Ref<nh::Transform>> randomlyPlaced;
    std::vector<nh::Ref<BugsAI>> bugs;
    nh::Ref<nh::GraphOwner> BabyFSM, DogFSM;
    nh::Ref<nh::GraphOwner> OrsolinFSM; // the killer's graph
    nh::Ref<ElevatorMover> elevator;
    nh::Ref<nh::GameObject> ropePuzzle;
    nh::Ref<nh::GameObject> backPack;
    nh::Ref<nh::GameObject> lightMeter;
    nh::Ref<OrsolinClone::DoorOpenByKiller> backyardDoor;
    nh::Ref<AlarmClockSet> alarmClock;
    std::vector<nh::Ref<LightSwitch>> lightSwitchesCheck;
    std::vector<nh::Ref<OrsolinClone::PickLock>> pickLocks;
    nh::Ref<VictimCreator> victimCreator;
    nh::Ref<Flashlight> flashlight;
    nh::Ref<nh::GameObject> flashlight_pickup;
    nh::Ref<Global::Ui::MetersStealth> stealthMeters;
    // Which read list the document viewer shows: this save's readDocuments (true) or the device-wide one.
    bool newDocumentSave = false;
    std::vector<std::string> readDocuments; // DocName of each document read, in the order first read
    nh::Ref<OrsolinClone::pReferences> player;
    std::vector<nh::Ref<OrsolinClone::HideBedInteractable>> bedInteractables;
    nh::Ref<nh::Text> bulletCount, bulletCountInventory;
    nh::Ref<nh::Button> loadButton;
    nh::Ref<DifficultySceneController> difficultyController;
    bool testBuild = false;            // kept as scene data; nothing reads it
    nh::Ref<nh::GameObject> firstVent; // kept as scene data; nothing reads it
    nh::Ref<nh::Transform> playerPositionDefault;
    std::string BearTrap_Template, Safe_BearTrap_Template; // templates copied to bring traps back
    int currentFile = 0;                                   // the slot last chosen here (0, 1 or 2)
    float delayTime = SynchDelaySeconds;                   // real seconds left before the disk write
    bool synchReady = false;                               // true for the frame the disk write happened

    // The scene's save system, or null.
    static SavingManager* Of(nh::World& world);

    // Saving (menus, graphs, Message::SaveGameEvent, the save hot key).
    void SaveGameFile(int file);
    void Set_SaveFileSlot(int file);
    void SaveGame();
    void SynchDelay();
    bool ReadyToSynch() const { return synchReady; }
    void SaveSynch();
    // True while a finished save waits for its disk write.
    bool HasPendingWrite() const;
    // The slot file a waiting write belongs to; empty when none waits.
    const std::string& pendingWriteFile() const { return pendingFile_; }
    void FlushPendingWrite() override;
    void CancelPendingWrite(std::string_view fileName) override;
    void OnApplicationPause(bool paused) override;
    // Deletes a slot file ("SaveFile", "SaveFile1", "SaveFile2"), dropping a write of it still waiting.
    void DeleteSaveFile(std::string_view fileName);

    // Documents read in this play-through.
    void SetNewDocumentSave(bool value);
    void ReadDocument(Data::Document* doc, bool value);
    bool HasReadDocument(const Data::Document* doc) const;
    void TemporarySave();
    void TemporaryLoad();
    void ClearTemporaryFile();

    // The registry of traps that appear during play.
    void AddBearTrapToItems(nh::GameObject* beartrap);
    void RemoveBearTrapItems(nh::GameObject* beartrap);

    // The load button can be pressed exactly while one of the three slot files exists.
    void CheckLoadButton();

    // Loading: the request (0.5 s of real time later the house scene is loaded afresh) and the
    // restore that the loaded level's start-up runs.
    void LoadSavedGame();
    void LoadGame();

    // The slot label: today's date "MM/dd/yyyy", " - ", then the play time's hours part (of a day),
    // minutes and seconds, two digits each.
    static std::string SaveLabel(int year, int month, int day, double seconds);

    // One record each (the save and load orders call them for each present list entry).
    void SaveItemStruct(nh::GameObject* item);
    void LoadItemStruct(nh::GameObject* item);
    void SaveGunStruct(RevolverInteractable* g);
    void LoadGunStruct(RevolverInteractable* g);
    void SaveBearTraps();
    void LoadBearTraps();

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    nh::KeyValueFile& Cache() const;
    void FindKiller();
    void DiscardTrap(nh::GameObject* trap);
    void WarnDuplicateNames() const;
    void SelectSlot(int file);
    void ScheduleWrite();
    nh::Routine SynchAfterDelay();
    nh::Routine LoadRequest();
    nh::Routine PlayTimeCounter();
    nh::Routine KeypadPuzzleRestore();

    void SaveHeader();
    void SaveResources();
    void SaveActiveObjects();
    void SaveDestructables();
    void SaveStates();
    void saveLightSwitches();
    void SaveNodeGraphPuzzles();
    void SaveActiveNodeGraphPuzzles();
    void SaveItems();
    void SaveGuns();
    void SaveBlackboards();
    void SaveMovable();
    void SaveDeactivateIfCanMove();
    void SaveBugs();
    void SaveWaterBottles();
    void SaveLockPicks();
    void SaveInteractablesToDisable();
    void SaveRope();
    void SaveDoorOpenByKiller();
    void SaveFlippedBeds();
    void SaveRandomizedPositions();
    void SaveSetAlarmClock();
    void SaveElevator();
    void SaveHealth();
    void SaveAi();

    void LoadResources();
    void LoadActiveObjects();
    void LoadStatesNoEvent();
    void LoadLightSwitches();
    void LoadDestructables();
    void LoadNodeGraphPuzzles();
    void LoadActiveNodeGraphPuzzles();
    void LoadItems();
    void LoadGuns();
    void LoadBlackboards();
    void LoadMovable();
    void LoadDeactivateIfCanMove();
    void LoadWaterBottles();
    void LoadLockPicks();
    void LoadInteractablesToDisable();
    void LoadRope();
    void LoadDoorOpenByKiller();
    void LoadFlippedBeds();
    void LoadRandomizedPositions();
    void LoadSetAlarmClock();
    void LoadBugs();
    void LoadElevator();
    void LoadAi();
    void LoadHealth();
    void KeypadPuzzleLoad();

    nh::RoutineHandle synchRoutine_;
    nh::RoutineHandle loadRequest_;
    nh::RoutineHandle keypadRestore_;
    std::string pendingFile_; // the slot file a waiting write belongs to
};
