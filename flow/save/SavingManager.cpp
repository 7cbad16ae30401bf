/*
 * Gathers the state of the scene's objects into the key-value cache of the current slot and writes
 * that cache to disk after a delay. SaveGame clears the cache, runs one step per kind of object
 * and ends in ScheduleWrite, whose routine counts down delayTime and then calls SaveSynch.
 * pendingFile_ names the slot whose write is still waiting, so a flush can write it early and a
 * cancel can drop it. Values lie under fixed keys, object names or list indexes, so renaming an
 * object or reordering a list changes what an existing save means. The slot has to be selected
 * before anything is stored, since the steps write to the current cache.
 */
#include "flow/save/SavingManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "characters/Health.h"
#include "characters/graphupdate/FSMManualUpdate.h"
#include "characters/victims/VictimCreator.h"
#include "core/hub/Message.h"
#include "core/modes/DifficultyChanger.h"
#include "core/modes/DifficultyManager.h"
#include "core/modes/DifficultySceneController.h"
#include "core/save/SaveFile.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/graph/Blackboard.h"
#include "engine/graph/GraphOwner.h"
#include "engine/graph/Value.h"
#include "engine/object/GameObject.h"
#include "engine/object/Providers.h"
#include "engine/object/Transform.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/store/KeyValueFile.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "flow/hud/MetersStealth.h"
#include "flow/menus/SaveSlotMenuTasks.h"
#include "interactables/AlarmClockSet.h"
#include "interactables/Destructable.h"
#include "interactables/Document.h"
#include "interactables/DoorOpenByKiller.h"
#include "interactables/HideBedInteractable.h"
#include "interactables/KillerTrapSeams.h"
#include "interactables/LightSwitch.h"
#include "interactables/MoveInteractable.h"
#include "interactables/PickLock.h"
#include "interactables/RevolverInteractable.h"
#include "interactables/StateInteractable.h"
#include "interactables/WaterBottleInteractable.h"
#include "interactables/decl/LockpickItem.h"
#include "player/FirstPersonController.h"
#include "player/Flashlight.h"
#include "player/PoisonGas.h"
#include "player/SurvivalManager.h"
#include "player/fpsHealth.h"
#include "player/pReferences.h"
#include "world/BugsAI.h"
#include "world/lift/ElevatorMover.h"

using OrsolinClone::StateInteractable;

NH_REGISTER(SavingManager, "SavingManager")
    .Field("KeypadPuzzle", &SavingManager::KeypadPuzzle)
    .Field("characterHealth", &SavingManager::characterHealth)
    .Field("destructables", &SavingManager::destructables)
    .Field("savedIsActive", &SavingManager::savedIsActive)
    .Field("savedStates", &SavingManager::savedStates)
    .Field("savedItems", &SavingManager::savedItems)
    .Field("savedGuns", &SavingManager::savedGuns)
    .Field("puzzlesWithGraph", &SavingManager::puzzlesWithGraph)
    .Field("activesWithGraph", &SavingManager::activesWithGraph)
    .Field("setMovables", &SavingManager::setMovables)
    .Field("deactivateMovables", &SavingManager::deactivateMovables)
    .Field("blackBoardVariables", &SavingManager::blackBoardVariables)
    .Field("interactablesToDisable", &SavingManager::interactablesToDisable)
    .Field("waterBottles", &SavingManager::waterBottles)
    .Field("difficultyChangers", &SavingManager::difficultyChangers)
    .Field("randomlyPlaced", &SavingManager::randomlyPlaced)
    .Field("bugs", &SavingManager::bugs)
    .Field("BabyFSM", &SavingManager::BabyFSM)
    .Field("DogFSM", &SavingManager::DogFSM)
    .Field("OrsolinFSM", &SavingManager::OrsolinFSM)
    .Field("elevator", &SavingManager::elevator)
    .Field("ropePuzzle", &SavingManager::ropePuzzle)
    .Field("backPack", &SavingManager::backPack)
    .Field("lightMeter", &SavingManager::lightMeter)
    .Field("backyardDoor", &SavingManager::backyardDoor)
    .Field("alarmClock", &SavingManager::alarmClock)
    .Field("lightSwitchesCheck", &SavingManager::lightSwitchesCheck)
    .Field("pickLocks", &SavingManager::pickLocks)
    .Field("victimCreator", &SavingManager::victimCreator)
    .Field("flashlight", &SavingManager::flashlight)
    .Field("flashlight_pickup", &SavingManager::flashlight_pickup)
    .Field("stealthMeters", &SavingManager::stealthMeters)
    .Field("newDocumentSave", &SavingManager::newDocumentSave)
    .Field("readDocuments", &SavingManager::readDocuments)
    .Field("player", &SavingManager::player)
    .Field("bedInteractables", &SavingManager::bedInteractables)
    .Field("bulletCount", &SavingManager::bulletCount)
    .Field("bulletCountInventory", &SavingManager::bulletCountInventory)
    .Field("loadButton", &SavingManager::loadButton)
    .Field("difficultyController", &SavingManager::difficultyController)
    .Field("testBuild", &SavingManager::testBuild)
    .Field("firstVent", &SavingManager::firstVent)
    .Field("playerPositionDefault", &SavingManager::playerPositionDefault)
    .Field("BearTrap_Template", &SavingManager::BearTrap_Template)
    .Field("Safe_BearTrap_Template", &SavingManager::Safe_BearTrap_Template)
    .Field("delayTime", &SavingManager::delayTime)
    .Op("SaveGameFile", &SavingManager::SaveGameFile)
    .Op("Set_SaveFileSlot", &SavingManager::Set_SaveFileSlot)
    .Op("SaveGame", &SavingManager::SaveGame)
    .Op("SynchDelay", &SavingManager::SynchDelay)
    .Op("SaveSynch", &SavingManager::SaveSynch)
    .Op("SetNewDocumentSave", &SavingManager::SetNewDocumentSave)
    .Op("TemporarySave", &SavingManager::TemporarySave)
    .Op("TemporaryLoad", &SavingManager::TemporaryLoad)
    .Op("ClearTemporaryFile", &SavingManager::ClearTemporaryFile)
    .Op("CheckLoadButton", &SavingManager::CheckLoadButton)
    .Op("LoadSavedGame", &SavingManager::LoadSavedGame)
    .Op("LoadGame", &SavingManager::LoadGame);

