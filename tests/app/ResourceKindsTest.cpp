/*
 * Checks how scene and graph data refer to resources by name, from the text in a file to the
 * loaded object and back to the name. The fixture builds a small assets folder in the temporary
 * directory, points the resource root, the NH_ASSETS variable and the world's scene source at it,
 * and restores the root and the variable afterwards. Tests write further files there and load them
 * through the world or the graph loader. They then compare either the resulting objects, often by
 * pointer to show that an instance is shared, or the error text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/data/ResourceCache.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneFiles.h"
#include "engine/graph/GraphAsset.h"
#include "engine/graph/GraphLoader.h"
#include "engine/graph/Value.h"
#include "engine/object/SceneManager.h"
#include "engine/reflect/FieldJson.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {

// One field of every resource kind the engine names in scene data.
class Wardrobe : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    std::shared_ptr<Material> material;
    std::shared_ptr<Texture> texture;
    std::shared_ptr<Sprite> sprite;
    std::shared_ptr<const Mesh> mesh;
    std::shared_ptr<Font> font;
    std::shared_ptr<const AnimatorController> controller;
    std::shared_ptr<GraphAsset> graph;
};

// The keys given here are the ones scene data uses, and they come back in error messages behind
// the type name, as in "Wardrobe.clip".
NH_REGISTER(Wardrobe, "Wardrobe")
    .Field("clip", &Wardrobe::clip)
    .Field("material", &Wardrobe::material)
    .Field("texture", &Wardrobe::texture)
    .Field("sprite", &Wardrobe::sprite)
    .Field("mesh", &Wardrobe::mesh)
    .Field("font", &Wardrobe::font)
    .Field("controller", &Wardrobe::controller)
    .Field("graph", &Wardrobe::graph);

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class ResourceKinds : public WorldFixture {
protected:
    // The old root is read in the initializer list, before the body replaces it. Files can be
    // written in any order, since nothing is loaded yet: the material names the Checker texture
    // before that image exists.
    ResourceKinds() : previousRoot_(Resources::Root()) {
        root_ = fs::temp_directory_path() / ("nh-resource-kinds-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        Resources::SetRoot(root_.string());
        ::setenv("NH_ASSETS", root_.c_str(), 1); // the graphs folder follows it
        world().SetSceneSource(std::make_shared<FileSceneSource>(root_.string()));
        Write("audio/Beep.sound.json", R"({"version": 1, "kind": "Tone", "hz": 880, "seconds": 0.1})");
        Write(
            "materials/Red.material.json",
            R"({"version": 1, "shader": "Standard", "values": {"_Color": "#FF0000", "_Glossiness": 0.2, "_MainTex": "Checker"}})");
        Write("animators/Door.json", R"({"layers": [{"name": "Base", "states": [{"name": "Closed"}]}]})");
        Write("graphs/Idle.json", R"({"version": 1, "type": "Tree", "root": {"node": "Wait", "seconds": 1}})");
        std::string error;
        fs::create_directories(root_ / "textures");
        // Four pixels of four bytes make the 16 bytes, all 255.
        EXPECT_TRUE(
            Texture2D::WritePng((root_ / "textures/Checker.png").string(), 2, 2, std::vector<uint8_t>(16, 255), error))
            << error;
    }
    // An NH_ASSETS that was unset or empty before the test ends up unset. The folder is removed
    // with an error code because a throwing call in a destructor would end the process.
    ~ResourceKinds() override {
        if (const char* previous = previousAssets_.empty() ? nullptr : previousAssets_.c_str())
            ::setenv("NH_ASSETS", previous, 1);
        else
            ::unsetenv("NH_ASSETS");
        Resources::SetRoot(previousRoot_);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Creates missing parent folders and replaces an existing file. The stream is closed when the
    // statement ends, so the text can be loaded right after the call.
    void Write(const std::string& relative, const std::string& text) {
        const fs::path path = root_ / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    // Puts the given text, the inside of a JSON object without its braces, behind the type of a
    // single Wardrobe and loads that as scene "Room". Returns null with the reason in error when
    // loading fails. Each call overwrites the same scene file.
    Wardrobe* Load(const std::string& fields, std::string& error) {
        Write("scenes/Room.scene.json",
              R"({"version": 1, "objects": [{"id": "w", "components": [{"type": "Wardrobe", )" + fields + "}]}]}");
        if (!world().LoadSceneNow("Room", LoadSceneMode::Single, &error)) return nullptr;
        // The object has no "name" in the data, so it is looked up by its id.
        return GameObject::Find("w")->GetComponent<Wardrobe>();
    }

    fs::path root_;
    std::string previousRoot_;
    // This initializer runs before the constructor's body, so it sees the variable as it was
    // before the fixture changes it. The check for null is needed because a string cannot be built
    // from a null pointer.
    std::string previousAssets_ = std::getenv("NH_ASSETS") ? std::getenv("NH_ASSETS") : "";
};

TEST_F(ResourceKinds, EveryKindLoadsByNameAndWritesItsNameBack) {
    const std::string fields = R"("clip": "Beep", "material": "Red", "texture": "Checker", "sprite": "Checker",
        "mesh": "Box",
        "font": "DejaVuSans", "controller": "Door", "graph": "Idle.json")";
    std::string error;
    Wardrobe* w = Load(fields, error);
    ASSERT_NE(w, nullptr) << error;
    // Stops here if a field stayed empty, since the lines below dereference them.
    ASSERT_TRUE(w->clip && w->material && w->texture && w->sprite && w->mesh && w->font && w->controller && w->graph);
    EXPECT_NEAR(w->clip->length(), 0.1f, 0.001f);
    // "#FF0000" has no alpha digits, and alpha comes out as 1.
    EXPECT_EQ(w->material->color(), Color(1, 0, 0, 1));
    // Equal pointers show that the material's "_MainTex" and the component's own field got one
    // shared texture, not two loads of the same file.
    EXPECT_EQ(w->material->mainTexture().get(), w->texture.get());
    EXPECT_EQ(w->sprite->texture.get(), w->texture.get()); // the whole texture, loaded once
    EXPECT_EQ(w->mesh.get(), Mesh::Primitive(PrimitiveType::Box).get());
    EXPECT_EQ(w->font->family(), "DejaVuSans");
    EXPECT_EQ(w->controller->layers.size(), 1u);
    EXPECT_NE(w->graph->Instantiate(), nullptr);
    // The fields written out must equal the text that was read. Comparing parsed JSON leaves
    // spacing and key order out of it.
    EXPECT_EQ(WriteComponentFields(*w), json::parse("{" + fields + "}"));
}

TEST_F(ResourceKinds, AnAnimatorPlaysTheControllerItsSceneDataNamesFromTheStart) {
    Write("animators/Clock.json", R"({"layers": [{"name": "Base", "states": [{"name": "Swing", "loop": true,
        "bones": [{"bone": "Pendulum", "keys": [{"time": 0, "rotation": [0, 0, -10]}, {"time": 1, "rotation": [0, 0, 10]}]}]}]}]})");
    // The child's name differs from its id in the capital letter; the name is what matches the
    // bone "Pendulum" in the controller.
    Write("scenes/Clock.scene.json", R"({"version": 1, "objects": [{"id": "clock",
        "components": [{"type": "Animator", "controller": "Clock"}], "children": [{"id": "pendulum", "name": "Pendulum"}]}]})");
    std::string error;
    ASSERT_TRUE(world().LoadSceneNow("Clock", LoadSceneMode::Single, &error)) << error;
    auto* animator = GameObject::Find("clock")->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(animator->controller(), nullptr);
    // Three steps of 0.1 s stop well before 0.5 s, the middle of the swing from -10 to 10 degrees,
    // where the angle would pass through zero and the check below could not tell it from an
    // unbound bone.
    StepFrames(3, 0.1f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Swing"));
    EXPECT_NE(GameObject::Find("Pendulum")->transform().localEulerAngles().z, 0.0f) << "the child bone was bound";
    EXPECT_EQ(WriteComponentFields(*animator)["controller"], "Clock");
}

TEST_F(ResourceKinds, AMissingResourceOfAnyKindNamesTheObjectAndTheKey) {
    // Each expected text is only the start of the message. Most stop at the opening parenthesis,
    // so the detail that follows may vary.
    const std::pair<const char*, const char*> cases[] = {
        {R"("clip": "Buzz")", R"(key "Wardrobe.clip": no clip named "Buzz" (no sound file (audio/Buzz.sound.json)"},
        {R"("material": "Blue")", R"(key "Wardrobe.material": no material named "Blue" ()"},
        {R"("texture": "Wood")", R"(key "Wardrobe.texture": no texture named "Wood" ()"},
        {R"("sprite": "Wood")", R"(key "Wardrobe.sprite": no sprite named "Wood" ()"},
        {R"("mesh": "Teapot")", R"(key "Wardrobe.mesh": no mesh named "Teapot" (the meshes are Box, Sphere)"},
        {R"("font": "NoSuchFamily")", R"(key "Wardrobe.font": no font named "NoSuchFamily" ()"},
        {R"("controller": "Window")", R"(key "Wardrobe.controller": no animator controller named "Window" ()"},
        {R"("graph": "Missing.json")",
         R"(key "Wardrobe.graph": no graph named "Missing.json" (Missing.json: file not found)"},
    };
    for (const auto& [fields, expected] : cases) {
        std::string error;
        EXPECT_EQ(Load(fields, error), nullptr) << fields;
        // The full text sought for the first case begins: Room.scene.json: object "w": key
        // "Wardrobe.clip": no clip named "Buzz".
        EXPECT_NE(error.find(std::string(R"(Room.scene.json: object "w": )") + expected), std::string::npos) << error;
    }
    // A bad value inside a resource's own file names that file.
    Write("audio/Hum.sound.json", R"({"version": 1, "kind": "Tone", "hz": "low"})");
    std::string error;
    // The clip file exists this time, but "hz" holds a string, so the failure arises one file
    // deeper than the scene.
    EXPECT_EQ(Load(R"("clip": "Hum")", error), nullptr);
    EXPECT_NE(error.find(R"(Hum.sound.json: key "hz": expected a number, got a string)"), std::string::npos) << error;
}

TEST_F(ResourceKinds, GraphDataNamesResourcesAndEnumsToo) {
    Write("graphs/Alarm.json", R"({"version": 1, "type": "Tree", "root": {"node": "Wait"}, "variables": [
        {"name": "beep", "type": "Resource", "typeName": "clip", "value": "Beep"},
        {"name": "none", "type": "Resource", "typeName": "material", "value": null},
        {"name": "mode", "type": "Enum", "typeName": "UpdateMode", "value": "Manual"}]})");
    GraphLoadResult result = LoadGraphFile((root_ / "graphs/Alarm.json").string());
    // The message after the check is evaluated only on failure, so front() is not called on an
    // empty list.
    ASSERT_TRUE(result.errors.empty()) << result.errors.front().ToString();
    const auto& variables = result.graph->variables;
    ASSERT_EQ(variables.size(), 3u);
    std::shared_ptr<AudioClip> clip;
    ASSERT_TRUE(ValueCodec<std::shared_ptr<AudioClip>>::From(variables[0].value, clip));
    std::string error;
    // The variable holds the very instance the shared cache hands out for "Beep".
    EXPECT_EQ(clip.get(), ResourceCache<AudioClip>::Shared().TryGet("Beep", error).get());
    std::shared_ptr<Material> material;
    EXPECT_FALSE(ValueCodec<std::shared_ptr<Material>>::From(variables[0].value, material)); // a clip is no material
    // A null value converts successfully and gives an empty pointer, unlike the clip above, whose
    // kind does not match.
    EXPECT_TRUE(ValueCodec<std::shared_ptr<Material>>::From(variables[1].value, material));
    EXPECT_EQ(material, nullptr);
    // Manual is 3 when counting from zero in the order Normal, LateUpdate, FixedUpdate, Manual.
    EXPECT_EQ(variables[2].value, Value(EnumValue{"UpdateMode", 3}));
    // Written back by name.
    EXPECT_EQ(ValueCodec<std::shared_ptr<AudioClip>>::To(clip), variables[0].value);

    // The three ways a variable can fail: a name that no resource has, a kind that does not exist,
    // and a word outside the enum. The key in the message points at "value" or "typeName"
    // accordingly.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"name": "b", "type": "Resource", "typeName": "clip", "value": "Buzz"})",
         R"(key "variables[0].value": no clip named "Buzz" ()"},
        {R"({"name": "b", "type": "Resource", "typeName": "sound", "value": "Beep"})",
         R"(key "variables[0].typeName": unknown resource kind 'sound')"},
        {R"({"name": "m", "type": "Enum", "typeName": "UpdateMode", "value": "Sometimes"})",
         R"(key "variables[0].value": expected one of Normal, LateUpdate, FixedUpdate, Manual, got "Sometimes")"},
    };
    // The graph around the variable is the same small tree as in the good file, so the first error
    // reported is the variable's.
    for (const auto& [variable, expected] : cases) {
        Write("graphs/Bad.json",
              std::string(R"({"version": 1, "type": "Tree", "root": {"node": "Wait"}, "variables": [)") + variable +
                  "]}");
        GraphLoadResult bad = LoadGraphFile((root_ / "graphs/Bad.json").string());
        ASSERT_FALSE(bad.errors.empty()) << variable;
        EXPECT_NE(bad.errors.front().ToString().find(expected), std::string::npos) << bad.errors.front().ToString();
    }
}

} // namespace
} // namespace nh::test
