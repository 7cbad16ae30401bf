/*
 * Replaces an active object with box fragments and pushes them away from its centre. Shatter cuts
 * the object's unit box into a grid chosen by GridFor, places one fragment per cell in index
 * order, and deactivates the source last.
 */
#include "engine/fx/MeshFracture.h"

#include <algorithm>
#include <array>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"

namespace nh {

namespace {

// Cells per axis: the axis whose cells are longest is cut once more until there are enough cells.
std::array<int, 3> GridFor(Vector3 size, int count) {
    std::array<int, 3> cells{1, 1, 1};
    const std::array<float, 3> extent{std::max(size.x, 1e-4f), std::max(size.y, 1e-4f), std::max(size.z, 1e-4f)};
    // Size (4, 2, 1) with count 10 grows through 2x1x1, 3x1x1, 3x2x1 and 4x2x1 to 5x2x1. The
    // product can overshoot: a cube with count 10 ends at 3x2x2, and the last two of its 12 cells
    // get no fragment.
    while (cells[0] * cells[1] * cells[2] < count) {
        int longest = 0;
        for (int axis = 1; axis < 3; ++axis)
            if (extent[axis] / cells[axis] > extent[longest] / cells[longest]) longest = axis;
        ++cells[longest];
    }
    return cells;
}

} // namespace

std::vector<GameObject*> MeshFracture::Shatter(GameObject& object) {
    std::vector<GameObject*> fragments;
    // A second call on a shattered object ends here, because the first one deactivated it.
    if (!object.activeInHierarchy()) return fragments;
    const int count = std::max(1, fragmentCount);
    Transform& source = object.transform();
    const Vector3 scale = source.lossyScale();
    const Quaternion rotation = source.rotation();
    const Vector3 centre = source.position();
    // The grid is chosen from absolute sizes so that a mirrored axis still counts by its length;
    // fragmentScale keeps the sign.
    const std::array<int, 3> cells = GridFor({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)}, count);
    const Vector3 cell{1.0f / cells[0], 1.0f / cells[1], 1.0f / cells[2]};
    const Vector3 fragmentScale{scale.x * cell.x, scale.y * cell.y, scale.z * cell.z};
    // Reaches the far corner, so every fragment gets some push.
    const float radius = std::max(0.01f, 0.5f * Vector3{scale.x, scale.y, scale.z}.magnitude() * 1.5f);
    std::shared_ptr<Material> material;
    if (Renderer* drawn = object.GetComponent<Renderer>()) material = drawn->sharedMaterial();

    fragments.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // The index runs along x first, then y, then z. In a 5x2x1 grid, i = 7 gives x = 2, y = 1,
        // z = 0, whose centre is (0, 0.25, 0) in the unit box.
        const int x = i % cells[0], y = (i / cells[0]) % cells[1], z = i / (cells[0] * cells[1]);
        const Vector3 local{-0.5f + (x + 0.5f) * cell.x, -0.5f + (y + 0.5f) * cell.y, -0.5f + (z + 0.5f) * cell.z};
        GameObject& fragment = GameObject::Create(object.name() + "Fragment");
        fragment.SetLayer(object.layer());
        // The cell centre is in the source's local space, so its scale and rotation are applied
        // here.
        fragment.transform().SetPositionAndRotation(source.TransformPoint(local), rotation);
        fragment.transform().SetLocalScale(fragmentScale);
        MeshRenderer& renderer = fragment.AddComponent<MeshRenderer>();
        renderer.primitive = PrimitiveType::Box;
        if (material) renderer.SetSharedMaterial(material);
        fragment.AddComponent<BoxCollider>();
        Rigidbody& body = fragment.AddComponent<Rigidbody>();
        // The mass is set before the push so that the impulse acts on the intended mass.
        body.SetMass(fragmentMass);
        body.AddExplosionForce(force, centre, radius, 0, ForceMode::Impulse);
        fragments.push_back(&fragment);
    }
    object.SetActive(false);
    return fragments;
}

} // namespace nh