namespace {

// The index is the slot number. SaveGameFile compares these names with pendingFile_, which is
// copied from SaveFile::Current, so they have to match the names SaveFile uses.
constexpr const char* SlotFiles[] = {"SaveFile", "SaveFile1", "SaveFile2"};

template <class T>
T* Present(const nh::Ref<T>& ref) {
    return ref.Get();
}

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

// A graph that does not keep the flag has it false (as a load reads a missing key), without a warning at
// every save.
bool BlackboardBool(nh::GraphOwner* graph, std::string_view name) {
    if (!graph) return false;
    // A graph that has not started yet still has its blackboard: the one set, else its object's.
    nh::Blackboard* board = graph->activeBlackboard();
    if (!board) board = graph->blackboard ? graph->blackboard.Get() : graph->GetComponent<nh::Blackboard>();
    const nh::Variable* variable = board ? board->Find(name) : nullptr;
    // A missing board, a missing variable and a null result of As<bool> all end as false, so
    // callers need no checks of their own.
    const bool* flag = variable ? variable->value.As<bool>() : nullptr;
    return flag && *flag;
}

} // namespace

SavingManager* SavingManager::Of(nh::World& world) { return nh::Providers::Of(world).Find<SavingManager>(); }

// Asked for anew by each save step instead of being kept, because SelectSlot changes which slot is
// current.
nh::KeyValueFile& SavingManager::Cache() const { return SaveFile::GetCache(); }

// Provided under two types: as SavingManager for Of, and as PendingSlotWrite, through which
// SaveFile flushes or drops the waiting write when a slot is left or deleted.
void SavingManager::Awake() {
    nh::Providers::Of(world()).Provide<SavingManager>(*this);
    nh::Providers::Of(world()).Provide<PendingSlotWrite>(*this);
}

// Each Add here has its Remove in OnDisable; a new message needs both, or a disabled manager would
// go on receiving it.
void SavingManager::OnEnable() {
    Message::SaveBearTrap.Add(this, &SavingManager::AddBearTrapToItems);
    Message::SaveGameEvent.Add(this, &SavingManager::SaveGameFile);
    Message::RemoveBearTrap.Add(this, &SavingManager::RemoveBearTrapItems);
    Message::SaveSynchDelay.Add(this, &SavingManager::SynchDelay);
    Message::ReadDocumentEvent.Add(this, &SavingManager::ReadDocument);
    CheckLoadButton();
}

void SavingManager::Start() {
    // Has to come before WarnDuplicateNames, because it may add the killer's health to
    // characterHealth, whose keys are counted there.
    FindKiller();
    WarnDuplicateNames();
    destroyedTVs = 0;
    nh::Scheduler::Run(PlayTimeCounter(), "SavingManager.playTime");
    CheckLoadButton();
}

