// Loading a saved game: the load request, and LoadGame restoring every subsystem from the chosen slot
// in a fixed order. Each step reads its keys with the default a missing key takes, so a slot written
// by an older save, or missing a group, still loads whole.

#include "flow/save/SavingManager.h"

#include <string>
#include <vector>

#include "characters/Health.h"
#include "characters/graphupdate/FSMManualUpdate.h"
#include "characters/victims/VictimCreator.h"
#include "core/hub/Message.h"
#include "core/modes/DifficultyChanger.h"
#include "core/modes/DifficultyManager.h"
#include "core/modes/DifficultySceneController.h"
#include "core/save/SaveFile.h"
#include "engine/base/Log.h"
#include "engine/graph/Blackboard.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"
#include "engine/object/Transform.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/ui/Graphic.h"
#include "flow/hud/MetersStealth.h"
#include "interactables/AlarmClockSet.h"
#include "interactables/CabinetsInteractable.h"
#include "interactables/Destructable.h"
#include "interactables/DoorOpenByKiller.h"
#include "interactables/HideBedInteractable.h"
#include "interactables/LightSwitch.h"
#include "interactables/MoveInteractable.h"
#include "interactables/PickLock.h"
#include "interactables/RevolverInteractable.h"
#include "interactables/StateInteractable.h"
#include "interactables/WaterBottleInteractable.h"
#include "interactables/decl/LockpickItem.h"
#include "player/FirstPersonController.h"
#include "player/Flashlight.h"
#include "player/Inventory.h"
#include "player/SurvivalManager.h"
#include "player/fpsHealth.h"
#include "player/pReferences.h"
#include "world/BugsAI.h"
#include "world/lift/ElevatorMover.h"

using nh::KeyValueFile;
using namespace OrsolinClone;

namespace {

// Reads a positional list. A missing key gives an empty vector, so the callers' loops, bounded by
// both the scene list and the stored list, run zero times and leave the scene objects as they are.
template <typename T>
std::vector<T> LoadList(const KeyValueFile& file, std::string_view key) {
    return file.Load(key, std::vector<T>{});
}

// Ticks a manual-mode graph for a while, where the object has the ticking, so that it can act on the
// event it is about to receive.
void ManualUpdateFor(nh::GameObject& object) {
    if (auto* manual = object.GetComponent<FSMManualUpdate>()) manual->TempManualUpdate();
}

// Gives the graph its ticking time first and sends the event second, so a manual-mode graph is
// already being ticked when the event arrives. An object without a graph is passed over.
void SendGraphEvent(nh::GameObject& object, std::string_view event) {
    ManualUpdateFor(object);
    if (auto* graph = object.GetComponent<nh::GraphOwner>()) graph->SendEvent(event);
}

// A graph that has not started yet still has its blackboard: the one set, else its object's.
nh::Blackboard* BlackboardOf(nh::GraphOwner* graph) {
    if (!graph) return nullptr;
    if (nh::Blackboard* board = graph->activeBlackboard()) return board;
    // Taken when the graph has no active blackboard yet. The result can still be null, so callers
    // check it before writing variables.
    return graph->blackboard ? graph->blackboard.Get() : graph->GetComponent<nh::Blackboard>();
}

// One character's graph: its blackboard bools from their slot keys, then "Load".
void LoadGraphFlags(nh::GraphOwner* graph, const KeyValueFile& file,
                    std::initializer_list<std::pair<std::string_view, std::string_view>> keyToVariable) {
    if (!graph) return;
    // The variables are written before "Load" is sent, so the graph's handling of that event
    // already sees the saved values. A missing key writes false over whatever the scene had set;
    // without a blackboard the event still goes out.
    if (nh::Blackboard* board = BlackboardOf(graph))
        for (const auto& [key, variable] : keyToVariable) board->Set<bool>(variable, file.Load(key, false));
    graph->SendEvent("Load");
}

// The traps the fresh scene registered as they came up stand where the scene placed them; a saved
// game brings back its own traps from their records, so these go first, or the house would hold
// each trap twice (and a trap the player had taken would lie on the floor as well).
void RetireRegisteredTraps(SavingManager& saving, std::vector<nh::Ref<nh::GameObject>>& registry) {
    // Walks a copy, so the loop stays valid even if switching off or destroying a trap changes the
    // registry itself.
    const std::vector<nh::Ref<nh::GameObject>> traps = registry;
    for (const auto& entry : traps) {
        nh::GameObject* trap = entry.Get();
        if (!trap) continue;
        // LoadItems later walks savedItems, so the retired trap has to leave that list too, or an
        // item record could be applied to an object that is on its way out.
        std::erase(saving.savedItems, entry);
        trap->SetActive(false);
        saving.world().Destroy(*trap);
    }
    // Also drops null entries that the loop skipped, so LoadBearTraps starts from an empty
    // registry.
    registry.clear();
}

// Finds the level whose DifficultyLevelName equals the text exactly, letter case included. Any
// other text, the empty string among them, logs a warning and gives Medium, so a damaged value
// never stops the load.
DifficultyLevel ParseDifficulty(const std::string& text) {
    for (DifficultyLevel level :
         {DifficultyLevel::Easy, DifficultyLevel::Medium, DifficultyLevel::Hard, DifficultyLevel::Explore})
        if (DifficultyLevelName(level) == text) return level;
    nh::Log::Warning("Saved difficulty '", text, "' is not a difficulty; loading as Medium");
    return DifficultyLevel::Medium;
}

} // namespace

