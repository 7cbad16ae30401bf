/*
 * At static initialisation these functions are registered with the shared resource caches, one
 * loader for each resource type. Each takes a name and returns a shared object, or null with the
 * reason in `error`. The loaders that read JSON build their object in a local pointer and hand it
 * to the result as the callback's last step, so a description that is rejected halfway leaves null
 * behind. Loaders fetch what they depend on through the caches too: a sprite asks for its sheet or
 * picture, a sheet for its picture, and a material for its textures.
 */
#include "engine/base/Format.h"
#include "engine/data/DataReader.h"
#include "engine/data/ResourceCache.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteSheet.h"
#include "engine/render/Texture.h"

#include <filesystem>

// Loaders of the render resources that scene data names (see docs/scene-format.md, "Resources").
namespace nh {
namespace {

// The name has to match exactly, case included: "Box" gives the shared primitive, while "box"
// falls through to the error.
std::shared_ptr<const Mesh> LoadMesh(std::string_view name, std::string& error) {
    const std::pair<std::string_view, PrimitiveType> primitives[] = {
        {"Box", PrimitiveType::Box},           {"Sphere", PrimitiveType::Sphere}, {"Capsule", PrimitiveType::Capsule},
        {"Cylinder", PrimitiveType::Cylinder}, {"Plane", PrimitiveType::Plane},   {"Quad", PrimitiveType::Quad}};
    for (const auto& [primitive, type] : primitives)
        if (primitive == name) return Mesh::Primitive(type);
    error = "the meshes are Box, Sphere, Capsule, Cylinder, Plane and Quad";
    return nullptr;
}

std::shared_ptr<Texture2D> LoadTexture2D(std::string_view name, std::string& error) {
    return Texture2D::Load(std::string(name), &error);
}

// Used by both LoadRenderTexture and LoadTexture, so the two agree on where a description lives:
// "Mirror" becomes "textures/Mirror.rendertexture.json".
std::string RenderTextureFile(std::string_view name) { return Str("textures/", name, ".rendertexture.json"); }

// {"version": 1, "width": 256, "height": 192, "depthBits": 24, "filterMode": "Point"}
std::shared_ptr<RenderTexture> LoadRenderTexture(std::string_view name, std::string& error) {
    const std::string relative = RenderTextureFile(name);
    // Tested before the path is looked up, since the name comes from data and is pasted straight
    // into a path.
    if (!Resources::IsSafeRelativePath(relative)) {
        error = Str("render texture name \"", name, "\" leaves the resource folder");
        return nullptr;
    }
    std::shared_ptr<RenderTexture> texture;
    ReadJsonFile(
        Resources::FindFile(relative),
        [&](const JsonReader& doc) {
            CheckDocumentVersion(doc);
            doc.OnlyKeys({"version", "width", "height", "depthBits", "filterMode"});
            const int width = int(doc["width"].Int(1, 4096)), height = int(doc["height"].Int(1, 4096));
            int depthBits = 24;
            if (auto depth = doc.Find("depthBits")) {
                depthBits = int(depth->Int(0, 24));
                // The range check above still lets through values such as 8, so the depths are
                // narrowed to the three accepted here.
                if (depthBits != 0 && depthBits != 16 && depthBits != 24) depth->Fail("expected 0, 16 or 24");
            }
            auto made = std::make_shared<RenderTexture>(width, height, depthBits);
            made->name = std::string(name);
            if (auto filter = doc.Find("filterMode")) made->filterMode = filter->Enum<FilterMode>();
            // Handed over only once every key has been read; a failure earlier in the callback
            // leaves `texture` null.
            texture = std::move(made);
        },
        error);
    return texture;
}

// A name can stand for a render texture or a picture, and the description file decides: if it
// exists, it wins over a picture of the same name. Both branches go through the cache of the
// concrete type instead of calling its loader directly.
std::shared_ptr<Texture> LoadTexture(std::string_view name, std::string& error) {
    const std::string described = RenderTextureFile(name);
    // With an error code, exists() answers false on a file system error instead of throwing, and
    // the name is then tried as a picture.
    std::error_code ignored;
    if (Resources::IsSafeRelativePath(described) && std::filesystem::exists(Resources::FindFile(described), ignored))
        return ResourceCache<RenderTexture>::Shared().TryGet(name, error);
    return ResourceCache<Texture2D>::Shared().TryGet(name, error);
}

std::shared_ptr<SpriteSheet> LoadSpriteSheet(std::string_view name, std::string& error) {
    const std::string relative = Str("textures/", name, ".sheet.json");
    if (!Resources::IsSafeRelativePath(relative)) {
        error = Str("sprite sheet name \"", name, "\" leaves the resource folder");
        return nullptr;
    }
    std::shared_ptr<SpriteSheet> sheet;
    ReadJsonFile(
        Resources::FindFile(relative),
        [&](const JsonReader& doc) {
            CheckDocumentVersion(doc);
            doc.OnlyKeys({"version", "cellSize", "pixelsPerUnit", "pivot", "pointFilter", "names"});
            // Kept apart from `error` so that the reason can be quoted inside the message that
            // doc.Fail reports.
            std::string why;
            // The sheet and its picture share one name; there is no key for naming another
            // picture.
            auto texture = ResourceCache<Texture2D>::Shared().TryGet(name, why);
            if (!texture) doc.Fail(Str("no picture for the sheet (", why, ")"));
            const JsonReader cellSize = doc["cellSize"];
            if (cellSize.Size() != 2) cellSize.Fail("expected [width, height] in pixels");
            const Vector2 pivot = doc.Has("pivot") ? doc["pivot"].ToVector2() : Vector2{0.5f, 0.5f};
            const float pixelsPerUnit = doc.Has("pixelsPerUnit") ? doc["pixelsPerUnit"].Float(0.001f, 100000) : 100.0f;
            auto made = SpriteSheet::Cut(texture, int(cellSize[0].Int(1, 8192)), int(cellSize[1].Int(1, 8192)),
                                         pixelsPerUnit, pivot.x, pivot.y, why);
            if (!made) cellSize.Fail(why);
            if (doc.Bool("pointFilter", false)) {
                // This changes the texture object obtained from the cache, so anyone else holding
                // that object gets point filtering without mip maps as well.
                texture->filterMode = FilterMode::Point;
                texture->mipMaps = false;
            }
            made->name = std::string(name);
            if (auto names = doc.Find("names"))
                names->ForEach([&](size_t index, const JsonReader& cell) {
                    // Names go to cells by position: entry 3 of the list names cells[3]. A shorter
                    // list leaves the remaining cells without a name from here, while a longer one
                    // is an error.
                    if (index >= made->cells.size())
                        cell.Fail(Str("the sheet has only ", made->cells.size(), " cells"));
                    const std::string cellName = cell.NonEmptyString();
                    // emplace refuses a key that is already present, which is how a duplicate name
                    // is found.
                    if (!made->names.emplace(cellName, index).second)
                        cell.Fail(Str("a second cell named \"", cellName, "\""));
                    // The sprite carries the same "sheet#cell" form that LoadSprite takes as
                    // input.
                    made->cells[index]->name = Str(name, "#", cellName);
                });
            sheet = std::move(made);
        },
        error);
    return sheet;
}

// "<texture>": the whole picture at 100 pixels a unit; "<sheet>#<cell>": one cell of a sprite sheet.
std::shared_ptr<Sprite> LoadSprite(std::string_view name, std::string& error) {
    // Split at the first '#', so "Icons#key#2" looks for the cell "key#2" in the sheet "Icons".
    if (const size_t hash = name.find('#'); hash != std::string_view::npos) {
        auto sheet = ResourceCache<SpriteSheet>::Shared().TryGet(name.substr(0, hash), error);
        if (!sheet) return nullptr;
        auto sprite = sheet->Find(name.substr(hash + 1));
        if (!sprite)
            error = Str("sprite sheet \"", name.substr(0, hash), "\" has no cell \"", name.substr(hash + 1), "\" (",
                        sheet->cells.size(), " cells)");
        return sprite;
    }
    auto texture = ResourceCache<Texture2D>::Shared().TryGet(name, error);
    return texture ? Sprite::Create(std::move(texture)) : nullptr;
}

// {"version": 1, "shader": "Standard", "renderQueue": 2000, "keywords": [...],
//  "values": {"_Color": [1, 0, 0], "_Glossiness": 0.5, "_MainTex": "Wood"}}: a number is a float, a
// colour is a colour, a string names a texture.
std::shared_ptr<Material> LoadMaterial(std::string_view name, std::string& error) {
    const std::string relative = Str("materials/", name, ".material.json");
    if (!Resources::IsSafeRelativePath(relative)) {
        error = Str("material name \"", name, "\" leaves the resource folder");
        return nullptr;
    }
    std::shared_ptr<Material> material;
    ReadJsonFile(
        Resources::FullPath(relative),
        [&](const JsonReader& doc) {
            CheckDocumentVersion(doc);
            doc.OnlyKeys({"version", "shader", "renderQueue", "keywords", "values"});
            auto made = std::make_shared<Material>(doc.String("shader", "Standard"));
            made->name = std::string(name);
            // The fallback is the queue the new material already has, so leaving the key out
            // changes nothing.
            made->renderQueue = doc.Int("renderQueue", made->renderQueue, 0, 5000);
            if (auto keywords = doc.Find("keywords"))
                keywords->ForEach([&](size_t, const JsonReader& k) { made->EnableKeyword(k.NonEmptyString()); });
            if (auto values = doc.Find("values"))
                values->ForEachMember([&](const std::string& property, const JsonReader& value) {
                    // The order of the tests settles the type. "Wood" is a string without a
                    // leading '#' and names a texture; "#ff0000" and [1, 0, 0] both reach ToColor
                    // in the last branch.
                    if (value.IsNumber()) {
                        made->SetFloat(property, value.Float());
                    } else if (value.IsString() && !value.String().starts_with("#")) {
                        std::string why;
                        // Asked of the general Texture cache, so a material can show a render
                        // texture as well as a picture.
                        auto texture = ResourceCache<Texture>::Shared().TryGet(value.String(), why);
                        if (!texture) value.Fail(Str("no texture named \"", value.String(), "\" (", why, ")"));
                        made->SetTexture(property, std::move(texture));
                    } else {
                        made->SetColor(property, value.ToColor());
                    }
                });
            material = std::move(made);
        },
        error);
    return material;
}

// The variable exists for its initialiser, which runs the registrations; its value is not read.
// Only function pointers are stored here and nothing is loaded, so the order of the lines is free.
[[maybe_unused]] const bool loaders = [] {
    ResourceCache<const Mesh>::Shared().SetLoader(LoadMesh);
    ResourceCache<Texture2D>::Shared().SetLoader(LoadTexture2D);
    ResourceCache<Texture>::Shared().SetLoader(LoadTexture);
    ResourceCache<Sprite>::Shared().SetLoader(LoadSprite);
    ResourceCache<SpriteSheet>::Shared().SetLoader(LoadSpriteSheet);
    ResourceCache<RenderTexture>::Shared().SetLoader(LoadRenderTexture);
    ResourceCache<Material>::Shared().SetLoader(LoadMaterial);
    return true;
}();

} // namespace
} // namespace nh