// A save the player saw finish is written before the manager goes: a scene change, quitting (SIGTERM
// and SIGINT quit the same way) and a load request all pass through here.
void SavingManager::OnDisable() {
    FlushPendingWrite();
    Message::SaveBearTrap.Remove(this, &SavingManager::AddBearTrapToItems);
    Message::SaveGameEvent.Remove(this, &SavingManager::SaveGameFile);
    Message::RemoveBearTrap.Remove(this, &SavingManager::RemoveBearTrapItems);
    Message::SaveSynchDelay.Remove(this, &SavingManager::SynchDelay);
    Message::ReadDocumentEvent.Remove(this, &SavingManager::ReadDocument);
}

void SavingManager::OnDestroy() {
    // Does nothing when OnDisable has already written the save, since pendingFile_ is empty by
    // then.
    FlushPendingWrite();
    nh::Providers::Of(world()).Withdraw<SavingManager>(*this);
    nh::Providers::Of(world()).Withdraw<PendingSlotWrite>(*this);
}

// The killer is placed by the scene, outside the house's own objects: a scene that leaves OrsolinFSM
// empty gets the killer graph the scene provides, and the killer's health is saved with the others.
void SavingManager::FindKiller() {
    // A graph set in the scene wins. Its health is then not added here, so it is saved only if
    // characterHealth already lists it.
    if (OrsolinFSM) return;
    KillerGraphReference* killer = nh::Providers::Of(world()).Find<KillerGraphReference>();
    nh::GraphOwner* graph = killer ? killer->GetKillerFSM() : nullptr;
    if (!graph) return;
    OrsolinFSM = graph;
    Humanoid::Health* health = graph->GetComponent<Humanoid::Health>();
    // A second entry for the same health would write the same "hp_" key twice and set off the
    // duplicate warning.
    if (health && std::none_of(characterHealth.begin(), characterHealth.end(),
                               [&](const nh::Ref<Humanoid::Health>& e) { return e.Get() == health; }))
        characterHealth.emplace_back(health);
}

// Saved objects of one name share one key, and the later write wins: said once, when the scene starts.
void SavingManager::WarnDuplicateNames() const {
    // The keys counted here repeat the ones the save steps build, such as "hp_" plus the object
    // name in SaveHealth. A key changed in a save step has to be changed here too. Two listed
    // objects named "Box" give counts["Box"] = 2 and one warning.
    std::map<std::string, int> counts;
    // The lists hold game objects as well as components, so the name is found by trying both
    // casts. An empty entry fails both and is not counted.
    auto count = [&](nh::Object* object, const std::string& suffix) {
        if (auto* go = dynamic_cast<nh::GameObject*>(object))
            ++counts[go->name() + suffix];
        else if (auto* component = dynamic_cast<nh::Component*>(object))
            ++counts[component->gameObject().name() + suffix];
    };
    for (const auto& e : savedItems) count(e.Get(), "");
    for (const auto& e : savedGuns) count(e.Get(), "_reload");
    for (const auto& e : characterHealth)
        if (e) ++counts["hp_" + e->gameObject().name()];
    for (const auto& e : blackBoardVariables) count(e.Get(), "");
    for (const auto& [key, n] : counts)
        if (n > 1)
            nh::Log::Warning("SavingManager: ", n, " saved objects share the save key \"", key,
                             "\"; give them names of their own");
}

// Adds 1 after each finished one-second wait, so a second that has only begun is not yet in
// playTime. SaveHeader uses the sum for the slot label and for "ElapsedTime".
nh::Routine SavingManager::PlayTimeCounter() {
    while (true) {
        co_await nh::WaitSeconds(1.0f);
        playTime += 1;
    }
}

// currentFile keeps the number as it was given, even outside 0 to 2, so code that uses it as an
// index has to check the range first, as SaveHeader does.
void SavingManager::SelectSlot(int file) {
    currentFile = file;
    // SetCache flushes a write still waiting for the slot it leaves (through PendingSlotWrite).
    SaveFile::SetCache(file);
}

void SavingManager::SaveGameFile(int file) {
    // A save into the slot whose save still waits replaces all of it: the two make one write, as two
    // saves from the hot key do.
    const char* name = SlotFiles[file == 1 || file == 2 ? file : 0];
    // Has to run before SelectSlot: changing the cache flushes a waiting write, which would put a
    // save on disk that SaveGame is about to replace. A number other than 1 or 2 counts as slot 0
    // here.
    if (pendingFile_ == name) CancelPendingWrite(name);
    SelectSlot(file);
    SaveGame();
}