// Only asks for the load: it checks the slot and starts LoadRequest, which swaps the scene. The
// state itself is put back later by LoadGame in the new scene. If the slot check fails, the
// current scene carries on, with any waiting save already written.
void SavingManager::LoadSavedGame() {
    // A save still waiting for its delayed write goes to disk now: the load reads the file.
    FlushPendingWrite();
    std::string error;
    if (!SaveFile::CheckSlot(error)) {
        nh::Log::Error(error);
        return;
    }
    // A second request during the wait replaces the first and starts the wait again, so repeated
    // presses lead to one scene load.
    if (loadRequest_) StopRoutine(loadRequest_);
    loadRequest_ = StartRoutine(LoadRequest());
}

nh::Routine SavingManager::LoadRequest() {
    // Counts real time, so a load chosen from a paused game still goes ahead.
    co_await nh::WaitRealSeconds(LoadRequestSeconds);
    nh::Scheduler::KillAll();
    CheckPoint = 2;
    nh::SceneManager::LoadScene(LoadSceneBuildIndex, nh::LoadSceneMode::Single);
    CheckLoadButton();
}

// Reads the slot once into the shared cache, then runs the restore steps, which read from that
// same cache. The order matters: difficulty comes before what depends on it, traps before items,
// and victims before the killer's "Loaded" event. Steps that only switch things one way count on a
// freshly loaded scene.
void SavingManager::LoadGame() {
    std::string error;
    if (!SaveFile::CheckSlot(error)) {
        nh::Log::Error(error);
        return;
    }
    if (!SaveFile::FileExists(SaveFile::Current)) {
        // Nothing was saved in this slot: the house stays as it starts.
        nh::Log::Info("No saved game in '", SaveFile::Current, "'; the house starts as it is");
        return;
    }
    // Must come before the first read: GetCache here and Cache in the steps below work on what
    // this call brings in from the slot.
    SaveFile::SyncCache_Load();
    KeyValueFile& file = SaveFile::GetCache();
    nh::Log::Info("Loading the saved game from '", file.name(), "'");

    playTime = file.Load("ElapsedTime", 0.0);
    PickLock::savedLockpickHealth = file.Load("LockPickHealth", 100.0f);

    pReferences* refs = player.Get();
    if (file.Load("CrouchingPlayer", false) && refs && refs->firstPersonController)
        refs->firstPersonController->Crouch();
    if (file.Load("PlayerInVent", false)) Message::VentEnterExitEvent.Raise(true);

    // Moves playerTransform when it is set, otherwise the object holding the references. With no
    // player at all the position is skipped and the rest of the load continues.
    nh::Transform* body = refs && refs->playerTransform ? refs->playerTransform.Get() : nullptr;
    if (!body && refs) body = &refs->transform();
    if (body) {
        nh::Transform* spawn = playerPositionDefault.Get();
        // The fallback has two levels: without a saved position the player goes to
        // playerPositionDefault, and if the scene has none, stays put. Rotation follows the same
        // rule.
        const nh::Vector3 position = file.Load("PlayerPosition", spawn ? spawn->position() : body->position());
        const nh::Quaternion rotation = file.Load("PlayerRotation", spawn ? spawn->rotation() : body->rotation());
        body->SetPositionAndRotation(position, rotation);
    }

    // The saved difficulty holds with or without a controller in the scene; only the inventory size
    // and the survival check need one.
    DifficultyManager::ChangeDifficulty(ParseDifficulty(file.Load("DifficultyLevel", std::string("Medium"))));
    if (DifficultySceneController* controller = difficultyController.Get()) {
        controller->UpdateInventorySize();
        if (SurvivalManager* survival = SurvivalManager::instance.Get()) survival->HardModeCheck();
    }
    // Runs after ChangeDifficulty, so each changer's Setup finds the loaded difficulty in force
    // rather than the one from before the load.
    for (const auto& changer : difficultyChangers)
        if (changer) changer->Setup();

    // The graph is started here so that it is already running when LoadAi sets its "isDead"
    // variable and sends it "Load".
    if (file.Load("BabyActive", false) && BabyFSM) BabyFSM->StartGraph();
    file.TryLoad("newDocumentSave", newDocumentSave);
    file.TryLoad("ReadDocuments", readDocuments);

    // LoadResources has to precede LoadActiveObjects. It reads the backpack pick-up's active state
    // to decide whether to add the extra room, and a saved active state applied first could switch
    // the pick-up off and make it skip that room.
    LoadResources();
    LoadActiveObjects();
    LoadStatesNoEvent();
    LoadLightSwitches();
    LoadDestructables();
    LoadNodeGraphPuzzles();
    LoadActiveNodeGraphPuzzles();
    // Tests for the key, not for a filled list. A slot that stored an empty list still clears the
    // scene's traps, because the saved house had none, while a slot without the key keeps them
    // where the scene placed them.
    if (file.KeyExists("BearTrapsDataList")) RetireRegisteredTraps(*this, savedBearTraps);
    if (file.KeyExists("SafeBearTrapsDataList")) RetireRegisteredTraps(*this, savedSafeBearTraps);
    // Comes after the retiring, which would otherwise remove the traps just brought back, and
    // before LoadItems, because savedItems also holds killer traps added at run time.
    LoadBearTraps();
    if (difficultyController) difficultyController->SetupDifficulty();
    LoadItems();
    LoadGuns();
    LoadBlackboards();
    LoadMovable();
    LoadDeactivateIfCanMove();
    LoadWaterBottles();
    LoadLockPicks();
    LoadInteractablesToDisable();
    LoadRope();
    LoadDoorOpenByKiller();
    LoadFlippedBeds();
    LoadRandomizedPositions();
    LoadSetAlarmClock();
    LoadBugs();
    LoadElevator();
    LoadAi();
    if (victimCreator) victimCreator->LoadVictims();
    // The killer's graph binds its chosen captive again once the creator has made them.
    if (nh::GraphOwner* killer = OrsolinFSM.Get()) killer->SendEvent("Loaded");
    // Follows the graph events and the making of victims, so the saved hit points replace any
    // value set during those steps.
    LoadHealth();
    if (refs && refs->inventory) refs->inventory->LoadGameInventory();
    destroyedTVs = file.Load("TVsDestroyed", 0);
    KeypadPuzzleLoad();
}

