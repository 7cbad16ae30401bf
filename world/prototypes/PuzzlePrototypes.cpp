/*
 * Start saves the log's on/off state before switching logging on, and OnDestroy puts the saved
 * state back, so the two belong together. Update polls the exit buttons each frame and hands over
 * to Leave, which loads the scene named by ReturnScene.
 */
#include "world/prototypes/PuzzlePrototypes.h"

#include "core/tables/GlobalData.h"
#include "engine/base/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/object/SceneManager.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/time/Time.h"

NH_REGISTER(PuzzlePrototypes, "PuzzlePrototypes")
    .Field("ReturnScene", &PuzzlePrototypes::ReturnScene)
    .Op("Leave", &PuzzlePrototypes::Leave);

NH_REGISTER(PuzzlePrototypesLink, "PuzzlePrototypesLink").Op("Open", &PuzzlePrototypesLink::Open);

void PuzzlePrototypes::Start() {
    logWasOn_ = nh::Log::Enabled();
    nh::Log::SetEnabled(true);
    nh::InputSystem& input = nh::InputSystem::Of(world());
    input.SetCursorLockMode(nh::CursorLockMode::None);
    input.SetCursorVisible(true);
}

void PuzzlePrototypes::OnDestroy() { nh::Log::SetEnabled(logWasOn_); }

void PuzzlePrototypes::Update() {
    const nh::InputSystem& input = nh::InputSystem::Of(world());
    // Escape (also a phone's back key); on the pad the menu button, or B where the menus' map is on.
    const nh::InputPlayer& player = input.player();
    if (input.GetKeyDown("Escape") || player.GetButtonDown("Menu") || player.GetButtonDown("MenuOff") ||
        player.GetButtonDown("UICancel"))
        Leave();
}

void PuzzlePrototypes::Leave() {
    // The flag is never reset, so a further press, or a call through the registered op, does
    // nothing and one instance asks for the load at most once.
    if (leaving_) return;
    leaving_ = true;
    nh::Log::Info("Leaving the puzzle prototypes for ", ReturnScene);
    nh::SceneManager::LoadScene(ReturnScene);
}

void PuzzlePrototypesLink::Open() {
    nh::Time::SetTimeScale(GlobalData::DefaultTimeScale);
    nh::SceneManager::LoadScene(PuzzlePrototypes::SceneName);
}
