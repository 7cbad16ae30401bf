/*
 * Keeps a shader together with values, texture transforms and keywords looked up by name. Typed
 * setters funnel into Set, and the getters go through Find, converting between close types and
 * falling back to a default. Changing the shader, a value or a transform raises the version, which
 * tells a reader that its copy is stale.
 */
#include "engine/render/Material.h"

#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace nh {

Material::Material(std::string_view shaderName) { SetShader(shaderName.empty() ? "Standard" : shaderName); }

// An unknown name changes nothing: the earlier shader, its name and the version stay. In the
// constructor there is no earlier shader, so shader_ is then null. The stored name is the found
// shader's own, not the text asked for.
void Material::SetShader(std::string_view shaderName) {
    if (auto found = Shader::Find(shaderName)) {
        shader_ = std::move(found);
        shaderName_ = shader_->name;
        ++version_;
    }
}

// Replaces the value whatever type it held before, and raises the version even when the new value
// equals the old.
void Material::Set(std::string_view property, Value value) {
    values_.insert_or_assign(std::string(property), std::move(value));
    ++version_;
}

const Material::Value* Material::Find(std::string_view property) const {
    auto it = values_.find(property);
    return it == values_.end() ? nullptr : &it->second;
}

// A value of another type, such as a colour, reads as 0 just like a missing one.
float Material::GetFloat(std::string_view property) const {
    if (const Value* v = Find(property)) {
        if (auto* f = std::get_if<float>(v)) return *f;
        if (auto* i = std::get_if<int>(v)) return static_cast<float>(*i);
    }
    return 0.0f;
}

int Material::GetInt(std::string_view property) const {
    if (const Value* v = Find(property)) {
        if (auto* i = std::get_if<int>(v)) return *i;
        // The cast drops the fraction: 2.9 reads as 2 and -2.9 as -2.
        if (auto* f = std::get_if<float>(v)) return static_cast<int>(*f);
    }
    return 0;
}

Vector4 Material::GetVector(std::string_view property) const {
    if (const Value* v = Find(property)) {
        if (auto* vec = std::get_if<Vector4>(v)) return *vec;
        if (auto* c = std::get_if<Color>(v)) return {c->r, c->g, c->b, c->a};
    }
    return {};
}

Color Material::GetColor(std::string_view property) const {
    if (const Value* v = Find(property)) {
        if (auto* c = std::get_if<Color>(v)) return *c;
        if (auto* vec = std::get_if<Vector4>(v)) return {vec->x, vec->y, vec->z, vec->w};
    }
    return Color::clear();
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view property) const {
    if (const Value* v = Find(property))
        if (auto* t = std::get_if<std::shared_ptr<Texture>>(v)) return *t;
    return nullptr;
}

// Presence is tested first because GetColor gives clear for a missing value, while an untinted
// material has to read as white.
Color Material::color() const { return Find("_Color") ? GetColor("_Color") : Color::white(); }

Vector2 Material::GetTextureOffset(std::string_view property) const {
    auto it = textureTransforms_.find(property);
    return it == textureTransforms_.end() ? Vector2{0, 0} : Vector2{it->second.x, it->second.y};
}

Vector2 Material::GetTextureScale(std::string_view property) const {
    auto it = textureTransforms_.find(property);
    return it == textureTransforms_.end() ? Vector2{1, 1} : Vector2{it->second.z, it->second.w};
}

void Material::SetTextureOffset(std::string_view property, Vector2 offset) {
    // A new entry starts as offset 0 and scale 1, so setting an offset of (0.5, 0) stores (0.5, 0,
    // 1, 1) and leaves the scale neutral. An existing entry keeps its other half.
    auto [it, added] = textureTransforms_.try_emplace(std::string(property), Vector4{0, 0, 1, 1});
    it->second.x = offset.x, it->second.y = offset.y;
    ++version_;
}

void Material::SetTextureScale(std::string_view property, Vector2 scale) {
    auto [it, added] = textureTransforms_.try_emplace(std::string(property), Vector4{0, 0, 1, 1});
    it->second.z = scale.x, it->second.w = scale.y;
    ++version_;
}

void Material::DisableKeyword(std::string_view keyword) {
    // Erasing through the iterator avoids building a string for the key, and an absent keyword is
    // simply ignored.
    if (auto it = keywords_.find(keyword); it != keywords_.end()) keywords_.erase(it);
}

bool Material::HasProperty(std::string_view property) const {
    // The shader can be null when its name was not found; values set on the material still count
    // then.
    return (shader_ && shader_->Declares(property)) || Find(property) != nullptr;
}

} // namespace nh
