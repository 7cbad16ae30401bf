#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "characters/LightDetectCast.h"
#include "characters/SightDetectable.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "tests/characters/SensesFixture.h"
#include "world/lights/LightCullManager.h"
#include "world/lights/LightRoom.h"

namespace nh::test {
namespace {

using Detectable::LightDetectCast;
using Detectable::SightDetectable;

// Five rooms 10 m apart along x, each a 6 m trigger volume: A, B and C in a row (A-B and B-C connected),
// D with no lamps and no connections, E on its own. Every room but D has one lamp 2.5 m up with a
// light-detect cast; a sight target tagged "Player" stands in B.
class LightCullingTest : public SensesFixture {
protected:
    LightCullingTest() {
        manager = &Make("Culling").AddComponent<LightCullManager>();
        for (const char* name : {"A", "B", "C", "D", "E"}) Room(name);
        Connect("A", {"B"});
        Connect("B", {"A", "C"});
        Connect("C", {"B"});
        GameObject& body = Make("Target");
        body.SetTag("Player");
        body.transform().SetPosition(Centre("B"));
        target = &body.AddComponent<SightDetectable>();
        target->IlluminationCurve = AnimationCurve({{0, 1, -1, -1}, {1, 0, -1, -1}});
        GameObject& point = Box("SightPoint", Centre("B") + Vector3{0, 1, 0}, SightPointLayer, {0.3f, 0.3f, 0.3f},
                                nullptr, &body.transform());
        target->SightColliders = {&point.transform()};
        Step();
    }

    static Vector3 Centre(const std::string& name) { return {10.0f * float(name[0] - 'A'), 0, 0}; }

    void Room(const std::string& name) {
        GameObject& volume = Make(name + "Room");
        volume.transform().SetPosition(Centre(name) + Vector3{0, 1.5f, 0});
        auto& box = volume.AddComponent<BoxCollider>();
        box.SetSize({6, 3, 6});
        box.SetIsTrigger(true);
        volume.SetActive(false); // the lamps go in first, as a scene file has them when rooms wake
        LightRoom& room = volume.AddComponent<LightRoom>();
        room.roomName = name;
        if (name != "D") {
            GameObject& lamp = Make(name + "Lamp");
            lamp.transform().SetPosition(Centre(name) + Vector3{0, 2.5f, 0});
            lamps[name] = &lamp.AddComponent<Light>();
            lamps[name]->range = 8;
            casts[name] = &lamp.AddComponent<LightDetectCast>();
            room.lights = {lamps[name]};
        }
        volume.SetActive(true);
        rooms[name] = &room;
    }
    void Connect(const std::string& name, const std::vector<std::string>& others) {
        for (const std::string& other : others) rooms[name]->connectedRooms.emplace_back(rooms[other]);
    }
    std::set<std::string> Lit() const {
        std::set<std::string> on;
        for (const auto& [name, lamp] : lamps)
            if (lamp->enabled()) on.insert(name);
        return on;
    }
    std::set<std::string> Counting() const {
        std::set<std::string> on;
        for (const auto& [name, cast] : casts)
            if (cast->enabled()) on.insert(name);
        return on;
    }