// Selects without the cancel of SaveGameFile, since no new save follows that would replace the
// waiting one.
void SavingManager::Set_SaveFileSlot(int file) { SelectSlot(file); }

std::string SavingManager::SaveLabel(int year, int month, int day, double seconds) {
    const auto total = static_cast<long long>(std::max(0.0, std::floor(seconds)));
    const long long hours = (total / 3600) % 24;
    const long long minutes = (total / 60) % 60;
    const long long secs = total % 60;
    char label[64];
    std::snprintf(label, sizeof label, "%02d/%02d/%04d - %02lld:%02lld:%02lld", month, day, year, hours, minutes, secs);
    return label;
}

void SavingManager::SaveGame() {
    nh::Log::Info("@@@@@@@@@ SAVE GAME CALLED");
    // Many steps below store nothing for an absent object, so without the clear its value from an
    // earlier save would stay in the file. Whatever has to survive a save must be stored again
    // after this line.
    Cache().Clear();
    delayTime = SynchDelaySeconds;
    SaveHeader();
    SaveResources();
    SaveActiveObjects();
    SaveDestructables();
    SaveStates();
    saveLightSwitches();
    SaveNodeGraphPuzzles();
    SaveActiveNodeGraphPuzzles();
    SaveItems();
    SaveGuns();
    // The graphs are ticked in this step and may change their variables, so SaveAi, which reads
    // blackboard flags, comes after it.
    SaveBlackboards();
    SaveMovable();
    SaveDeactivateIfCanMove();
    SaveBugs();
    SaveWaterBottles();
    SaveLockPicks();
    SaveInteractablesToDisable();
    SaveRope();
    SaveDoorOpenByKiller();
    SaveFlippedBeds();
    SaveRandomizedPositions();
    SaveSetAlarmClock();
    SaveBearTraps();
    SaveElevator();
    SaveHealth();
    SaveAi();
    if (VictimCreator* creator = victimCreator.Get()) creator->SaveVictims();
    nh::Log::Info("Save Game, reached end. About to call save stuff");
    // Gives the routine started by ScheduleWrite the full delay, whatever the steps above did to
    // delayTime.
    delayTime = SynchDelaySeconds;
    ScheduleWrite();
}

void SavingManager::SaveHeader() {
    nh::KeyValueFile& file = Cache();
    const nh::DateTime now = nh::WallClock::Now();
    char savedAt[64];
    std::snprintf(savedAt, sizeof savedAt, "%02d/%02d/%04d %02d:%02d:%02d", now.month, now.day, now.year, now.hour,
                  now.minute, now.second);
    file.Save("SavedAt", std::string(savedAt));
    // The date comes from the wall clock but the time from playTime, so the part after the dash is
    // time played, not the time of day.
    const std::string label = SaveLabel(now.year, now.month, now.day, playTime);
    const std::string difficulty(DifficultyLevelName(DifficultyManager::CurrentDifficulty));
    // The slot menu's copies of this slot's label and difficulty, by the slot last chosen here.
    using GraphTasks::SaveFileUiRefresh;
    std::string* labels[] = {&SaveFileUiRefresh::Save0, &SaveFileUiRefresh::Save1, &SaveFileUiRefresh::Save2};
    std::string* difficulties[] = {&SaveFileUiRefresh::Save0Diff, &SaveFileUiRefresh::Save1Diff,
                                   &SaveFileUiRefresh::Save2Diff};
    // A number outside 0 to 2 would read past the two arrays. The menu copies are then left alone,
    // while the file still gets its label and difficulty below.
    if (currentFile >= 0 && currentFile < 3) {
        *labels[currentFile] = label;
        *difficulties[currentFile] = difficulty;
    }
    file.Save("SaveName", label);
    file.Save("ReadDocuments", readDocuments);
    file.Save("ElapsedTime", std::floor(playTime));
    file.Save("LockPickHealth", OrsolinClone::PickLock::savedLockpickHealth);
    OrsolinClone::pReferences* refs = player.Get();
    nh::Transform* body = refs && refs->playerTransform ? refs->playerTransform.Get() : nullptr;
    // Without a playerTransform the position is taken from the object that holds the references.
    // Without a player at all, a zero position and the identity rotation are stored, so both keys
    // are still written.
    if (!body && refs) body = &refs->transform();
    file.Save("PlayerPosition", body ? body->position() : nh::Vector3{});
    file.Save("PlayerRotation", body ? body->rotation() : nh::Quaternion::identity());
    OrsolinClone::FirstPersonController* controller = refs ? refs->firstPersonController.Get() : nullptr;
    file.Save("CrouchingPlayer", controller && controller->isCrouching);
    OrsolinClone::PoisonGas* gas = refs ? refs->poisonGas.Get() : nullptr;
    file.Save("PlayerInVent", gas && gas->insideVent);
    file.Save("DifficultyLevel", difficulty);
    file.Save("newDocumentSave", newDocumentSave);
    nh::GraphOwner* baby = BabyFSM.Get();
    // Tells whether the baby's graph is running at the moment of the save; whether the baby is
    // dead is a separate flag, stored by SaveAi.
    file.Save("BabyActive", baby && baby->isRunning());
}

