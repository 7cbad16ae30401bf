/*
 * Scatters items over randomly drawn places at scene start, in two variants that differ in how an
 * item is set down. Both draw through TakeRandom, which shrinks the component's own `placePts`, so
 * the list is no longer complete after Start.
 */
#include "interactables/RandomPlaceItem.h"

#include "core/util/ListExtentions.h"
#include "core/util/TransformExtentions.h"
#include "core/util/UsefulMethods.h"
#include "engine/base/Log.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "flow/decl/SavingManager.h"
#include "interactables/CabinetsInteractable.h"

NH_REGISTER(RandomPlaceItem, "RandomPlaceItem")
    .Field("items", &RandomPlaceItem::items)
    .Field("placePts", &RandomPlaceItem::placePts);

NH_REGISTER(RandomMeshColliderPlaceItem, "RandomMeshColliderPlaceItem")
    .Field("items", &RandomMeshColliderPlaceItem::items)
    .Field("placePts", &RandomMeshColliderPlaceItem::placePts)
    .Field("offsetY", &RandomMeshColliderPlaceItem::offsetY)
    .Field("skipPlacement", &RandomMeshColliderPlaceItem::skipPlacement);

namespace {

constexpr const char* TooFewPoints = "Not enought placePts of the amount of items you have";

// A random candidate, taken out of the list with every entry equal to it; empty when none are left.
template <class T>
nh::Ref<T> TakeRandom(std::vector<nh::Ref<T>>& candidates) {
    if (candidates.empty()) return nullptr;
    nh::Ref<T> chosen = ListExtentions::Random(candidates);
    // Removing equal entries keeps a place listed twice from being used twice. It also means {A,
    // A, B} serves two items, not three, though the size check before the loop sees three and logs
    // nothing.
    UsefulMethods::FindAndRemove(candidates, [&](const nh::Ref<T>& c) { return c == chosen; });
    return chosen;
}

} // namespace

void RandomPlaceItem::Start() {
    if (SavingManagerStatics::CheckPoint == 2) return;
    if (placePts.size() < items.size()) nh::Log::Warning(TooFewPoints);
    for (auto& item : items) {
        if (placePts.empty()) break; // the rest stay where they were authored
        nh::Ref<nh::Transform> point = TakeRandom(placePts);
        // The point is already spent by now, so an empty item still uses one up, and an item that
        // draws an empty point stays put.
        if (item && point) TransformExtentions::SetParentZero(*item, point.Get());
    }
}

void RandomMeshColliderPlaceItem::Start() {
    if (SavingManagerStatics::CheckPoint == 2) return;
    if (placePts.size() < items.size()) nh::Log::Warning(TooFewPoints);
    for (auto& itemRef : items) {
        if (placePts.empty()) break;
        nh::Ref<nh::MeshCollider> surface = TakeRandom(placePts);
        nh::Transform* item = itemRef.Get();
        nh::MeshCollider* collider = surface.Get();
        if (!item || !collider) continue;
        item->SetPosition(collider->bounds().center + nh::Vector3::up() * offsetY);
        item->SetParent(&collider->transform(), true);
        if (collider->GetComponent<OrsolinClone::CabinetsInteractable>()) {
            // Read after SetParent, so x is measured in the drawer's frame. Only x survives: (0.2,
            // 0.07, 0.1) becomes (0.2, 0, 0).
            const nh::Vector3 local = item->localPosition();
            item->SetLocalPosition({local.x, 0, 0});
        }
    }
}
