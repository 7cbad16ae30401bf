#include "engine/base/Format.h"
#include "engine/data/DataReader.h"
#include "engine/data/ResourceCache.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

// Loaders of the render resources that scene data names (see docs/scene-format.md, "Resources").
namespace nh {
namespace {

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

std::shared_ptr<Texture> LoadTexture(std::string_view name, std::string& error) {
    return ResourceCache<Texture2D>::Shared().TryGet(name, error);
}

std::shared_ptr<Sprite> LoadSprite(std::string_view name, std::string& error) {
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
            made->renderQueue = doc.Int("renderQueue", made->renderQueue, 0, 5000);
            if (auto keywords = doc.Find("keywords"))
                keywords->ForEach([&](size_t, const JsonReader& k) { made->EnableKeyword(k.NonEmptyString()); });
            if (auto values = doc.Find("values"))
                values->ForEachMember([&](const std::string& property, const JsonReader& value) {
                    if (value.IsNumber()) {
                        made->SetFloat(property, value.Float());
                    } else if (value.IsString() && !value.String().starts_with("#")) {
                        std::string why;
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

[[maybe_unused]] const bool loaders = [] {
    ResourceCache<const Mesh>::Shared().SetLoader(LoadMesh);
    ResourceCache<Texture2D>::Shared().SetLoader(LoadTexture2D);
    ResourceCache<Texture>::Shared().SetLoader(LoadTexture);
    ResourceCache<Sprite>::Shared().SetLoader(LoadSprite);
    ResourceCache<Material>::Shared().SetLoader(LoadMaterial);
    return true;
}();

} // namespace
} // namespace nh
