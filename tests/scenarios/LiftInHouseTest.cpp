#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "characters/NavigationController.h"
#include "characters/links/AgentLinkMover.h"
#include "engine/graph/GraphOwner.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/OffMeshLink.h"
#include "engine/ui/Graphic.h"
#include "player/FirstPersonController.h"
#include "player/InteractionSystem.h"
#include "tests/scenarios/HouseScenario.h"
#include "world/lift/ElevatorMover.h"

namespace nh::test {
namespace {

using Humanoid::Agent::NavigationController;
using OrsolinClone::FirstPersonController;
using OrsolinClone::InteractionSystem;

// The lift hall behind the pantry, its platform in the shaft up to the loft (a landing and an attic,
// with a vent hole dropping into the vent room). The killer's own graph is stopped so that the test
// alone tells it where to go; it gets there by its navigation, links and lift.
class LiftInHouseTest : public HouseScenario {
protected:
    void Enter() {
        withKiller = true;
        LoadHouseInEnglish();
        player = GameObject::Find("Player");
        killer = GameObject::Find("Killer");
        ASSERT_TRUE(player && killer);
        body = player->GetComponent<FirstPersonController>();
        look = player->GetComponent<InteractionSystem>();
        ASSERT_TRUE(body && look);
        prompt = look->interactionTextPsx.Get();
        GameObject* platform = GameObject::Find("LiftPlatform");
        ASSERT_NE(platform, nullptr);
        lift = platform->GetComponent<ElevatorMover>();
        liftGraph = platform->GetComponent<GraphOwner>();
        controller = killer->GetComponent<NavigationController>();
        agent = killer->GetComponent<NavMeshAgent>();
        mover = killer->GetComponent<AgentLinkMover>();
        ASSERT_TRUE(lift && liftGraph && controller && agent && mover);
        killer->GetComponent<GraphOwner>()->StopGraph();
        Play(0.5f);
    }
    void StandAndLookAt(Vector3 feet, Vector3 target) {
        player->transform().SetPosition(feet);
        Step(Frame);
        LookAt(target);
    }
    void LookAt(Vector3 target) {
        const Vector3 to = target - body->head()->position();
        const float yaw = std::atan2(to.x, to.z) * 180 / std::numbers::pi_v<float>;
        const float pitch = -std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z)) * 180 / std::numbers::pi_v<float>;
        player->transform().SetRotation(Quaternion::Euler({0, yaw, 0}));
        body->mouseLook.cameraTargetRot = Quaternion::Euler({pitch, 0, 0});
        Play(0.3f);
    }
    void PutKillerAt(Vector3 at) {
        controller->StopFollow();
        agent->SetEnabled(false);
        killer->transform().SetPosition(at);
        agent->SetEnabled(true);
        Play(0.2f);
    }
    float PlatformHeight() const { return lift->transform().position().y; }

    GameObject* player = nullptr;
    GameObject* killer = nullptr;
    FirstPersonController* body = nullptr;
    InteractionSystem* look = nullptr;
    Text* prompt = nullptr;
    ElevatorMover* lift = nullptr;
    GraphOwner* liftGraph = nullptr;
    NavigationController* controller = nullptr;
    NavMeshAgent* agent = nullptr;
    AgentLinkMover* mover = nullptr;
};