void SavingManager::LoadResources() {
    const KeyValueFile& file = Cache();
    pReferences* refs = player.Get();
    Inventory* inventory = refs ? refs->inventory.Get() : nullptr;
    // The backpack's room is added once: a pick-up already put away was taken in this house already.
    nh::GameObject* backpackPickup = backPack.Get();
    // A scene without a pick-up object counts as not yet taken. With maxItems 6 and
    // backPackCapacity 4, the first pass gives 10 and switches the pick-up off; a second pass
    // finds it inactive and leaves 10.
    if (file.Load("Backpack", false) && (!backpackPickup || backpackPickup->activeSelf())) {
        if (inventory) {
            inventory->maxItems += inventory->backPackCapacity;
            inventory->GrabBackPack();
        }
        // Left lying there it could be taken (and its room added) a second time.
        if (backpackPickup) backpackPickup->SetActive(false);
    }
    if (file.Load("LightMeterFound", false)) {
        // The event is raised only when something listens. The meter flag and the pick-up are set
        // directly below, so the light meter is restored either way.
        if (Message::PickupLightmeterEvent.handlerCount() > 0) Message::PickupLightmeterEvent.Raise();
        if (stealthMeters) stealthMeters->hasLightMeter = true;
        if (lightMeter) lightMeter->SetActive(false);
    }
    // Applied whether or not the meter was found. A slot without the key moves it to this fixed
    // point, not to where the scene has it.
    if (lightMeter)
        lightMeter->transform().SetPosition(file.Load("LightMeterLocation", nh::Vector3{212.6f, 10.7f, 39.4f}));

    // The light receives both flags in one call. The pick-up is only ever switched off here: when
    // the flashlight was not found, its active state is left alone.
    if (Flashlight* light = flashlight.Get()) {
        const bool found = file.Load("FlashlightFound", false);
        light->Load(file.Load("FlashlightOn", false), found);
        if (found && flashlight_pickup) flashlight_pickup->SetActive(false);
    }

    // The count is shared by all revolvers, so it is restored once here and not per gun. Both
    // labels are rewritten from it: a saved 5 shows "Bullets: 5" in each.
    RevolverInteractable::Bullets = file.Load("Bullets", 0);
    const std::string bullets = "Bullets: " + std::to_string(RevolverInteractable::Bullets);
    if (bulletCount) bulletCount->text = bullets;
    if (bulletCountInventory) bulletCountInventory->text = bullets;
    ::LockpickItem::lockpickCount = file.Load("Paperclips", 0);
    if (refs && refs->fpsHealth) refs->fpsHealth->SetHealth(file.Load("Health", 100.0f));
    if (SurvivalManager* survival = SurvivalManager::instance.Get()) survival->LoadStats();
}

