/*
 * Runs the title scene: it frees the cursor, turns on the menu input maps and then either waits
 * for the player or goes straight on into a new game. A chosen slot is selected and checked first,
 * and a delayed routine then loads its scene, so a slot that fails the check leaves the title up.
 * Quitting the house loads this scene again with time running.
 */
#include "flow/menus/TitleMenu.h"

#include <string>

#include "core/save/SaveFile.h"
#include "core/tables/Tags.h"
#include "engine/base/Log.h"
#include "engine/base/StaticResets.h"
#include "engine/graph/GraphOwner.h"
#include "engine/graph/TaskRegistry.h"
#include "engine/input/InputPlayer.h"
#include "engine/input/InputSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/SceneManager.h"
#include "engine/object/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "flow/menus/SaveSlotMenuTasks.h"
#include "flow/save/SavingManager.h"

NH_STATIC_RESTORE(TitleMenu, Session, TitleMenu::NewGameAtOnce);

NH_REGISTER(TitleMenu, "TitleMenu").Field("newGame", &TitleMenu::newGame).Op("LoadSlot", &TitleMenu::LoadSlot);

void TitleMenu::Start() {
    nh::InputSystem& input = nh::InputSystem::Of(world());
    input.SetCursorLockMode(nh::CursorLockMode::None);
    input.SetCursorVisible(true);
    // The menu maps move the selection with the stick and the pad's cross, and confirm with its button.
    input.player().SetMapsEnabled(true, Tags::MenuMaps);
    if (!NewGameAtOnce) return;
    // Cleared before the new game starts, so that coming back to the title later does not start
    // another one.
    NewGameAtOnce = false;
    // Into the first free slot; with all three taken, the slot in use stays selected and nothing is
    // written until the player saves.
    if (GraphTasks::StartNewGame::Prepare(-1) < 0)
        nh::Log::Info("New game: every slot holds a game; saves go to ", SaveFile::Current, " when made");
    if (nh::GraphOwner* graph = newGame.Get())
        graph->SendEvent("NewGame");
    else
        nh::Log::Warning("TitleMenu: no NewGame graph to start the new game with");
}

void TitleMenu::LoadSlot(int slot) {
    if (slot < 0 || slot > 2) {
        nh::Log::Error("TitleMenu.LoadSlot: slot ", slot, " is not one of 0, 1 and 2");
        return;
    }
    // CheckSlot takes no slot number, so the slot has to be selected before it can be checked.
    SaveFile::SetCache(slot);
    std::string error;
    if (!SaveFile::CheckSlot(error)) {
        nh::Log::Error(error);
        return;
    }
    // A second choice made during the delay replaces the first, so at most one load is pending.
    if (loadRequest_) StopRoutine(loadRequest_);
    loadRequest_ = StartRoutine(LoadRequest());
}

nh::Routine TitleMenu::LoadRequest() {
    co_await nh::WaitRealSeconds(SavingManager::LoadRequestSeconds);
    nh::Scheduler::KillAll();
    SavingManager::CheckPoint = 2;
    nh::SceneManager::LoadScene(SavingManager::LoadSceneBuildIndex, nh::LoadSceneMode::Single);
}

namespace GraphTasks {

void QuitToTitle::OnExecute() {
    nh::Scheduler::KillAll();
    // A house left while paused would otherwise hand its stopped time on to the title.
    nh::Time::SetTimeScale(1);
    nh::SceneManager::LoadScene(TitleMenu::SceneName);
    EndAction(true);
}

NH_REGISTER_TASKS(TitleMenu) { nh::TaskRegistry::Action<QuitToTitle>("QuitToTitle"); }

} // namespace GraphTasks
