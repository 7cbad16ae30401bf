/*
 * Keeps the table of 32 layer names behind LayerMask, and leads from a hit or collision to the
 * objects of its collider. The table is one static shared by all worlds, so setting names in one
 * changes them for the others.
 */
#include "engine/physics/PhysicsTypes.h"

#include <array>

#include "engine/object/GameObject.h"
#include "engine/physics/Collider.h"

namespace nh {

namespace {
std::array<std::string, 32>& Names() {
    // Built on first use. Layers not listed here, such as 3, start with an empty name.
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
} // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Without this check an empty name would match the first unnamed layer.
    if (name.empty()) return -1;
    const auto& names = Names();
    for (int i = 0; i < 32; ++i)
        if (names[size_t(i)] == name) return i;
    return -1;
}

const std::string& LayerMask::LayerToName(int layer) {
    static const std::string none;
    if (layer < 0 || layer > 31) return none;
    return Names()[size_t(layer)];
}

uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    // Unknown names are skipped. With the built-in table, "Water" and "UI" give 16 | 32 = 48.
    for (std::string_view name : names)
        if (int layer = NameToLayer(name); layer >= 0) mask |= Bit(layer);
    return mask;
}

void LayerMask::SetNames(const std::vector<std::string>& names) {
    auto& table = Names();
    // The whole table is replaced, built-in names included: a list of three names leaves layers 3
    // to 31 empty.
    for (size_t i = 0; i < 32; ++i) table[i] = i < names.size() ? names[i] : std::string();
}

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }
GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }
GameObject* Collision::gameObject() const { return collider ? &collider->gameObject() : nullptr; }
Transform* Collision::transform() const { return collider ? &collider->transform() : nullptr; }

} // namespace nh