TEST_F(LiftInHouseTest, ThePlayerRidesTheLiftUpAndTheKillerChasingRidesItAfterThemToTheLoft) {
    Enter();
    EXPECT_EQ(liftGraph->currentStateName(), "Bottom");
    GameObject* button = GameObject::Find("LiftRideButton");
    ASSERT_NE(button, nullptr);
    // Walks from the hall onto the deck and turns to the button.
    StandAndLookAt({13.3f, 0, 5.2f}, {13.3f, 1.6f, 9.0f});
    keys().KeyDown("W");
    Play(1.2f);
    keys().KeyUp("W");
    Play(0.3f);
    ASSERT_GT(player->transform().position().z, 6.9f) << "on the deck";
    LookAt(button->transform().position());
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text, "Ride the lift");
    Press("E");
    EXPECT_EQ(liftGraph->currentStateName(), "GoingUp");
    // The killer, in the vent room next door, starts after the player.
    PutKillerAt({10.5f, 0, -2.0f});
    controller->StartFollow(player->transform(), NavigationController::SpeedNav::Run, 1.0f);

    // 3.3 m at 0.01 m a frame: eleven seconds, the player carried up on the deck.
    Play(5.0f);
    EXPECT_GT(PlatformHeight(), 1.0f);
    EXPECT_LT(PlatformHeight(), 2.5f);
    EXPECT_NEAR(player->transform().position().y, PlatformHeight() + 0.05f, 0.25f) << "standing on the deck";
    Play(6.5f);
    EXPECT_EQ(liftGraph->currentStateName(), "Top");
    EXPECT_NEAR(PlatformHeight(), 3.25f, 1e-4f);
    EXPECT_GT(player->transform().position().y, 3.2f);

    // Off onto the landing; the lift goes back down by itself and the killer, waiting below, rides up.
    player->transform().SetPosition({10.6f, 3.3f, 4.4f});
    bool rode = false, carried = false;
    float heldLow = 100;
    for (int frame = 0; frame < 30 * 60 && killer->transform().position().y < 3.0f; ++frame) {
        Step(Frame);
        if (agent->isOnOffMeshLink() && mover->elevator) {
            rode = true;
            heldLow = std::min(heldLow, killer->transform().position().y);
            carried |= killer->transform().position().y > 1.5f;
        }
    }
    EXPECT_TRUE(rode) << "held on the lift's link for the ride";
    EXPECT_TRUE(carried) << "carried up by the platform, not put at the top";
    EXPECT_LT(heldLow, 0.5f) << "boarded at the bottom";
    EXPECT_GT(killer->transform().position().y, 3.0f) << "the killer reached the loft";
    Play(4.0f);
    EXPECT_LT(Vector3::Distance(killer->transform().position(), player->transform().position()), 2.5f)
        << "and went on after the player";
}

TEST_F(LiftInHouseTest, TheButtonsByTheShaftCallTheLiftToTheirFloor) {
    Enter();
    GameObject* up = GameObject::Find("LiftCallButtonUp");
    GameObject* down = GameObject::Find("LiftCallButtonDown");
    ASSERT_TRUE(up && down);
    StandAndLookAt({11.0f, 3.3f, 6.0f}, up->transform().position());
    EXPECT_EQ(prompt->text, "Call the lift");
    Press("E");
    EXPECT_EQ(liftGraph->currentStateName(), "GoingUp");
    Play(11.5f);
    EXPECT_EQ(liftGraph->currentStateName(), "Top");

    StandAndLookAt({13.3f, 0, 5.0f}, down->transform().position());
    EXPECT_EQ(prompt->text, "Call the lift");
    Press("E");
    EXPECT_EQ(liftGraph->currentStateName(), "GoingDown") << "called before it would go home by itself";
    Play(11.5f);
    EXPECT_EQ(liftGraph->currentStateName(), "Bottom");
    EXPECT_NEAR(PlatformHeight(), 0, 1e-4f);
}

TEST_F(LiftInHouseTest, TheKillerDropsThroughTheVentHoleFromTheAtticIntoTheVentRoom) {
    Enter();
    player->transform().SetPosition({-3.75f, 0, -1.0f}); // out of the way, on the landing by the stairs
    PutKillerAt({13.8f, 3.3f, 1.2f});
    ASSERT_GT(killer->transform().position().y, 3.0f);
    const Vector3 target{11.0f, 0, 1.8f};
    ASSERT_TRUE(controller->NavTo(target));
    std::string crossed;
    for (int frame = 0; frame < 30 * 20 && killer->transform().position().y > 1.0f; ++frame) {
        Step(Frame);
        if (agent->isOnOffMeshLink())
            if (const OffMeshLink* link = agent->currentOffMeshLinkData().offMeshLink.Get())
                crossed = link->gameObject().name();
    }
    EXPECT_EQ(crossed, "VentHoleLink");
    const Vector3 at = killer->transform().position();
    EXPECT_LT(at.y, 0.5f);
    EXPECT_TRUE(at.x > 9 && at.x < 15 && at.z > -3 && at.z < 3) << "in the vent room";
    // The path on from the drop bends round by the kitchen doorway: allow the killer the time to walk it.
    Play(9.0f);
    EXPECT_LT(Vector3::Distance(killer->transform().position(), target), 1.0f) << "and walked on from the drop";
}

} // namespace
} // namespace nh::test
