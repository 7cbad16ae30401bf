/*
 * Supplies player tests with a world on injected input and with helpers that build boxes, floors
 * and a fully linked player. The constructor prepares only layer names and input maps, so a test
 * that needs no player, such as one for the look code alone, can skip SpawnPlayer. SpawnPlayer
 * fills the pointers at the end of the class and links hub, health and controller to each other.
 * Settle and HorizontalSpeed follow those pointers without a check, so they may be called only
 * after it. A second SpawnPlayer call would redirect the pointers to the new player.
 */
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/input/MobileController.h"
#include "core/modes/DifficultyManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/InjectedInputBackend.h"
#include "engine/input/InputConfig.h"
#include "engine/input/InputSystem.h"
#include "engine/object/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "player/FirstPersonController.h"
#include "player/fpsHealth.h"
#include "player/pReferences.h"
#include "tests/support/WorldFixture.h"

namespace playertest {

// The index doubles as the slot in the layer name table and as the bit number in a mask, as with 1
// << 13 for the player.
constexpr int GroundLayer = 7;
constexpr int PlayerLayer = 13;
// Everything but the player's own capsule.
constexpr int AllButPlayer = int(~(1u << PlayerLayer));

// A world with the shipped input maps on injected input, a floor, and a player built in code the way the
// Player template builds it: capsule, head, camera, item holder, hub, health and body.
class PlayerBodyFixture : public nh::test::WorldFixture {
protected:
    PlayerBodyFixture() {
        // One slot for each of the 32 bits of a layer mask; layers not named below keep an empty
        // name.
        std::vector<std::string> names(32);
        names[0] = "Default", names[6] = "Wall", names[GroundLayer] = "Ground", names[9] = "Furniture";
        names[PlayerLayer] = "Player";
        nh::LayerMask::SetNames(names);
        nh::InputConfig config;
        std::string error;
        // The variable lets the tests run from another directory; without it the path is relative
        // to the working directory.
        const char* assets = std::getenv("NH_ASSETS");
        // An ASSERT cannot be used in a constructor, so a failed load is recorded and the test
        // goes on with whatever config holds.
        EXPECT_TRUE(nh::InputConfig::LoadDirectory(std::string(assets ? assets : "assets") + "/input", config, error))
            << error;
        nh::InputSystem::Of(world()).SetConfig(std::move(config));
    }

    // Dereferences the backend unchecked, so the world must be running on injected input.
    nh::InjectedInputBackend& keys() { return *nh::InputSystem::Of(world()).injected(); }

    nh::GameObject& Box(nh::Vector3 centre, nh::Vector3 size, int layer = 0, std::string tag = "Untagged") {
        nh::GameObject& box = Make("Box");
        box.SetLayer(layer);
        box.SetTag(std::move(tag));
        box.transform().SetPosition(centre);
        box.AddComponent<nh::BoxCollider>().SetSize(size);
        return box;
    }
    // A floor whose top is at `topY`.
    nh::GameObject& Floor(std::string tag = "GroundWood", float topY = 0, nh::Vector3 size = {400, 0.2f, 400}) {
        // The box is placed by its centre, so it sinks by half its thickness: topY 0 with a
        // thickness of 0.2 gives a centre at -0.1.
        return Box({0, topY - size.y / 2, 0}, size, GroundLayer, std::move(tag));
    }

    OrsolinClone::FirstPersonController& SpawnPlayer(nh::Vector3 feet = {0, 0, 0}) {
        nh::GameObject& player = Make("Player");
        player.SetTag("Player");
        player.SetLayer(PlayerLayer);
        player.transform().SetPosition(feet);
        capsule = &player.AddComponent<nh::CharacterController>();
        capsule->SetHeight(1.8f);
        capsule->SetRadius(0.4f);
        // Half the height of 1.8, so the capsule's bottom lies at the transform's own position and
        // `feet` really is where the player stands.
        capsule->SetCenter({0, 0.9f, 0});
        nh::GameObject& headObject = Make("Head", &player.transform());
        headObject.transform().SetLocalPosition({0, 1.6f, 0});
        head = &headObject.transform();
        nh::GameObject& cameraObject = Make("Camera", &headObject.transform());
        camera = &cameraObject.AddComponent<nh::Camera>();
        camera->fieldOfView = 70;
        nh::GameObject& holderObject = Make("ItemHolder", &headObject.transform());
        holder = &holderObject.transform();
        footsteps = &player.AddComponent<nh::AudioSource>();

        // The three components are added before any link is made, because the hub points to health
        // and body and both point back to it.
        refs = &player.AddComponent<OrsolinClone::pReferences>();
        health = &player.AddComponent<OrsolinClone::fpsHealth>();
        body = &player.AddComponent<OrsolinClone::FirstPersonController>();
        refs->player = &player;
        refs->playerTransform = &player.transform();
        refs->characterController = capsule;
        refs->camera = camera;
        refs->head = head;
        refs->itemHolder = holder;
        refs->fpsHealth = health;
        refs->firstPersonController = body;
        health->r = refs;
        body->r = refs;
        body->characterController = capsule;
        body->audioSource = footsteps;
        // With the player's own layer in these masks, a probe starting at the body could hit its
        // own capsule.
        body->crouchingLayers = body->peakLayers = body->hitGroundLayers = AllButPlayer;
        return *body;
    }

    // Steps until the body stands on something (at most `frames` frames).
    bool Settle(int frames = 60) {
        for (int i = 0; i < frames; ++i) {
            Step();
            // Grounded is believed only from the fourth frame on, so the first three frames always
            // run. With `frames` at 3 or less the answer comes from the line after the loop.
            if (capsule->isGrounded() && i > 2) return true;
        }
        return capsule->isGrounded();
    }
    // Leaves out the vertical part, so falling or jumping does not count as speed.
    float HorizontalSpeed() const { return nh::Vector3{body->moveDir.x, 0, body->moveDir.z}.magnitude(); }

    nh::CharacterController* capsule = nullptr;
    nh::Transform* head = nullptr;
    nh::Transform* holder = nullptr;
    nh::Camera* camera = nullptr;
    nh::AudioSource* footsteps = nullptr;
    OrsolinClone::pReferences* refs = nullptr;
    OrsolinClone::fpsHealth* health = nullptr;
    OrsolinClone::FirstPersonController* body = nullptr;
};

} // namespace playertest
