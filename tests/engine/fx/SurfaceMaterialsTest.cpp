/*
 * Gives bare renderers a material by tag or layer rule and checks which rule wins. The fixture
 * renames the global layers so that 6 is Wall and 7 is Ground, then puts the old names back. The
 * tests add SurfaceMaterials to parent objects, make boxes with chosen tags and layers, and step
 * the world once, which is when the dressing happens.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/fx/SurfaceMaterials.h"
#include "engine/object/GameObject.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "tests/support/WorldFixture.h"

namespace nh {
namespace {

class SurfaceMaterialsTest : public test::WorldFixture {
protected:
    void SetUp() override {
        // Layer names are shared by the whole process, so they are kept here for TearDown;
        // otherwise later tests would see Wall and Ground.
        for (int i = 0; i < 32; ++i) before.push_back(LayerMask::LayerToName(i));
        std::vector<std::string> names(32);
        names[0] = "Default", names[6] = "Wall", names[7] = "Ground";
        LayerMask::SetNames(names);
        wood->name = "Wood", tile->name = "Tile", paper->name = "Paper";
    }
    void TearDown() override { LayerMask::SetNames(before); }
    std::vector<std::string> before;

    // The renderer is returned with no material set, the state in which the rules apply to it.
    MeshRenderer& Box(const std::string& name, Transform& parent, const std::string& tag, int layer) {
        GameObject& go = Make(name, &parent);
        go.SetTag(tag);
        go.SetLayer(layer);
        return go.AddComponent<MeshRenderer>();
    }

    std::shared_ptr<Material> wood = std::make_shared<Material>();
    std::shared_ptr<Material> tile = std::make_shared<Material>();
    std::shared_ptr<Material> paper = std::make_shared<Material>();
};

TEST_F(SurfaceMaterialsTest, BareRenderersTakeTheFirstRuleTheirTagOrLayerMatches) {
    GameObject& house = Make("House");
    SurfaceMaterials& dress = house.AddComponent<SurfaceMaterials>();
    // A rule holds a tag, a layer name and a material, and an empty tag or layer sets no
    // condition. KitchenFloor fits the first two rules, so it shows that the order decides.
    dress.rules = {{"GroundTile", "", tile}, {"", "Ground", wood}, {"", "Wall", paper}};
    MeshRenderer& kitchenFloor = Box("KitchenFloor", house.transform(), "GroundTile", 7);
    MeshRenderer& hallFloor = Box("HallFloor", house.transform(), "Untagged", 7);
    // Hangs below the floor rather than directly below the house, so the search has to go deeper
    // than children.
    MeshRenderer& wall = Box("Wall", kitchenFloor.transform(), "Untagged", 6);
    wall.gameObject().SetActive(false); // inactive objects are dressed too
    MeshRenderer& painted = Box("Painted", house.transform(), "Untagged", 6);
    auto own = std::make_shared<Material>();
    painted.SetSharedMaterial(own);
    MeshRenderer& other = Box("Other", house.transform(), "Untagged", 0);
    MeshRenderer& outside = Box("Outside", Make("Elsewhere").transform(), "GroundTile", 7);
    Step();
    EXPECT_EQ(kitchenFloor.sharedMaterial(), tile) << "a tag rule listed first wins over the layer";
    EXPECT_EQ(hallFloor.sharedMaterial(), wood);
    EXPECT_EQ(wall.sharedMaterial(), paper);
    EXPECT_EQ(painted.sharedMaterial(), own) << "a material of its own is kept";
    EXPECT_EQ(other.sharedMaterial(), nullptr) << "no rule matches";
    EXPECT_EQ(outside.sharedMaterial(), nullptr) << "only renderers under the dressing object";
    // Other is still bare, but no rule fits it, so the count stays at zero.
    EXPECT_EQ(dress.Apply(), 0) << "once dressed, a renderer has a material";
}

TEST_F(SurfaceMaterialsTest, ARoomsOwnRulesComeBeforeTheHousesWhicheverStartsFirst) {
    GameObject& house = Make("House");
    // This component is added before the kitchen's and its Wall rule fits KitchenWall too, so a
    // plain first-come order would give paper instead of tile.
    house.AddComponent<SurfaceMaterials>().rules = {{"", "Wall", paper}, {"", "Ground", wood}};
    GameObject& kitchen = Make("Kitchen", &house.transform());
    kitchen.AddComponent<SurfaceMaterials>().rules = {{"", "Wall", tile}};
    MeshRenderer& kitchenWall = Box("KitchenWall", kitchen.transform(), "Untagged", 6);
    MeshRenderer& kitchenFloor = Box("KitchenFloor", kitchen.transform(), "Untagged", 7);
    MeshRenderer& hallWall = Box("HallWall", house.transform(), "Untagged", 6);
    Step();
    EXPECT_EQ(kitchenWall.sharedMaterial(), tile);
    EXPECT_EQ(kitchenFloor.sharedMaterial(), wood) << "what the room has no rule for, the house dresses";
    EXPECT_EQ(hallWall.sharedMaterial(), paper);
}

} // namespace
} // namespace nh
