/*
 * Gives sense tests a world with named physics layers and quick ways to place tagged boxes in it.
 * The layer names and the difficulty are global, so set-up and tear-down frame each test.
 */
#pragma once

#include <string>
#include <vector>

#include "core/hub/Message.h"
#include "core/modes/DifficultyManager.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {

// A world with the house's layer names and boxes for walls, enemies and targets.
class SensesFixture : public WorldFixture {
protected:
    static constexpr int DefaultLayer = 0;
    static constexpr int WallLayer = 6;
    static constexpr int AgentLayer = 11;
    static constexpr int PlayerLayer = 13;
    static constexpr int ScenarioCollisionLayer = 17;
    static constexpr int SightPointLayer = 18;

    // The index in the list is the layer number, so the constants above must agree with the names
    // that masks are looked up by.
    SensesFixture() {
        std::vector<std::string> names(32);
        names[WallLayer] = "Wall", names[7] = "Ground", names[8] = "Ceiling", names[9] = "Furniture";
        names[10] = "BlockSight", names[AgentLayer] = "Agent", names[12] = "Door", names[PlayerLayer] = "Player";
        names[ScenarioCollisionLayer] = "ScenarioCollision", names[SightPointLayer] = "ScenarioNoCollisionsRaycastOnly";
        LayerMask::SetNames(names);
    }
    // Both settings outlive the fixture, and the next test would otherwise inherit them.
    ~SensesFixture() override {
        LayerMask::SetNames({});
        DifficultyManager::CurrentDifficulty = DifficultyLevel::Medium;
    }

    // Turns a layer number into its mask bit: layer 6 gives 64.
    static uint32_t Bit(int layer) { return 1u << layer; }

    // The position is the middle of the box and the size its full extent, so a width of 0.6
    // reaches 0.3 to each side.
    GameObject& Box(const std::string& name, Vector3 at, int layer, Vector3 size, const char* tag = nullptr,
                    Transform* parent = nullptr) {
        GameObject& box = Make(name, parent);
        box.transform().SetPosition(at);
        box.SetLayer(layer);
        if (tag) box.SetTag(tag);
        box.AddComponent<BoxCollider>().SetSize(size);
        return box;
    }
    GameObject& Wall(Vector3 at, Vector3 size = {4, 3, 0.2f}) { return Box("Wall", at, WallLayer, size); }
};

} // namespace nh::test