void SavingManager::SaveResources() {
    nh::KeyValueFile& file = Cache();
    nh::GameObject* backpackPickup = backPack.Get();
    // Having the backpack is inferred from its pickup: an inactive pickup means it was taken. An
    // empty backPack reference stores false.
    file.Save("Backpack", backpackPickup && !backpackPickup->activeSelf());
    Global::Ui::MetersStealth* meters = stealthMeters.Get();
    file.Save("LightMeterFound", meters && meters->hasLightMeter);
    nh::GameObject* meterPickup = lightMeter.Get();
    // The fixed position stands in when the scene has no light meter pickup, so the key is written
    // in either case.
    file.Save("LightMeterLocation",
              meterPickup ? meterPickup->transform().position() : nh::Vector3{212.6f, 10.7f, 39.4f});
    Flashlight* light = flashlight.Get();
    file.Save("FlashlightFound", light && light->flashlightCollected);
    file.Save("FlashlightOn", light && light->flashlightOn);
    file.Save("Bullets", RevolverInteractable::Bullets);
    file.Save("Paperclips", LockpickItem::lockpickCount);
    OrsolinClone::pReferences* refs = player.Get();
    OrsolinClone::fpsHealth* health = refs ? refs->fpsHealth.Get() : nullptr;
    // Without a player health component, 100 is stored instead of leaving the key out.
    file.Save("Health", health ? health->HealthMeter() : 100.0f);
    if (OrsolinClone::SurvivalManager* survival = OrsolinClone::SurvivalManager::instance.Get()) survival->SaveStats();
}

// Missing objects are skipped, so a value's place is its rank among the objects that exist. With
// entries A, missing, C the list has two values and C's is at index 1. Several steps below build
// their lists the same way.
void SavingManager::SaveActiveObjects() {
    std::vector<bool> values;
    for (const auto& entry : savedIsActive)
        if (nh::GameObject* object = entry.Get()) values.push_back(object->activeSelf());
    Cache().Save("ActiveStates", values);
}

void SavingManager::SaveDestructables() {
    std::vector<bool> values;
    // A destructible that no longer exists counts as destroyed, so the list keeps one value per entry.
    for (const auto& entry : destructables) values.push_back(entry ? entry->damaged : true);
    Cache().Save("DestroyedObjects", values);
}

// Two parallel lists: index i in both belongs to the same interactable. A missing one is left out
// of both, and one without a used item still adds an entry to the second list, so the lengths stay
// equal.
void SavingManager::SaveStates() {
    std::vector<int> states;
    std::vector<std::string> itemsUsed;
    for (const auto& entry : savedStates) {
        StateInteractable* state = entry.Get();
        if (!state) continue;
        states.push_back(state->stateIndexCurrent);
        itemsUsed.push_back(state->ItemUsed ? state->ItemUsed->gameObject().name() : std::string());
    }
    Cache().Save("CurrentStates", states);
    Cache().Save("ItemsUsedInStates", itemsUsed);
}

void SavingManager::saveLightSwitches() {
    std::vector<bool> values;
    for (const auto& entry : lightSwitchesCheck)
        if (LightSwitch* light = entry.Get()) values.push_back(light->Toggle);
    Cache().Save("LightSwitchesStates", values);
}

void SavingManager::SaveNodeGraphPuzzles() {
    std::vector<bool> values;
    for (const auto& entry : puzzlesWithGraph) {
        nh::GameObject* puzzle = entry.Get();
        if (!puzzle) continue;
        const StateInteractable* state = puzzle->GetComponent<StateInteractable>();
        // Any state other than 0 counts as true, so states 1 and 2 are stored alike. A puzzle
        // without a StateInteractable stores false and keeps its place in the list.
        values.push_back(state && state->stateIndexCurrent != 0);
    }
    Cache().Save("NodeGraphPuzzles", values);
}

void SavingManager::SaveActiveNodeGraphPuzzles() {
    std::vector<bool> values;
    for (const auto& entry : activesWithGraph)
        if (nh::GameObject* object = entry.Get()) values.push_back(object->activeSelf());
    Cache().Save("ActiveNodeGraphs", values);
}

