#pragma once

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>

#include "characters/NavigationController.h"
#include "characters/SightDetectable.h"
#include "engine/graph/Blackboard.h"
#include "engine/graph/GraphOwner.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "player/FirstPersonController.h"
#include "player/fpsHealth.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {

// The shipped house with its killer, and the handles the killer's scenarios drive: the player's body, health and
// sight, the killer's graph and navigation, ways to set both down and to play until the killer's graph gets
// somewhere.
class KillerScenario : public HouseScenario {
protected:
    void EnterHouse(bool inEnglish = false) {
        withKiller = true;
        if (inEnglish)
            LoadHouseInEnglish();
        else
            LoadHouse();
        player = GameObject::Find("Player");
        killer = GameObject::Find("Killer");
        ASSERT_TRUE(player && killer);
        body = player->GetComponent<OrsolinClone::FirstPersonController>();
        health = player->GetComponent<OrsolinClone::fpsHealth>();
        sight = player->GetComponent<Detectable::SightDetectable>();
        graph = killer->GetComponent<GraphOwner>();
        controller = killer->GetComponent<Humanoid::Agent::NavigationController>();
        ASSERT_TRUE(body && health && sight && graph && controller);
        Play(0.3f);
    }

    Blackboard& board() { return *graph->activeBlackboard(); }
    // The innermost state: the round's own states ("Prowl", "Patrol0", "Patrol1"...) read as "Patrol".
    std::string State() const {
        const std::string name = graph->currentStateName();
        return name == "Prowl" || name.rfind("Patrol", 0) == 0 ? "Patrol" : name;
    }
    // Plays until `done` holds (true) or the time runs out (false).
    bool PlayUntil(const std::function<bool()>& done, float seconds) {
        for (float t = 0; t < seconds; t += Frame) {
            Step(Frame);
            if (done()) return true;
        }
        return false;
    }
    bool PlayUntilState(const std::string& state, float seconds) {
        return PlayUntil([&] { return State() == state; }, seconds);
    }

    // The killer warped to `feet` looking along `yaw`, its graph restarted on a round whose first point is
    // `first` (its feet when not given) with `wait` seconds there.
    void RestartKillerRound(Vector3 feet, float yaw, float wait, std::optional<Vector3> first = std::nullopt) {
        Transform& point = world().CreateObject("KillerFirstPoint").transform();
        point.SetPositionAndRotation(first.value_or(feet), Quaternion::Euler({0, yaw, 0}));
        board().Set("PatrolPt0", Ref<Transform>(&point));
        board().Set("PatrolWait", wait);
        if (first) {
            Transform& start = world().CreateObject("KillerStart").transform();
            start.SetPositionAndRotation(feet, Quaternion::Euler({0, yaw, 0}));
            controller->WarpTo(start, true);
        } else {
            controller->WarpTo(point, true);
        }
        graph->RestartGraph();
    }
    // The player set down facing the killer.
    void PlayerAt(Vector3 feet) {
        player->transform().SetPosition(feet);
        const Vector3 to = killer->transform().position() - feet;
        player->transform().SetRotation(
            Quaternion::Euler({0, std::atan2(to.x, to.z) * 180 / std::numbers::pi_v<float>, 0}));
        Step(Frame);
    }
    // Out of the house, off its floor and unlit: nowhere the killer can see or walk to.
    void PlayerGone() {
        sight->canScanIllumination = false;
        player->transform().SetPosition({40, 0, 40});
        Step(Frame);
    }

    GameObject* player = nullptr;
    GameObject* killer = nullptr;
    OrsolinClone::FirstPersonController* body = nullptr;
    OrsolinClone::fpsHealth* health = nullptr;
    Detectable::SightDetectable* sight = nullptr;
    GraphOwner* graph = nullptr;
    Humanoid::Agent::NavigationController* controller = nullptr;
};

} // namespace nh::test