// Entry i takes value i, and a null entry still uses up its index, so reordering the scene list
// shifts the meaning of older saves. With three objects and stored values true, false, the first
// is switched on, the second off, and the third keeps its scene state.
void SavingManager::LoadActiveObjects() {
    const KeyValueFile& file = Cache();
    if (savedIsActive.empty()) return;
    const auto values = LoadList<bool>(file, "ActiveStates");
    for (size_t i = 0; i < savedIsActive.size() && i < values.size(); ++i)
        if (nh::GameObject* object = savedIsActive[i].Get()) object->SetActive(values[i]);
}

// Restores the state number first, then the item that was used to reach it. Items are stored by
// name, so the link is found again by searching savedItems.
void SavingManager::LoadStatesNoEvent() {
    const KeyValueFile& file = Cache();
    if (savedStates.empty()) return;
    const auto states = LoadList<int>(file, "CurrentStates");
    const auto used = LoadList<std::string>(file, "ItemsUsedInStates");
    for (size_t i = 0; i < savedStates.size() && i < states.size(); ++i) {
        StateInteractable* state = savedStates[i].Get();
        if (!state) continue;
        state->StateSetNoEvent(states[i]);
        // An empty name, or a name list shorter than the state list, means there is no item to
        // link; the state is still restored and ItemUsed stays as it was.
        if (i >= used.size() || used[i].empty()) continue;
        for (const auto& item : savedItems) {
            // The first present item with the name wins, so two items of one name cannot be told
            // apart here.
            if (!item || item->name() != used[i]) continue;
            state->ItemUsed = item->GetComponent<ItemInteractable>();
            break;
        }
    }
}

