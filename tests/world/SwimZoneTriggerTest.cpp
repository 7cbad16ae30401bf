/*
 * Teleports a player between two overlapping water volumes and checks which head and body
 * crossings the game reacts to. The zones share a static list of those holding the head, so the
 * head counts as surfaced when that list runs empty, while the body's own exit is what ends
 * swimming. A free function records the underwater event in order, and the tests compare that
 * whole record.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/hub/Message.h"
#include "tests/player/ModeRig.h"
#include "world/SwimZoneTrigger.h"

namespace nh::test {
namespace {

// The handler is a plain function with no fixture to write to, so the record is static and the
// constructor has to empty it for each test.
std::vector<bool>& Heard() {
    static std::vector<bool> heard;
    return heard;
}
void OnUnderwater(const bool& under) { Heard().push_back(under); }

// Two overlapping 2 m water volumes, A over x -1..1 and B over x 0..2, 3 m deep from the floor, and the
// player with a small head sphere tagged "Head" at 1.6 m.
class SwimZoneTriggerTest : public ModeRig {
protected:
    SwimZoneTriggerTest() {
        Heard().clear();
        Message::isUnderwaterEvent.Add(&OnUnderwater);
        head->gameObject().SetTag("Head");
        head->gameObject().AddComponent<SphereCollider>().SetRadius(0.15f);
        head->gameObject().GetComponent<SphereCollider>()->SetIsTrigger(true);
        a = &Zone("WaterA", 0);
        b = &Zone("WaterB", 1);
        Begin();
        player->transform().SetPosition({10, 0, 0});
        StepFrames(2);
    }
    ~SwimZoneTriggerTest() override { Message::isUnderwaterEvent.Remove(&OnUnderwater); }

    SwimZoneTrigger& Zone(const char* name, float x) {
        GameObject& water = Make(name);
        water.transform().SetPosition({x, 1.5f, 0});
        auto& box = water.AddComponent<BoxCollider>();
        box.SetSize({2, 3, 2});
        box.SetIsTrigger(true);
        auto& zone = water.AddComponent<SwimZoneTrigger>();
        zone.pStates = states;
        zone.r = refs;
        zone.fps = body;
        return zone;
    }
    void MoveTo(float x) {
        // At 0.3 m up the head is at 1.9 m, still well under the surface at 3 m.
        player->transform().SetPosition({x, 0.3f, 0}); // afloat: a grounded body swallows the jump
        StepFrames(2);
    }

    SwimZoneTrigger* a = nullptr;
    SwimZoneTrigger* b = nullptr;
};

TEST_F(SwimZoneTriggerTest, TheHeadSurfacesOnlyOutOfTheLastZoneThatHoldsIt) {
    MoveTo(0.5f);
    EXPECT_EQ(states->StateCheck(), States::Swimming);
    EXPECT_EQ(Heard(), std::vector<bool>{true}) << "one dive for two zones";
    EXPECT_EQ(SwimZoneTrigger::touchedSwimZones.size(), 2u);
    MoveTo(1.6f); // out of A, still in B
    EXPECT_EQ(Heard(), std::vector<bool>{true});
    EXPECT_EQ(states->StateCheck(), States::Swimming);
    MoveTo(10);
    EXPECT_EQ(Heard(), (std::vector<bool>{true, false}));
}

TEST_F(SwimZoneTriggerTest, TheBodyOutOfTheWaterLastEndsSwimmingWithAJump) {
    MoveTo(0.5f);
    // The head's centre is now at 3.6 m and its lowest point at 3.45 m, clear of the surface at 3
    // m.
    player->transform().SetPosition({0.5f, 2.0f, 0}); // head out, feet still in
    StepFrames(2);
    EXPECT_EQ(Heard(), (std::vector<bool>{true, false}));
    EXPECT_EQ(states->StateCheck(), States::Swimming) << "the body is still in the water";
    player->transform().SetPosition({10, 2.0f, 0}); // out over the edge
    StepFrames(2);
    EXPECT_EQ(states->StateCheck(), States::Normal);
    EXPECT_GT(body->moveDir.y, 0.0f) << "a jump out of the water";
}

TEST_F(SwimZoneTriggerTest, AZoneThatGoesAwayWhileHoldingTheHeadLeavesTheSharedList) {
    MoveTo(0.5f);
    // No frame runs before the next check, so the zone has to leave the list as it is switched
    // off. Were it left in, the list would not run empty and the surfacing would not be heard.
    b->gameObject().SetActive(false);
    EXPECT_EQ(SwimZoneTrigger::touchedSwimZones.size(), 1u);
    MoveTo(10);
    EXPECT_EQ(Heard(), (std::vector<bool>{true, false})) << "A surfaces once B no longer counts";
}

} // namespace
} // namespace nh::test
