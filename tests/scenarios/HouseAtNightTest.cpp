#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "tests/scenarios/HouseScenario.h"

namespace nh::test {
namespace {

// The demo house as a new game first shows it: dressed surfaces, lamps lit in two rooms only, the
// hall's lamp throwing shadows.
class HouseAtNightTest : public HouseScenario {
protected:
    void SetUp() override {
        HouseScenario::SetUp();
        LoadHouse();
        Play(0.5f); // the switches settle their lamps a tenth of a second in
    }
    // A path of children under the house.
    static const Material* MaterialOf(const char* path) {
        GameObject* house = GameObject::Find("DemoHouse");
        Transform* found = house ? house->transform().Find(path) : nullptr;
        if (!found) return nullptr;
        auto* renderer = found->gameObject().GetComponent<MeshRenderer>();
        return renderer ? renderer->sharedMaterial().get() : nullptr;
    }
};

TEST_F(HouseAtNightTest, EverySurfaceAndPieceOfFurnitureIsDrawnWithAMaterial) {
    GameObject* house = GameObject::Find("DemoHouse");
    ASSERT_NE(house, nullptr);
    std::vector<std::string> bare;
    for (MeshRenderer* renderer : house->GetComponentsInChildren<MeshRenderer>(true))
        if (!renderer->sharedMaterial()) bare.push_back(renderer->gameObject().name());
    EXPECT_TRUE(bare.empty()) << bare.size() << " bare, the first " << bare.front();
    struct Surface {
        const char* path;
        const char* material;
    };
    for (const Surface& s :
         {Surface{"Hall/Floor", "WoodFloor"}, Surface{"Kitchen/Floor", "TileFloor"}, Surface{"Bedroom/Floor", "Carpet"},
          Surface{"Hall/Ceiling", "Plaster"}, Surface{"Hall/WallNorth/WallLeft", "Wallpaper"}}) {
        SCOPED_TRACE(s.path);
        const Material* material = MaterialOf(s.path);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material->name, s.material);
        EXPECT_TRUE(material->mainTexture()) << "textured";
        EXPECT_TRUE(material->GetTexture("_BumpMap")) << "with a normal map";
    }
}

TEST_F(HouseAtNightTest, OnlyTheHallAndTheKitchenAreLitAndTheHallLampCastsShadows) {
    // The rooms whose ceiling lamp (the lamp beside the room's floor) is on: of the player's hall and the rooms
    // next to it, those whose switch starts on. The pantry's lamp stays dark until the player reaches the kitchen.
    std::vector<std::string> lit;
    for (Light* light : RenderSystem::Of(world()).lights()) {
        Transform* room = light->transform().parent();
        if (light->gameObject().name() == "Lamp" && room && room->Find("Floor"))
            lit.push_back(room->gameObject().name());
    }
    EXPECT_EQ(lit, (std::vector<std::string>{"Hall", "Kitchen"}));
    const RenderFrame& frame = RenderSystem::Of(world()).nullBackend()->lastFrame();
    ASSERT_FALSE(frame.shadowedLights.empty());
    const DrawLight& first = frame.lights[static_cast<size_t>(frame.shadowedLights.front())];
    EXPECT_NEAR(first.position.x, 0, 0.01f) << "the hall's lamp, nearest the player";
    EXPECT_NEAR(first.position.z, 0, 0.01f);
    EXPECT_TRUE(first.softShadows);
    EXPECT_FALSE(frame.shadowCasters.empty());
}

TEST_F(HouseAtNightTest, TheFlashlightsBeamIsAShadowedSpotWithItsCookie) {
    GameObject* player = GameObject::Find("Player");
    ASSERT_NE(player, nullptr);
    Transform* beam = nullptr;
    for (Light* light : player->GetComponentsInChildren<Light>(true))
        if (light->gameObject().name() == "FlashlightBeam") beam = &light->transform();
    ASSERT_NE(beam, nullptr);
    Light* light = beam->gameObject().GetComponent<Light>();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->type, LightType::Spot);
    ASSERT_TRUE(light->cookie);
    EXPECT_EQ(light->cookie->name, "house/flashlight_beam");
    EXPECT_NE(light->shadows, LightShadows::None);
}

} // namespace
} // namespace nh::test
