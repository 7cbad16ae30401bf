/*
 * Polls two input actions of player 0 and hands them to a SavingManager, the referenced one or
 * else the world's own.
 */
#include "flow/save/SaveHotKey.h"

#include "engine/input/InputPlayer.h"
#include "engine/input/InputSystem.h"
#include "engine/reflect/TypeRegistry.h"
#include "flow/save/SavingManager.h"

NH_REGISTER(SaveHotKey, "SaveHotKey").Field("saveManager", &SaveHotKey::saveManager);

void SaveHotKey::Update() {
    nh::InputPlayer* player = nh::InputSystem::Of(world()).GetPlayer(0);
    if (!player) return;
    const bool save = player->GetButtonDown("SaveHotKey");
    const bool load = player->GetButtonDown("LoadHotKey");
    if (!save && !load) return;
    // A scene that left the field empty still gets its own save system.
    SavingManager* manager = saveManager ? saveManager.Get() : SavingManager::Of(world());
    // With no manager in the field or the world, the key press is dropped without a message.
    if (!manager) return;
    if (save) manager->SaveGame();
    if (load) manager->LoadSavedGame();
}
