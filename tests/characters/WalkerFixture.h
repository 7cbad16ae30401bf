/*
 * Builds a complete walking character on the two-room mesh and, for task tests, a graph context
 * around it. WalkerFixture assembles the components, fills in the speed presets and steps once, so
 * a test starts with a controller already set up. WalkerTaskFixture adds the owner, the context
 * and a target, and hands out tasks to be ticked by hand.
 */
#pragma once

#include <memory>
#include <string>

#include "characters/Motor2d.h"
#include "characters/NavigationController.h"
#include "core/modes/DifficultyManager.h"
#include "engine/anim/Animator.h"
#include "engine/graph/GraphOwner.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/nav/NavFixture.h"

namespace nh::test {

// A walker on two rooms joined by a corridor: agent, body, capsule, motor and controller, with a walk
// and a run preset.
class WalkerFixture : public NavFixture {
protected:
    WalkerFixture() {
        Build(TwoRooms(true));
        GameObject& floor = Make("Floor");
        floor.transform().SetPosition({0, -0.25f, 0});
        // The box is 0.5 thick with its middle at -0.25, so its top lies at y = 0, level with the
        // mesh. The mesh alone gives the body nothing to stand on.
        floor.AddComponent<BoxCollider>().SetSize({20, 0.5f, 8});
        walker = &Make("Walker");
        // The object stays inactive while its parts are added, so the controller is enabled only
        // with its agent, motor, animator and presets in place.
        walker->SetActive(false);
        walker->transform().SetPosition({-5, 0, 0});
        walker->AddComponent<Rigidbody>();
        walker->AddComponent<CapsuleCollider>().SetCenter({0, 1, 0});
        agent = &walker->AddComponent<NavMeshAgent>();
        motor = &walker->AddComponent<Humanoid::Motor2d>();
        // Clips without root motion: the body walks at the forward blend times the preset's speed.
        std::string error;
        auto clips = AnimatorController::Parse(
            R"({"parameters": [{"name": "Forward", "type": "float"}, {"name": "Turn", "type": "float"},
                {"name": "Crouch", "type": "bool"}, {"name": "OnGround", "type": "bool"}],
                "layers": [{"name": "Base", "states": [{"name": "Grounded", "loop": true}]}]})",
            "walker", error);
        walker->AddComponent<Animator>().SetController(clips);
        controller = &walker->AddComponent<Humanoid::Agent::NavigationController>();
        Humanoid::Agent::NavigationController::NavSpeedSetting walk, run, second;
        run.Speed = Humanoid::Agent::NavigationController::SpeedNav::Run;
        run.navAgentSpeed = 4;
        run.navAgentAcceleration = 12;
        run.motor2dMoveSpeedMultiplier = 1.3f;
        run.navAgentAngularSpeed = 400;
        run.animatorSpeed = 1.5f;
        second.Speed = Humanoid::Agent::NavigationController::SpeedNav::Run;
        second.navAgentSpeed = 9;
        // The order matters: run comes before second, whose speed of 9 would show in a test if a
        // later record won. The walk record keeps its defaults.
        controller->NavSpeedSettings = {walk, run, second};
        walker->SetActive(true);
        Step();
    }
    ~WalkerFixture() override { DifficultyManager::CurrentDifficulty = DifficultyLevel::Medium; }

    GameObject* walker = nullptr;
    NavMeshAgent* agent = nullptr;
    Humanoid::Motor2d* motor = nullptr;
    Humanoid::Agent::NavigationController* controller = nullptr;
};

// The walker with a graph owner and a context for running tasks by hand, and a target to go to.
class WalkerTaskFixture : public WalkerFixture {
protected:
    WalkerTaskFixture() {
        owner = &walker->AddComponent<GraphOwner>();
        // The owner must not start a graph by itself, since the tests run the tasks.
        owner->startOnEnable = false;
        context.owner = owner;
        context.agent = walker;
        target = &Make("Target");
        // The target is about 1.8 m from the walker, in the same room, and its yaw of 90 differs
        // from the walker's so that a matched rotation shows.
        target->transform().SetPosition({-4, 0, 1.5f});
        target->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    }
    template <class T>
    std::unique_ptr<T> Task() {
        auto task = std::make_unique<T>();
        // The task keeps using the fixture's context, so it must not outlive the fixture; the
        // caller owns the task.
        task->SetContext(&context);
        return task;
    }
    GraphOwner* owner = nullptr;
    GraphContext context;
    GameObject* target = nullptr;
};

} // namespace nh::test