// Items are stored one by one under their object names instead of in a list, so their order in
// savedItems does not matter but their names do.
void SavingManager::SaveItems() {
    for (const auto& entry : savedItems)
        if (nh::GameObject* item = entry.Get()) SaveItemStruct(item);
}

void SavingManager::SaveGuns() {
    for (const auto& entry : savedGuns)
        if (RevolverInteractable* gun = entry.Get()) SaveGunStruct(gun);
}

// Each graph stores its own values into the slot file while it handles "Save"; a graph resting in a
// far room is woken for it first.
void SavingManager::SaveBlackboards() {
    for (const auto& entry : blackBoardVariables) {
        nh::GraphOwner* graph = entry.Get();
        if (!graph) continue;
        if (FSMManualUpdate* manual = graph->GetComponent<FSMManualUpdate>()) manual->TempManualUpdate();
        // Brings the graph up to date before the event, so that it handles "Save" from its present
        // state.
        graph->Tick();
        graph->SendEvent("Save");
        // Lets the graph act on the event within this call, so its values can be in the cache
        // before ScheduleWrite starts the countdown.
        graph->Tick();
    }
}

void SavingManager::SaveMovable() {
    std::vector<bool> values;
    for (const auto& entry : setMovables)
        if (OrsolinClone::MoveInteractable* movable = entry.Get()) values.push_back(movable->canMove);
    Cache().Save("MovablesState", values);
}

// Reads the same canMove flag as SaveMovable, but for a list of its own and under a key of its
// own, so an object may stand in both lists.
void SavingManager::SaveDeactivateIfCanMove() {
    std::vector<bool> values;
    for (const auto& entry : deactivateMovables)
        if (OrsolinClone::MoveInteractable* movable = entry.Get()) values.push_back(movable->canMove);
    Cache().Save("DeactivateIfCanMove", values);
}

// The index keeps bugs of one name apart: "Roach" at index 3 is stored as "Roach_3". It counts
// missing entries too, so a bug that is gone does not shift the keys of those after it.
void SavingManager::SaveBugs() {
    for (size_t i = 0; i < bugs.size(); ++i)
        if (BugsAI* bug = bugs[i].Get()) Cache().Save(bug->gameObject().name() + "_" + std::to_string(i), bug->dead);
}

// The key is made from the list index alone, "BottleFill_0" for the first, so bottles can be
// renamed freely but not reordered without changing what old saves mean.
void SavingManager::SaveWaterBottles() {
    for (size_t i = 0; i < waterBottles.size(); ++i)
        if (OrsolinClone::WaterBottleInteractable* bottle = waterBottles[i].Get())
            Cache().Save("BottleFill_" + std::to_string(i), bottle->filledAmount());
}

void SavingManager::SaveLockPicks() {
    std::vector<float> values;
    for (const auto& entry : pickLocks)
        if (OrsolinClone::PickLock* lock = entry.Get()) values.push_back(lock->solveAngle);
    Cache().Save("PickLockSolveAngles", values);
}

// True stands for state 0, the reverse of the test in SaveNodeGraphPuzzles.
void SavingManager::SaveInteractablesToDisable() {
    std::vector<bool> values;
    for (const auto& entry : interactablesToDisable)
        if (StateInteractable* state = entry.Get()) values.push_back(state->stateIndexCurrent == 0);
    Cache().Save("StateIntsToDisable", values);
}

// Without a rope object the key is left out; a rope object without a StateInteractable stores 0.
void SavingManager::SaveRope() {
    nh::GameObject* rope = ropePuzzle.Get();
    if (!rope) return;
    const StateInteractable* state = rope->GetComponent<StateInteractable>();
    Cache().Save("RopeState", state ? state->stateIndexCurrent : 0);
}

void SavingManager::SaveDoorOpenByKiller() {
    // The key joins the object name and "LockAgain" without a separator: a door named "BackDoor"
    // gives "BackDoorLockAgain".
    if (OrsolinClone::DoorOpenByKiller* door = backyardDoor.Get())
        Cache().Save(door->gameObject().name() + "LockAgain", door->LockAgain);
}

void SavingManager::SaveFlippedBeds() {
    std::vector<bool> values;
    for (const auto& entry : bedInteractables)
        if (OrsolinClone::HideBedInteractable* bed = entry.Get()) values.push_back(bed->flipped);
    Cache().Save("FlippedBeds", values);
}