void SavingManager::LoadLightSwitches() {
    const KeyValueFile& file = Cache();
    if (lightSwitchesCheck.empty()) return;
    const auto values = LoadList<bool>(file, "LightSwitchesStates");
    for (size_t i = 0; i < lightSwitchesCheck.size() && i < values.size(); ++i)
        if (LightSwitch* light = lightSwitchesCheck[i].Get()) light->ToggleLightSwitch(values[i]);
}

// Passes on false as well as true, so each Destructable within the stored range is told its saved
// condition.
void SavingManager::LoadDestructables() {
    const KeyValueFile& file = Cache();
    const auto values = LoadList<bool>(file, "DestroyedObjects");
    for (size_t i = 0; i < destructables.size() && i < values.size(); ++i)
        if (Destructable* destructable = destructables[i].Get()) destructable->DestructableLoad(values[i]);
}

// Only puzzles stored as true are sent "Load"; a false one gets no event and stays as the scene
// starts it.
void SavingManager::LoadNodeGraphPuzzles() {
    const KeyValueFile& file = Cache();
    if (puzzlesWithGraph.empty()) return;
    const auto values = LoadList<bool>(file, "NodeGraphPuzzles");
    for (size_t i = 0; i < puzzlesWithGraph.size() && i < values.size(); ++i)
        if (nh::GameObject* object = puzzlesWithGraph[i].Get(); object && values[i]) SendGraphEvent(*object, "Load");
}

// The mirror image of LoadNodeGraphPuzzles: here false triggers the event. With stored values
// true, false, the first graph hears nothing and the second gets "LoadDisable".
void SavingManager::LoadActiveNodeGraphPuzzles() {
    const KeyValueFile& file = Cache();
    if (activesWithGraph.empty()) return;
    const auto values = LoadList<bool>(file, "ActiveNodeGraphs");
    for (size_t i = 0; i < activesWithGraph.size() && i < values.size(); ++i)
        if (nh::GameObject* object = activesWithGraph[i].Get(); object && !values[i])
            SendGraphEvent(*object, "LoadDisable");
}

void SavingManager::LoadItems() {
    // Walks the live vector, so LoadItemStruct must not add to or remove from savedItems while
    // this loop runs.
    for (const auto& item : savedItems)
        if (item) LoadItemStruct(item.Get());
}

void SavingManager::LoadGuns() {
    for (const auto& gun : savedGuns)
        if (gun) LoadGunStruct(gun.Get());
}

// Each graph is ticked on both sides of "Load", so it is stepped before the event and again
// straight after it, within this call and not on a later frame.
void SavingManager::LoadBlackboards() {
    for (const auto& entry : blackBoardVariables) {
        nh::GraphOwner* graph = entry.Get();
        if (!graph) continue;
        ManualUpdateFor(graph->gameObject());
        graph->Tick();
        graph->SendEvent("Load");
        graph->Tick();
    }
}

void SavingManager::LoadMovable() {
    const KeyValueFile& file = Cache();
    if (setMovables.empty()) return;
    const auto values = LoadList<bool>(file, "MovablesState");
    for (size_t i = 0; i < setMovables.size() && i < values.size(); ++i)
        if (MoveInteractable* movable = setMovables[i].Get()) movable->SetCanMove(values[i]);
}

