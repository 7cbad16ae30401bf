/*
 * Enter and Leave are a guarded pair around inUse: each returns at once when the cabinet is
 * already in the state it would set, so a repeated call raises no second mode change.
 */
#include "world/maze/ArcadeCabinet.h"

#include "core/hub/Message.h"
#include "engine/reflect/TypeRegistry.h"
#include "interactables/StateInteractable.h"
#include "world/maze/ZuvManager.h"

NH_REGISTER(ArcadeCabinet, "ArcadeCabinet")
    .Field("manager", &ArcadeCabinet::manager)
    .Field("interactable", &ArcadeCabinet::interactable)
    .Op("Enter", &ArcadeCabinet::Enter)
    .Op("Leave", &ArcadeCabinet::Leave);

void ArcadeCabinet::Enter() {
    if (inUse) return;
    inUse = true;
    Message::PlayerStateChangeEvent.Raise(OrsolinClone::PlayerMode::ArcadeGame);
    if (ZuvManager* game = manager.Get()) game->InputToggle(true);
}

void ArcadeCabinet::Leave() {
    if (!inUse) return;
    inUse = false;
    // Input goes first, so the mini-game has lost it before the house's player is back in Normal
    // mode.
    if (ZuvManager* game = manager.Get()) game->InputToggle(false);
    Message::PlayerStateChangeEvent.Raise(OrsolinClone::PlayerMode::Normal);
    if (OrsolinClone::StateInteractable* prompt = interactable.Get()) prompt->StateSetNoEvent(0);
}
