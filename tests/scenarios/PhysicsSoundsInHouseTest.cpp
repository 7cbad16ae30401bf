/*
 * Follows one noise from its source to two listeners: the player drags the wardrobe, and the
 * killer and the dog must react. The fixture subscribes to the noise event and keeps the positions
 * reported to the killer, while the two graphs show what each animal or person did about it. The
 * killer is placed nearby but facing away, so that hearing and not sight explains its reaction.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/hub/Message.h"
#include "engine/graph/GraphOwner.h"
#include "engine/nav/NavMeshAgent.h"
#include "interactables/MoveInteractable.h"
#include "player/InteractionSystem.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

// The killer and the chained dog hear the wardrobe the player drags over the store room floor.
class PhysicsSoundsInHouseTest : public HouseScenario {
public:
    // Set in the constructor so that it is in place before the test body loads the house.
    PhysicsSoundsInHouseTest() { withKiller = true; }
    ~PhysicsSoundsInHouseTest() override {
        // The event is static and outlives the fixture; left subscribed, it would call into a
        // destroyed object.
        Message::Detectable::NoiseAlertEvent.Remove(this, &PhysicsSoundsInHouseTest::Alerted);
    }
    void Alerted(Transform* const& agent, const Vector3& at, const float& radius) {
        // The event names the agent it alerts, so those meant for other listeners, such as the
        // dog, are left out.
        if (agent == killerBody) alerts.push_back(at);
    }

    Transform* killerBody = nullptr;
    std::vector<Vector3> alerts;
};

TEST_F(PhysicsSoundsInHouseTest, TheWardrobeDraggedOverTheFloorIsHeardByTheKillerNextDoorAndTheDog) {
    LoadHouse();
    Play(0.5f);
    GameObject* player = GameObject::Find("Player");
    GameObject* killer = GameObject::Find("Killer");
    GameObject* wardrobe = GameObject::Find("Wardrobe");
    GameObject* dog = GameObject::Find("Dog");
    ASSERT_TRUE(player && killer && wardrobe && dog);
    // Must be set before subscribing, because the handler compares each alerted agent with it.
    killerBody = &killer->transform();
    // The killer on its round, just inside the store room's east doorway with its back to the room.
    ASSERT_TRUE(killer->GetComponent<NavMeshAgent>()->Warp({-5.2f, 0, 6.6f}));
    killer->transform().SetRotation(Quaternion::Euler(0, 90, 0));
    Message::Detectable::NoiseAlertEvent.Add(this, &PhysicsSoundsInHouseTest::Alerted);
    auto* look = player->GetComponent<OrsolinClone::InteractionSystem>();
    player->transform().SetPositionAndRotation({-8.2f, 0, 5.3f}, Quaternion::Euler(0, 180, 0));
    Play(1.0f);
    ASSERT_EQ(look->currentlyLookingAt.Get(), wardrobe->GetComponent<OrsolinClone::MoveInteractable>());
    // The baseline: standing in front of the wardrobe makes no noise that reaches the killer, so
    // later alerts come from the drag.
    EXPECT_TRUE(alerts.empty());

    // The button is held for two frames to take hold of the wardrobe before S walks the player
    // backwards with it.
    keys().MouseButton(0, true);
    PlayFrames(2);
    keys().KeyDown("S");
    GraphOwner* killerGraph = killer->GetComponent<GraphOwner>();
    GraphOwner* dogGraph = dog->GetComponent<GraphOwner>();
    bool investigated = false, barked = false;
    // The states are sampled after every frame and latched, since a graph may enter and leave a
    // state before the drag ends.
    for (int i = 0; i < 30; ++i) {
        PlayFrames(1);
        // Leaving the patrol counts only once an alert has been recorded, so a change of state
        // before the noise proves nothing.
        investigated |= killerGraph->currentStateName() != "Patrol" && !alerts.empty();
        barked |= dogGraph->currentStateName() == "Bark";
    }
    keys().KeyUp("S");
    keys().MouseButton(0, false);
    ASSERT_FALSE(alerts.empty()) << "the scrape reached the killer through the noise dispatcher";
    // The first alert is compared with where the player stands after the drag, so the 1.5 also has
    // to cover the distance walked since.
    EXPECT_LT(Vector3::Distance(alerts.front(), player->transform().position()), 1.5f)
        << "a moving object's noise is centred on the player who moves it";
    EXPECT_TRUE(investigated) << "the killer's graph left its round for the noise";
    EXPECT_TRUE(barked) << "the dog on its chain barked at it";
}

} // namespace
} // namespace nh::test