    LightCullManager* manager = nullptr;
    std::map<std::string, LightRoom*> rooms;
    std::map<std::string, Light*> lamps;
    std::map<std::string, LightDetectCast*> casts;
    SightDetectable* target = nullptr;
};

TEST_F(LightCullingTest, EveryRoomStartsDarkAndOutOfTheLightLevel) {
    EXPECT_TRUE(Lit().empty());
    EXPECT_TRUE(Counting().empty());
    EXPECT_EQ(rooms["A"]->detectLight.size(), 1u);
    EXPECT_TRUE(rooms["D"]->detectLight.empty());
    Step();
    EXPECT_FLOAT_EQ(target->Illumination, 0);
}

TEST_F(LightCullingTest, TheRoomEnteredLightsItselfAndItsConnectedRoomsButOnlyItsOwnLampsCount) {
    struct Case {
        const char* entered;
        std::set<std::string> lit;
        std::set<std::string> counting;
        bool targetLit; // the target stands in B under B's lamp
    };
    const Case cases[] = {
        {"A", {"A", "B"}, {"A"}, false}, // B's lamp shines on the target but does not count
        {"B", {"A", "B", "C"}, {"B"}, true},
        {"B", {"A", "B", "C"}, {"B"}, true}, // entering the lit room again changes nothing
        {"C", {"B", "C"}, {"C"}, false},
        {"D", {}, {}, false}, // no lamps of its own and none connected: everything is off
        {"E", {"E"}, {"E"}, false},
        {"A", {"A", "B"}, {"A"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered);
        rooms[c.entered]->ActivateLightRoom();
        EXPECT_EQ(Lit(), c.lit);
        EXPECT_EQ(Counting(), c.counting);
        Step();
        Step();
        if (c.targetLit)
            EXPECT_GT(target->Illumination, 0.5f);
        else
            EXPECT_FLOAT_EQ(target->Illumination, 0);
    }
}

TEST_F(LightCullingTest, WithNothingLitSetLightsLeavesTheCastsAlone) {
    casts["A"]->SetEnabled(true);
    manager->lightCast = {casts["A"]};
    manager->SetLights(false);
    EXPECT_TRUE(casts["A"]->enabled()) << "no lamps on: nothing switches";
}

TEST_F(LightCullingTest, TheFirstManagerHoldsTheLitSetUntilItGoes) {
    auto& second = Make("Second").AddComponent<LightCullManager>();
    EXPECT_EQ(LightCullManager::instance.Get(), manager);
    world().Destroy(manager->gameObject());
    Step();
    EXPECT_EQ(LightCullManager::instance.Get(), nullptr);
    rooms["A"]->ActivateLightRoom(); // no manager: the lamps stay as they are
    EXPECT_TRUE(Lit().empty());
    (void)second;
}

TEST_F(LightCullingTest, SceneEventsSwitchTheRenderersARoomIsGiven) {
    auto& mesh = Make("Cupboard").AddComponent<MeshRenderer>();
    LightRoom& room = *rooms["A"];
    room.AddRenderers(&mesh);
    room.AddRenderers(nullptr);
    ASSERT_EQ(room.renderers.size(), 1u);
    room.ActivateRenderers(false);
    EXPECT_FALSE(mesh.enabled());
    room.ActivateRenderers(true);
    EXPECT_TRUE(mesh.enabled());
    manager->renderers = {&mesh};
    manager->SetRenderers(false);
    EXPECT_FALSE(mesh.enabled());
}

// The player's body is a capsule tagged "Player": spawned inside a room it lights that room, and in the
// overlap of two rooms the one entered last is lit.
TEST_F(LightCullingTest, ThePlayersBodyLightsTheRoomItSpawnsInAndTheLastRoomItEnters) {
    GameObject& overlap = Make("OverlapRoom");
    overlap.transform().SetPosition(Centre("A") + Vector3{3, 1.5f, 0});
    auto& box = overlap.AddComponent<BoxCollider>();
    box.SetSize({2, 3, 6});
    box.SetIsTrigger(true);
    LightRoom& side = overlap.AddComponent<LightRoom>();
    side.lights = {lamps["E"]};

    GameObject& player = Make("Player");
    player.SetTag("Player");
    player.SetActive(false);
    player.transform().SetPosition(Centre("A"));
    player.AddComponent<CharacterController>().SetCenter({0, 1, 0});
    player.SetActive(true);
    StepFrames(2);
    EXPECT_EQ(Lit(), (std::set<std::string>{"A", "B"}));
    player.transform().SetPosition(Centre("A") + Vector3{2.5f, 0, 0}); // in A and in the side room
    StepFrames(2);
    EXPECT_EQ(Lit(), std::set<std::string>{"E"});
    player.transform().SetPosition(Centre("A") + Vector3{-1, 0, 0}); // back in A only: no new entry
    StepFrames(2);
    EXPECT_EQ(Lit(), std::set<std::string>{"E"});
    player.transform().SetPosition({5, 0, 0}); // between rooms: the last one stays lit
    StepFrames(2);
    EXPECT_EQ(Lit(), std::set<std::string>{"E"});
    player.transform().SetPosition(Centre("C"));
    StepFrames(2);
    EXPECT_EQ(Lit(), (std::set<std::string>{"B", "C"}));
}

} // namespace
} // namespace nh::test
