/*
 * Builds a player that is fully wired but still inactive, so that a test or derived fixture can
 * adjust any part before it wakes. Begin then sets the starting state, activates the player and
 * steps one frame; after that a test drives it with Press and the stepping functions of
 * WorldFixture. The parts find each other through the shared references object, which is filled in
 * once all of them exist.
 */
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "core/hub/Message.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipGenerator.h"
#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputSystem.h"
#include "engine/object/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "player/FirstPersonController.h"
#include "player/InteractionSystem.h"
#include "player/Inventory.h"
#include "player/PlayerStates.h"
#include "player/SurvivalManager.h"
#include "player/fpsHealth.h"
#include "player/pReferences.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {

// The player as the mode machine sees it, on a floor: body, capsule, head, camera, item holder, the
// reference hub, the look-at interaction and inventory as they stand today, a survival manager and the
// game's own input maps. Keys are pressed through the injected input back end.
class ModeRig : public WorldFixture {
protected:
    using States = OrsolinClone::PlayerStates::States;

    ModeRig() : input(&InputSystem::Of(world())) {
        // The maps are loaded before any object is made, so they are in place when the player's
        // parts start.
        input->SetConfig(LoadInput());

        GameObject& floor = Make("Floor");
        // The box is one unit high and centred at -0.5, which puts its top at y = 0, where the
        // player stands.
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().SetSize({40, 1, 40});

        GameObject& survivalObject = Make("Survival");
        survival = &survivalObject.AddComponent<OrsolinClone::SurvivalManager>();
        // Set by hand for every rig, so that code using the static instance meets this world's
        // manager and not one from an earlier test.
        OrsolinClone::SurvivalManager::instance = survival;

        player = &Make("Player");
        player->SetTag("Player");
        // Switched off before the components are added; otherwise they could wake one by one with
        // their references still empty.
        player->SetActive(false);
        capsule = &player->AddComponent<CharacterController>();
        capsule->SetCenter({0, 1, 0});
        refs = &player->AddComponent<OrsolinClone::pReferences>();
        body = &player->AddComponent<OrsolinClone::FirstPersonController>();
        interaction = &player->AddComponent<OrsolinClone::InteractionSystem>();
        inventory = &player->AddComponent<OrsolinClone::Inventory>();
        health = &player->AddComponent<OrsolinClone::fpsHealth>();
        states = &player->AddComponent<OrsolinClone::PlayerStates>();
        rustle = &player->AddComponent<AudioSource>();
        rustle->clip = ClipGenerator::Noise("rustle", 5.0f);
        head = &Make("Head", &player->transform()).transform();
        head->SetLocalPosition({0, 1.6f, 0});
        GameObject& cameraObject = Make("Camera", head);
        cameraObject.SetTag("MainCamera");
        camera = &cameraObject.AddComponent<Camera>();
        holder = &Make("ItemHolder", head).transform();

        refs->player = player;
        refs->playerTransform = &player->transform();
        refs->characterController = capsule;
        refs->camera = camera;
        refs->head = head;
        refs->itemHolder = holder;
        refs->playerStates = states;
        refs->firstPersonController = body;
        refs->interactionSystem = interaction;
        refs->inventory = inventory;
        refs->fpsHealth = health;
        // The inventory's own reference is not set here: a fixture that needs it, such as
        // InventoryTest, sets it in its constructor, still ahead of Begin.
        body->r = refs;
        health->r = refs;
        states->r = refs;
        states->hidingAudioSource = rustle;
    }

    // Wakes the player and lets every part start.
    void Begin(States start = States::Normal) {
        // Must come before the activation, so that the state machine wakes with the requested
        // state.
        states->startState = start;
        player->SetActive(true);
        Step();
    }

    // Presses and releases a key over two frames.
    void Press(const std::string& key) {
        // Down and up get a frame each; within a single frame the press could be over before any
        // part had looked at the key.
        input->injected()->KeyDown(key);
        Step();
        input->injected()->KeyUp(key);
        Step();
    }

    bool MapOn(const char* category) const {
        return input->player().IsMapEnabled(ControllerType::Keyboard, 0, category);
    }

    static InputConfig LoadInput() {
        InputConfig config;
        std::string error;
        // Without the variable the path is relative to the working directory, so the tests then
        // have to run from a folder that contains "assets".
        const char* assets = std::getenv("NH_ASSETS");
        const std::string folder = std::string(assets ? assets : "assets") + "/input";
        // ADD_FAILURE marks the test as failed but carries on, because a fatal assertion cannot be
        // used in a function that returns a value. The config is returned as far as it was loaded.
        if (!InputConfig::LoadDirectory(folder, config, error)) ADD_FAILURE() << error;
        return config;
    }

    // Plain pointers to parts of the test world, filled in by the constructor; the rig does not
    // delete them.
    InputSystem* input = nullptr;
    OrsolinClone::SurvivalManager* survival = nullptr;
    GameObject* player = nullptr;
    CharacterController* capsule = nullptr;
    OrsolinClone::pReferences* refs = nullptr;
    OrsolinClone::FirstPersonController* body = nullptr;
    OrsolinClone::InteractionSystem* interaction = nullptr;
    OrsolinClone::Inventory* inventory = nullptr;
    OrsolinClone::fpsHealth* health = nullptr;
    OrsolinClone::PlayerStates* states = nullptr;
    AudioSource* rustle = nullptr;
    Transform* head = nullptr;
    Camera* camera = nullptr;
    Transform* holder = nullptr;
};

} // namespace nh::test
