/*
 * Writes a picture and small JSON descriptions under a temporary resource root and loads them
 * through the shared caches, to check sheet slicing, sprite lookup, render textures and the
 * messages for refused data. SetUp points Resources at that root, and TearDown puts the earlier
 * root back before deleting the files. Each test that loads a description writes it first, then
 * asks the cache or a renderer for it by name. The closing test uses no files and checks only the
 * arithmetic of cell offsets.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data/ResourceCache.h"
#include "engine/data/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteSheet.h"
#include "engine/render/Texture.h"
#include "tests/support/WorldFixture.h"

namespace nh {
namespace {

namespace fs = std::filesystem;

class SpriteSheetTest : public test::WorldFixture {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's files.
        // Tests within one process share the path, one after another, which works because TearDown
        // removes it.
        root = fs::temp_directory_path() / ("nh-sheet-" + std::to_string(getpid()));
        fs::create_directories(root / "textures" / "maze");
        fs::create_directories(root / "materials");
        oldRoot = Resources::Root();
        Resources::SetRoot(root.string());
        // 32 x 16: two cells of 16, the left red, the right green (rows bottom to top).
        std::vector<uint8_t> rgba(32 * 16 * 4, 255);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) {
                // Four bytes to a pixel and 32 pixels to a row: x 16, y 1 is pixel 48 and starts
                // at byte 192. Alpha is not written here and keeps the 255 of the fill.
                uint8_t* p = &rgba[size_t((y * 32 + x) * 4)];
                p[0] = x < 16 ? 255 : 0;
                p[1] = x < 16 ? 0 : 255;
                p[2] = 0;
            }
        std::string error;
        ASSERT_TRUE(Texture2D::WritePng((root / "textures/maze/actors.png").string(), 32, 16, rgba, error)) << error;
    }
    void TearDown() override {
        Resources::SetRoot(oldRoot);
        fs::remove_all(root);
    }
    // The stream is a temporary, so the file is flushed and closed when the statement ends and a
    // lookup on the next line reads the whole text.
    void Write(const std::string& relative, const std::string& text) { std::ofstream(root / relative) << text; }
    fs::path root;
    std::string oldRoot;
};

TEST_F(SpriteSheetTest, CellsAreNamedByNameOrNumberFromTheTopLeftWithTheSheetsScale) {
    // Cells of 16 x 8 cut the 32 x 16 picture into two columns and two rows. Numbers run along the
    // top row first, so Walk is 0, Stand 1 and Dead 2, and cell 3 has no name. Rectangles count y
    // from the bottom, which puts Walk at y 8 and Dead at y 0.
    Write("textures/maze/actors.sheet.json",
          R"({"version": 1, "cellSize": [16, 8], "pixelsPerUnit": 16, "pivot": [0.5, 0],
              "pointFilter": true, "names": ["Walk", "Stand", "Dead"]})");
    std::string error;
    auto walk = ResourceCache<Sprite>::Shared().TryGet("maze/actors#Walk", error);
    ASSERT_TRUE(walk) << error;
    EXPECT_EQ(walk->x, 0);
    EXPECT_EQ(walk->y, 8); // the top row, as the picture is drawn
    EXPECT_EQ(walk->width, 16);
    EXPECT_EQ(walk->pixelsPerUnit, 16);
    EXPECT_EQ(walk->pivotY, 0);
    EXPECT_EQ(walk->texture->filterMode, FilterMode::Point);
    auto dead = ResourceCache<Sprite>::Shared().TryGet("maze/actors#Dead", error);
    ASSERT_TRUE(dead) << error;
    EXPECT_EQ(dead->x, 0);
    EXPECT_EQ(dead->y, 0);
    // The unnamed cell can still be reached by number: 3 is the second column of the bottom row,
    // so x is 16.
    EXPECT_EQ(ResourceCache<Sprite>::Shared().TryGet("maze/actors#3", error)->x, 16);
    // A name and its number must lead to the same sprite in the cache.
    EXPECT_EQ(ResourceCache<Sprite>::Shared().TryGet("maze/actors#1", error),
              ResourceCache<Sprite>::Shared().TryGet("maze/actors#Stand", error));
    // Four cells are numbered 0 to 3, so 4 is the first number past the end.
    EXPECT_FALSE(ResourceCache<Sprite>::Shared().TryGet("maze/actors#4", error));
    EXPECT_NE(error.find("no cell \"4\" (4 cells)"), std::string::npos) << error;
}

TEST_F(SpriteSheetTest, BadSheetsAreRefusedWithTheFileAndTheKey) {
    struct Case {
        const char* text;
        const char* says;
    };
    // Each sheet is paired with the text its error must contain. A cell 64 wide does not fit a
    // picture of 32, and a size needs two numbers. Cells of 16 x 16 make two cells, so the third
    // name, names[2], has nothing to stand for. The last text breaks off inside an array, so there
    // is no key to report and the file name has to do.
    const std::vector<Case> cases = {
        {R"({"version": 1, "cellSize": [64, 8]})", "cellSize"},
        {R"({"version": 1, "cellSize": [16]})", "cellSize"},
        {R"({"version": 1, "cellSize": [16, 16], "names": ["A", "A"]})", "names[1]"},
        {R"({"version": 1, "cellSize": [16, 16], "names": ["A", "B", "C"]})", "names[2]"},
        {R"({"version": 1, "cellSize": [16, 16], "colour": 1})", "colour"},
        {R"({"version": 1, "cellSize": [16,)", "actors.sheet.json"},
    };
    for (const Case& c : cases) {
        Resources::SetRoot(root.string()); // drops what the previous case loaded
        Write("textures/maze/actors.sheet.json", c.text);
        std::string error;
        EXPECT_FALSE(ResourceCache<SpriteSheet>::Shared().TryGet("maze/actors", error)) << c.text;
        EXPECT_NE(error.find("actors.sheet.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(ResourceCache<Sprite>::Shared().TryGet("../secret#0", error));
}

TEST_F(SpriteSheetTest, ACameraDrawsIntoTheRenderTextureAMaterialShowsByTheSameName) {
    Write("textures/maze/screen.rendertexture.json",
          R"({"version": 1, "width": 160, "height": 120, "depthBits": 16, "filterMode": "Point"})");
    Write("materials/Screen.material.json",
          R"({"version": 1, "shader": "Unlit", "values": {"_MainTex": "maze/screen"}})");
    std::string error;
    auto target = ResourceCache<RenderTexture>::Shared().TryGet("maze/screen", error);
    ASSERT_TRUE(target) << error;
    EXPECT_EQ(target->width(), 160);
    EXPECT_EQ(target->depthBits(), 16);
    EXPECT_EQ(target->filterMode, FilterMode::Point);
    auto material = ResourceCache<Material>::Shared().TryGet("Screen", error);
    ASSERT_TRUE(material) << error;
    // Both lookups must yield one object. With two copies, the camera would draw into a texture
    // that the material does not show.
    EXPECT_EQ(material->mainTexture(), target);
    GameObject& go = world().CreateObject("ScreenCamera");
    Camera& camera = go.AddComponent<Camera>();
    camera.targetTexture = target;
    EXPECT_EQ(camera.pixelWidth(), 160);
    Write("textures/maze/bad.rendertexture.json", R"({"version": 1, "width": 0, "height": 120})");
    EXPECT_FALSE(ResourceCache<RenderTexture>::Shared().TryGet("maze/bad", error));
    EXPECT_NE(error.find("width"), std::string::npos) << error;
    EXPECT_NE(error.find("bad.rendertexture.json"), std::string::npos) << error;
}

TEST_F(SpriteSheetTest, ASpriteRendererTakesASpriteByNameAndKeepsItsOwnForAnUnknownOne) {
    Write("textures/maze/actors.sheet.json", R"({"version": 1, "cellSize": [16, 16], "names": ["A", "B"]})");
    SpriteRenderer& renderer = world().CreateObject("Actor").AddComponent<SpriteRenderer>();
    renderer.SetSprite("maze/actors#B");
    ASSERT_TRUE(renderer.sprite);
    EXPECT_EQ(renderer.sprite->name, "maze/actors#B");
    // C is neither a listed name nor a number, so the lookup fails. The failure is only logged and
    // the sprite set before stays in place.
    renderer.SetSprite("maze/actors#C");
    EXPECT_EQ(renderer.sprite->name, "maze/actors#B");
    EXPECT_TRUE(log.Contains("no sprite \"maze/actors#C\""));
}

} // namespace
} // namespace nh

namespace nh {
namespace {

TEST(SheetCellOffsetTest, CellsRunAlongEachRowFromTheTopOrTheBottomAndWrap) {
    // Offsets are fractions of the sheet with y growing upwards. Cell 5 of 4 x 2 from the top is
    // column 1 of row 1, giving x 1/4 and y 1 - 2/2 = 0. Numbers outside the sheet wrap: in 2 x 2,
    // 4 becomes 0 and -1 becomes 3. Zero columns and rows must still give a plain zero offset and
    // not a division by zero.
    struct Case {
        int cell, columns, rows;
        bool fromTop;
        Vector2 offset;
    } cases[] = {
        {0, 2, 2, true, {0.0f, 0.5f}},  {1, 2, 2, true, {0.5f, 0.5f}},  {2, 2, 2, true, {0.0f, 0.0f}},
        {3, 2, 2, true, {0.5f, 0.0f}},  {4, 2, 2, true, {0.0f, 0.5f}},  {-1, 2, 2, true, {0.5f, 0.0f}},
        {0, 2, 2, false, {0.0f, 0.0f}}, {3, 2, 2, false, {0.5f, 0.5f}}, {5, 4, 2, true, {0.25f, 0.0f}},
        {2, 1, 4, true, {0.0f, 0.25f}}, {1, 0, 0, true, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cell << " of " << c.columns << "x" << c.rows << " top " << c.fromTop);
        const Vector2 got = SheetCellOffset(c.cell, c.columns, c.rows, c.fromTop);
        EXPECT_FLOAT_EQ(got.x, c.offset.x);
        EXPECT_FLOAT_EQ(got.y, c.offset.y);
    }
}

} // namespace
} // namespace nh
