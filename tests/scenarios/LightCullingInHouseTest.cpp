#include <gtest/gtest.h>

#include <set>
#include <string>

#include "characters/LightDetectCast.h"
#include "characters/SightDetectable.h"
#include "core/platform/DynamicResolution.h"
#include "core/platform/PlatformSceneController.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Light.h"
#include "player/FirstPersonController.h"
#include "tests/scenarios/HouseScenario.h"
#include "world/lights/LightCullManager.h"
#include "world/lights/LightRoom.h"

namespace nh::test {
namespace {

using Names = std::set<std::string>;

// The demo house divided into light rooms: walked from the hall north into the bedroom, back, and east into
// the kitchen, the lamps of the player's room and of the rooms through its doorways are the only ones on,
// and only the player's own room counts for the light the killer sees the player by.
class LightCullingInHouseTest : public HouseScenario {
protected:
    void Enter() {
        LoadHouse();
        player = GameObject::Find("Player");
        ASSERT_NE(player, nullptr);
        capsule = player->GetComponent<CharacterController>();
        sight = player->GetComponent<Detectable::SightDetectable>();
        ASSERT_TRUE(capsule && sight);
        manager = LightCullManager::instance.Get();
        ASSERT_NE(manager, nullptr);
        Play(1.0f);
    }
    // The rooms whose lamps are switched on by the culling (whatever their wall switches say), and the rooms
    // whose casts count.
    Names LitRooms() const {
        Names lit;
        for (const Ref<LightRoom>& room : manager->AllRooms)
            for (const Ref<Light>& lamp : room->lights)
                if (lamp && lamp->enabled()) lit.insert(room->roomName);
        return lit;
    }
    Names CountingRooms() const {
        Names counting;
        for (const Ref<LightRoom>& room : manager->AllRooms)
            for (const Ref<Detectable::LightDetectCast>& cast : room->detectLight)
                if (cast && cast->enabled()) counting.insert(room->roomName);
        return counting;
    }
    // Holds `key` until the feet pass `until` along the axis (x when `alongX`, else z).
    void WalkUntil(const char* key, bool alongX, float until) {
        keys().KeyDown(key);
        const auto at = [&] {
            const Vector3 feet = capsule->transform().position();
            return alongX ? feet.x : feet.z;
        };
        const bool rising = at() < until;
        for (int i = 0; i < 400 && (rising ? at() < until : at() > until); ++i) Step(Frame);
        keys().KeyUp(key);
        Play(0.3f);
    }

    GameObject* player = nullptr;
    CharacterController* capsule = nullptr;
    Detectable::SightDetectable* sight = nullptr;
    LightCullManager* manager = nullptr;
};

TEST_F(LightCullingInHouseTest, EveryRoomOfTheHouseIsInTheCullingAndStartsDarkButThePlayers) {
    Enter();
    EXPECT_EQ(manager->AllRooms.size(), 14u);
    Names named;
    for (const Ref<LightRoom>& room : manager->AllRooms) {
        ASSERT_TRUE(room);
        EXPECT_FALSE(room->lights.empty()) << room->roomName;
        for (const Ref<Light>& lamp : room->lights) EXPECT_TRUE(lamp) << room->roomName << ": a lamp is missing";
        named.insert(room->roomName);
    }
    EXPECT_EQ(named.size(), manager->AllRooms.size()) << "one volume a room";
    EXPECT_EQ(LitRooms(), (Names{"Hall", "Bedroom", "Kitchen", "Stairwell"})) << "the player starts in the hall";
    EXPECT_EQ(CountingRooms(), Names{"Hall"});
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(LightCullingInHouseTest, WalkingFromRoomToRoomSwitchesTheLitSetAndTheLightLevelFollows) {
    Enter();
    const float inTheHall = sight->Illumination;
    EXPECT_GT(inTheHall, 0) << "under the hall's lamp";

    WalkUntil("W", false, 4.5f); // north through the doorway into the bedroom
    EXPECT_EQ(LitRooms(), (Names{"Bedroom", "Hall", "Study", "Store Room"}));
    EXPECT_EQ(CountingRooms(), Names{"Bedroom"});
    const float inTheBedroom = sight->Illumination;
    EXPECT_LT(inTheBedroom, inTheHall) << "the hall's lamp lights the doorway but no longer shows the player";

    WalkUntil("S", false, 0.0f); // back into the hall
    EXPECT_EQ(LitRooms(), (Names{"Hall", "Bedroom", "Kitchen", "Stairwell"}));
    EXPECT_EQ(CountingRooms(), Names{"Hall"});
    EXPECT_NEAR(sight->Illumination, inTheHall, 0.2f);

    WalkUntil("D", true, 4.5f); // east into the kitchen
    EXPECT_EQ(LitRooms(), (Names{"Kitchen", "Hall", "Pantry", "Vent Room", "Utility Room"}));
    EXPECT_EQ(CountingRooms(), Names{"Kitchen"});
    EXPECT_GT(sight->Illumination, 0) << "under the kitchen's lamps";
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(LightCullingInHouseTest, InPerformanceModeTheStairwellDropsToHalfResolutionAndTheHallRestoresIt) {
    PlatformSceneController::PerformanceMode = true;
    Enter();
    GameObject* services = GameObject::Find("DynamicResolution");
    ASSERT_NE(services, nullptr);
    auto* scaler = services->GetComponent<DynamicResolution>();
    ASSERT_NE(scaler, nullptr);
    EXPECT_FLOAT_EQ(scaler->CurrentResolution(), 1);
    player->transform().SetPosition({-3.75f, 0, 0}); // onto the stairwell's landing
    Play(0.5f);
    EXPECT_EQ(CountingRooms(), Names{"Stairwell"});
    EXPECT_FLOAT_EQ(scaler->CurrentResolution(), 0.5f);
    EXPECT_FLOAT_EQ(scaler->returnResolution, 0.5f) << "screens that go back return to half";
    WalkUntil("D", true, -1.0f); // back east into the hall
    EXPECT_EQ(CountingRooms(), Names{"Hall"});
    EXPECT_FLOAT_EQ(scaler->CurrentResolution(), 1);
    EXPECT_FLOAT_EQ(scaler->returnResolution, 1);
    PlatformSceneController::PerformanceMode = false;
}

} // namespace
} // namespace nh::test
