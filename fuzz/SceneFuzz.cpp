// Scene and template files (docs/scene-format.md), loaded into a world as a scene change during
// play would load them. The first byte chooses the kind: the rest is a scene document, or a template
// that a one-object scene instantiates. The demo house's templates sit beside it, so fuzzed scenes
// can name real ones. A document that cannot be built is an error naming the file; nothing crashes.
#include <memory>

#include "engine/data/SceneFiles.h"
#include "engine/object/World.h"
#include "fuzz/FuzzSupport.h"

namespace {

class TextScene : public nh::SceneSource {
public:
    TextScene(std::string text, std::string root) : text_(std::move(text)), root_(std::move(root)) {}
    bool Exists(std::string_view) const override { return true; }
    bool Build(std::string_view, nh::Scene& scene, std::string& error) override {
        return nh::BuildSceneFromText(text_, "Fuzz.scene.json", scene, root_, error);
    }

private:
    std::string text_;
    std::string root_;
};

// Copies the shipped templates once, so scenes may instantiate them.
const std::string& AssetsRoot() {
    static const std::string root = [] {
        const auto folder = nh::fuzz::Scratch() / "assets";
        std::filesystem::create_directories(folder / "templates");
        std::error_code ignored;
        std::filesystem::copy(NH_SOURCE_ASSETS "/templates", folder / "templates",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing,
                              ignored);
        return folder.string();
    }();
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nh::fuzz::Quiet();
    if (size == 0) return 0;
    const std::string_view text = nh::fuzz::Text(data + 1, size - 1);
    std::string scene(text);
    if (data[0] % 2 == 1) {
        nh::fuzz::WriteFile(std::filesystem::path(AssetsRoot()) / "templates" / "Fuzzed.template.json", text);
        scene = R"({"version": 1, "objects": [{"id": "fuzzed", "template": "Fuzzed"}]})";
    }
    nh::World world;
    world.SetSceneSource(std::make_shared<TextScene>(std::move(scene), AssetsRoot()));
    std::string error;
    if (world.LoadSceneNow("Fuzz", nh::LoadSceneMode::Single, &error)) world.Step(1.0f / 30.0f);
    return 0;
}