// Works one way only: true switches the object off, false never switches it on.
void SavingManager::LoadDeactivateIfCanMove() {
    const KeyValueFile& file = Cache();
    const auto values = LoadList<bool>(file, "DeactivateIfCanMove");
    for (size_t i = 0; i < deactivateMovables.size() && i < values.size(); ++i)
        if (MoveInteractable* movable = deactivateMovables[i].Get(); movable && values[i])
            movable->gameObject().SetActive(false);
}

// Uses one key per bottle, so bottle 2 reads "BottleFill_2". Without the key the bottle is given
// its own current amount, which keeps the fill the scene set.
void SavingManager::LoadWaterBottles() {
    const KeyValueFile& file = Cache();
    for (size_t i = 0; i < waterBottles.size(); ++i)
        if (WaterBottleInteractable* bottle = waterBottles[i].Get())
            bottle->SetFilledAmount(file.Load("BottleFill_" + std::to_string(i), bottle->filledAmount()));
}

void SavingManager::LoadLockPicks() {
    const KeyValueFile& file = Cache();
    const auto values = LoadList<float>(file, "PickLockSolveAngles");
    for (size_t i = 0; i < pickLocks.size() && i < values.size(); ++i)
        if (PickLock* lock = pickLocks[i].Get()) lock->LoadSolve(values[i]);
}

// Despite the key's name, the stored value is the active state itself: true leaves the object
// switched on and false switches it off, the opposite sense to LoadDeactivateIfCanMove.
void SavingManager::LoadInteractablesToDisable() {
    const KeyValueFile& file = Cache();
    const auto values = LoadList<bool>(file, "StateIntsToDisable");
    for (size_t i = 0; i < interactablesToDisable.size() && i < values.size(); ++i)
        if (StateInteractable* state = interactablesToDisable[i].Get()) state->gameObject().SetActive(values[i]);
}

// State 1 sends "Load1" and state 2 sends "Load2". Zero, a missing key or any other number sends
// nothing, and the puzzle stays at its start.
void SavingManager::LoadRope() {
    const KeyValueFile& file = Cache();
    nh::GameObject* rope = ropePuzzle.Get();
    if (!rope || !rope->GetComponent<nh::GraphOwner>()) return;
    const int state = file.Load("RopeState", 0);
    if (state == 2) rope->GetComponent<nh::GraphOwner>()->SendEvent("Load2");
    if (state == 1) rope->GetComponent<nh::GraphOwner>()->SendEvent("Load1");
}

// The key is the door object's name followed by "LockAgain", so renaming the object makes older
// slots read as false.
void SavingManager::LoadDoorOpenByKiller() {
    const KeyValueFile& file = Cache();
    if (DoorOpenByKiller* door = backyardDoor.Get())
        door->LockAgain = file.Load(door->gameObject().name() + "LockAgain", false);
}

// Flips only the beds stored as true and never turns one back, so it relies on the scene's beds
// standing unflipped when the load begins.
void SavingManager::LoadFlippedBeds() {
    const KeyValueFile& file = Cache();
    const auto values = LoadList<bool>(file, "FlippedBeds");
    for (size_t i = 0; i < bedInteractables.size() && i < values.size(); ++i)
        if (HideBedInteractable* bed = bedInteractables[i].Get(); bed && values[i])
            bed->FlipBed(&bed->transform(), 0.1f, 0.1f);
}

void SavingManager::LoadRandomizedPositions() {
    const KeyValueFile& file = Cache();
    const auto values = LoadList<nh::Vector3>(file, "RandomPositions");
    for (size_t i = 0; i < randomlyPlaced.size() && i < values.size(); ++i) {
        nh::Transform* placed = randomlyPlaced[i].Get();
        // The zero vector stands for an object that was gone at save time: it is not sent to the origin.
        if (!placed || values[i] == nh::Vector3{}) continue;
        // The saved world position goes in first. If the parent is a cabinet, the local position
        // is then set to zero, which overrides it and puts the object at the cabinet transform's
        // own origin.
        placed->SetPosition(values[i]);
        if (nh::Transform* parent = placed->parent();
            parent && parent->gameObject().GetComponent<CabinetsInteractable>())
            placed->SetLocalPosition(nh::Vector3{});
    }
}