// A missing entry stores a zero vector instead of being skipped, so index i in the file stays
// index i in randomlyPlaced.
void SavingManager::SaveRandomizedPositions() {
    std::vector<nh::Vector3> values;
    for (const auto& entry : randomlyPlaced) values.push_back(entry ? entry->position() : nh::Vector3{});
    Cache().Save("RandomPositions", values);
}

// An alarm that is not set stores -1 under both keys, so a reader can tell it from a set one
// without a third key. Without an alarm clock neither key is written.
void SavingManager::SaveSetAlarmClock() {
    AlarmClockSet* alarm = alarmClock.Get();
    if (!alarm) return;
    Cache().Save("AlarmCounter", alarm->isSet ? alarm->counter : -1.0f);
    Cache().Save("AlarmTime", alarm->isSet ? alarm->timeToAlarm : -1);
}

// This is the position relative to the lift's parent, unlike the player's, so it has to be put
// back as a local position.
void SavingManager::SaveElevator() {
    if (ElevatorMover* lift = elevator.Get()) Cache().Save("ElevatorLocation", lift->transform().localPosition());
}

void SavingManager::SaveHealth() {
    for (const auto& entry : characterHealth)
        if (Humanoid::Health* health = entry.Get())
            Cache().Save("hp_" + health->gameObject().name(), health->HealthMeter);
}

// BlackboardBool answers false for a missing graph, so each of these keys is written in every
// save. The killer's flags go under keys that begin with "Mother", and some dog keys differ from
// their variables: "isDogBunker" holds "isSearchBunker".
void SavingManager::SaveAi() {
    nh::KeyValueFile& file = Cache();
    nh::GraphOwner* killer = OrsolinFSM.Get();
    const bool dead = BlackboardBool(killer, "isDead");
    const bool offTv = BlackboardBool(killer, "OffTheTV");
    const bool day3 = BlackboardBool(killer, "Day3");
    nh::Log::Info("Orsolin dead: ", TrueFalse(dead));
    nh::Log::Info("Orsolin off Tv: ", TrueFalse(offTv));
    nh::Log::Info("Orsolin day 3: ", TrueFalse(day3));
    file.Save("MotherDead", dead);
    file.Save("MotherOffTV", offTv);
    file.Save("MotherDay3", day3);
    nh::GraphOwner* dog = DogFSM.Get();
    file.Save("isDogDead", BlackboardBool(dog, "isDead"));
    file.Save("isDogFree", BlackboardBool(dog, "isFree"));
    file.Save("isDogBunker", BlackboardBool(dog, "isSearchBunker"));
    file.Save("isDogBunkerClear", BlackboardBool(dog, "isBunkerCleared"));
    file.Save("isBabyDead", BlackboardBool(BabyFSM.Get(), "isDead"));
    file.Save("TVsDestroyed", destroyedTVs);
}

void SavingManager::ScheduleWrite() {
    // The name is copied now because the current slot may change before the write; SaveSynch
    // compares the two.
    pendingFile_ = SaveFile::Current;
    // Stopping the earlier countdown makes two saves in quick succession end in one write, with
    // the delay counted from the later one.
    if (synchRoutine_) StopRoutine(synchRoutine_);
    synchRoutine_ = {};
    if (!gameObject().activeInHierarchy()) {
        // A manager that cannot run routines writes at once rather than never.
        FlushPendingWrite();
        return;
    }
    synchRoutine_ = StartRoutine(SynchAfterDelay());
}

// Only moves the deadline. A waiting routine sees the new value at its next check; when none is
// waiting, no write is started.
void SavingManager::SynchDelay() { delayTime = SynchDelaySeconds; }

nh::Routine SavingManager::SynchAfterDelay() {
    while (delayTime > 0) {
        // Unscaled time keeps the countdown going while the game's time scale is 0, as in a paused
        // menu. With 1 s left and frames of 0.25 s, the loop waits four more frames, unless
        // SynchDelay refills delayTime meanwhile.
        delayTime -= nh::Time::unscaledDeltaTime();
        synchReady = false;
        co_await nh::EndOfFrame();
    }
    nh::Log::Info("Waited the delayTime, now going to sync");
    SaveSynch();
    // Stays true until the next frame only, as a short signal that the write was made. A write
    // through FlushPendingWrite does not raise it.
    synchReady = true;
    delayTime = SynchDelaySeconds;
    co_await nh::NextFrame();
    synchReady = false;
    // The slot's file may have just come into being, so the load button can become usable after a
    // first save.
    CheckLoadButton();
    co_await nh::NextFrame();
    // Cleared last, so a save made during the two frames above still finds the handle and stops
    // this routine. It therefore cannot wipe the handle of a newer countdown.
    synchRoutine_ = {};
}

