#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "engine/base/Color.h"
#include "engine/base/Vector2.h"
#include "engine/base/Vector4.h"
#include "engine/reflect/ResourceKind.h"

namespace nh {

class Shader;
class Texture;

// A shader and its named values. Copies are independent: a renderer's own material is a copy of the
// shared one made on first write (see Renderer::material).
class Material {
public:
    using Value = std::variant<float, int, Vector4, Color, std::shared_ptr<Texture>>;

    explicit Material(std::string_view shaderName = "Standard");

    const std::string& shaderName() const { return shaderName_; }
    const Shader* shader() const { return shader_.get(); }
    void SetShader(std::string_view shaderName);
    std::string name;
    int renderQueue = 2000;

    void SetFloat(std::string_view property, float value) { Set(property, value); }
    void SetInt(std::string_view property, int value) { Set(property, value); }
    void SetVector(std::string_view property, Vector4 value) { Set(property, value); }
    void SetColor(std::string_view property, Color value) { Set(property, value); }
    void SetTexture(std::string_view property, std::shared_ptr<Texture> texture) { Set(property, std::move(texture)); }
    // Missing values read as 0, black, none; an int read as a float (and the reverse) converts.
    float GetFloat(std::string_view property) const;
    int GetInt(std::string_view property) const;
    Vector4 GetVector(std::string_view property) const;
    Color GetColor(std::string_view property) const;
    std::shared_ptr<Texture> GetTexture(std::string_view property) const;

    // "_Color" and "_MainTex", the usual pair.
    Color color() const;
    void SetColor(Color value) { SetColor("_Color", value); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> texture) { SetTexture("_MainTex", std::move(texture)); }

    // Offset and scale of a texture property's coordinates (default "_MainTex"): (0, 0) and (1, 1).
    Vector2 GetTextureOffset(std::string_view property = "_MainTex") const;
    Vector2 GetTextureScale(std::string_view property = "_MainTex") const;
    void SetTextureOffset(std::string_view property, Vector2 offset);
    void SetTextureScale(std::string_view property, Vector2 scale);
    void SetTextureOffset(Vector2 offset) { SetTextureOffset("_MainTex", offset); }
    void SetTextureScale(Vector2 scale) { SetTextureScale("_MainTex", scale); }

    void EnableKeyword(std::string_view keyword) { keywords_.emplace(keyword); }
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const { return keywords_.find(keyword) != keywords_.end(); }
    const std::set<std::string, std::less<>>& keywords() const { return keywords_; }

    // Declared by the shader, or given a value on this material.
    bool HasProperty(std::string_view property) const;
    const std::map<std::string, Value, std::less<>>& values() const { return values_; }
    // Bumped on every change, so a renderer can tell an edited material from an unchanged one.
    uint64_t version() const { return version_; }

private:
    void Set(std::string_view property, Value value);
    const Value* Find(std::string_view property) const;

    std::string shaderName_;
    std::shared_ptr<const Shader> shader_;
    std::map<std::string, Value, std::less<>> values_;
    std::map<std::string, Vector4, std::less<>> textureTransforms_; // offset xy, scale zw
    std::set<std::string, std::less<>> keywords_;
    uint64_t version_ = 1;
};

// Materials by name in scene data: materials/<name>.material.json (docs/scene-format.md).
NH_RESOURCE_KIND(Material, "material");

} // namespace nh