// Both values are read up front, and a time of zero or less means no alarm was running, so the
// clock is left untouched.
void SavingManager::LoadSetAlarmClock() {
    const KeyValueFile& file = Cache();
    AlarmClockSet* alarm = alarmClock.Get();
    if (!alarm) return;
    const float counter = file.Load("AlarmCounter", 0.0f);
    const int time = file.Load("AlarmTime", 0);
    if (time <= 0) return;
    alarm->timeToAlarm = time;
    alarm->SetAlarm();
    // Written after SetAlarm so that the saved progress stands whatever that call does to the
    // counter. With AlarmTime 30 and AlarmCounter 12.5, the clock is set for 30 and carries on
    // from 12.5.
    alarm->counter = counter;
}

// The key joins name and list index: an insect called "Roach" at index 3 reads "Roach_3". Insects
// of one name therefore stay apart, but changing the list order breaks the match. The dead flag is
// set before LoadDeath runs.
void SavingManager::LoadBugs() {
    const KeyValueFile& file = Cache();
    for (size_t i = 0; i < bugs.size(); ++i)
        if (BugsAI* bug = bugs[i].Get(); bug && file.Load(bug->gameObject().name() + "_" + std::to_string(i), false)) {
            bug->dead = true;
            bug->LoadDeath();
        }
}

// Uses the local position, so the lift is restored relative to its parent. Without the key it is
// given its present position and does not move.
void SavingManager::LoadElevator() {
    const KeyValueFile& file = Cache();
    if (ElevatorMover* lift = elevator.Get())
        lift->transform().SetLocalPosition(file.Load("ElevatorLocation", lift->transform().localPosition()));
}

// Each pair is slot key, then blackboard variable: "MotherDead" fills "isDead" on the killer's
// graph, while "isDogDead" fills the variable of the same name on the dog's own board. A missing
// key counts as false.
void SavingManager::LoadAi() {
    const KeyValueFile& file = Cache();
    LoadGraphFlags(OrsolinFSM.Get(), file,
                   {{"MotherDead", "isDead"}, {"MotherOffTV", "OffTheTV"}, {"MotherDay3", "Day3"}});
    LoadGraphFlags(DogFSM.Get(), file,
                   {{"isDogDead", "isDead"},
                    {"isDogFree", "isFree"},
                    {"isDogBunker", "isSearchBunker"},
                    {"isDogBunkerClear", "isBunkerCleared"}});
    LoadGraphFlags(BabyFSM.Get(), file, {{"isBabyDead", "isDead"}});
}

// Characters are matched by object name, so one called "Guard" reads "hp_Guard". Without the key a
// character gets 100, whatever the scene had set.
void SavingManager::LoadHealth() {
    const KeyValueFile& file = Cache();
    for (const auto& entry : characterHealth)
        if (Humanoid::Health* health = entry.Get())
            health->LoadHealth(file.Load("hp_" + health->gameObject().name(), 100.0f));
}

void SavingManager::KeypadPuzzleLoad() {
    const KeyValueFile& file = Cache();
    nh::GraphOwner* keypad = KeypadPuzzle.Get();
    if (!keypad || !keypad->gameObject().activeInHierarchy() || !file.Load("KeypadPuzzleSolved", false)) return;
    // Loading again during the wait drops the earlier restore, so the keypad graph gets one "Load"
    // and not two.
    if (keypadRestore_) StopRoutine(keypadRestore_);
    keypadRestore_ = StartRoutine(KeypadPuzzleRestore());
}

nh::Routine SavingManager::KeypadPuzzleRestore() {
    co_await nh::WaitSeconds(6.0f);
    // The reference is looked up again after the six-second wait, because the keypad may have gone
    // in the meantime; in that case nothing is sent.
    if (nh::GraphOwner* graph = KeypadPuzzle.Get()) graph->SendEvent("Load");
    co_await nh::NextFrame();
}