// pendingFile_ is the one record of a waiting write: ScheduleWrite fills it, SaveSynch and
// CancelPendingWrite empty it.
bool SavingManager::HasPendingWrite() const { return !pendingFile_.empty(); }

void SavingManager::SaveSynch() {
    nh::Log::Info("Save Synch Called");
    // What gets written is the current cache, not the slot named in pendingFile_. If the two
    // differ, the waiting save is no longer what goes to disk, and the log says so.
    if (!pendingFile_.empty() && pendingFile_ != SaveFile::Current)
        nh::Log::Warning("SavingManager: the save of ", pendingFile_, " was replaced before it was written");
    // Emptied before the write, so HasPendingWrite already answers false while the file is being
    // written.
    pendingFile_.clear();
    SaveFile::SyncCache_Save();
}

void SavingManager::FlushPendingWrite() {
    if (!HasPendingWrite()) return;
    // Without the stop, the countdown would run on and write the same save a second time.
    if (synchRoutine_) StopRoutine(synchRoutine_);
    synchRoutine_ = {};
    nh::Log::Info("SavingManager: writing the waiting save of ", pendingFile_, " now");
    SaveSynch();
    // The stopped routine can no longer do its closing steps, so the delay, the flag and the load
    // button are brought up to date here.
    delayTime = SynchDelaySeconds;
    synchReady = false;
    CheckLoadButton();
}

// A suspended game may be ended by the system without a quit.
void SavingManager::OnApplicationPause(bool paused) {
    if (paused) FlushPendingWrite();
}

void SavingManager::CancelPendingWrite(std::string_view fileName) {
    // A request that names another slot leaves the waiting write alone. Only the write is dropped;
    // the values in the cache stay.
    if (pendingFile_.empty() || pendingFile_ != fileName) return;
    if (synchRoutine_) StopRoutine(synchRoutine_);
    synchRoutine_ = {};
    pendingFile_.clear();
    delayTime = SynchDelaySeconds;
    nh::Log::Info("SavingManager: the waiting save of ", fileName, " is dropped with its file");
}

void SavingManager::DeleteSaveFile(std::string_view fileName) {
    // SaveFile::DeleteFile drops the waiting write itself (through PendingSlotWrite).
    SaveFile::DeleteFile(fileName);
    // Deleting the last slot file has to turn the load button off.
    CheckLoadButton();
}

void SavingManager::SetNewDocumentSave(bool value) {
    newDocumentSave = value;
    // Puts the value into the cache at once but starts no disk write. SaveHeader stores the member
    // again, because SaveGame clears the cache.
    Cache().Save("newDocumentSave", value);
}

// Documents are told apart by DocName, so reading one again adds nothing, and two documents with
// one name count as one. HasReadDocument compares the same way.
void SavingManager::ReadDocument(Data::Document* doc, bool) {
    if (!doc) return;
    if (std::find(readDocuments.begin(), readDocuments.end(), doc->DocName) == readDocuments.end())
        readDocuments.push_back(doc->DocName);
}

bool SavingManager::HasReadDocument(const Data::Document* doc) const {
    return doc && std::find(readDocuments.begin(), readDocuments.end(), doc->DocName) != readDocuments.end();
}

// Parks the list in the achievement file, which SaveGame does not clear and which belongs to no
// slot, so it outlasts a change of slot or scene.
void SavingManager::TemporarySave() {
    SaveFile::GetAchievementFile().Save("TEMPReadDocuments", readDocuments);
    SaveFile::SyncAchievement();
}

// Replaces the list in memory instead of merging into it, and can be used once per TemporarySave:
// the parked copy is emptied right after, so a second call leaves readDocuments empty.
void SavingManager::TemporaryLoad() {
    readDocuments = SaveFile::GetAchievementFile().Load("TEMPReadDocuments", std::vector<std::string>{});
    ClearTemporaryFile();
}

void SavingManager::ClearTemporaryFile() {
    SaveFile::GetAchievementFile().Save("TEMPReadDocuments", std::vector<std::string>{});
    SaveFile::SyncAchievement();
}

// One existing file among the three slots is enough to enable the button. The result is not kept
// current by itself, so whatever writes or deletes a slot file has to call this afterwards.
void SavingManager::CheckLoadButton() {
    nh::Button* button = loadButton.Get();
    if (!button) return;
    button->interactable = std::any_of(std::begin(SlotFiles), std::end(SlotFiles),
                                       [](const char* name) { return SaveFile::FileExists(name); });
}
