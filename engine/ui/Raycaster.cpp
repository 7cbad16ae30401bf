/*
 * Lists the graphics under a pointer for the event system. Enabling a ray caster registers it
 * there; GraphicRaycaster then goes through the graphics of its root canvas and appends one result
 * for each that passes the target, hit, canvas group and mask tests. Results are appended
 * unsorted, with the sorting order and depth a caller needs to rank them.
 */
#include "engine/ui/Raycaster.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace nh {

void Raycaster::OnEnable() { EventSystem::Of(World::Current()).AddRaycaster(*this); }

Canvas* GraphicRaycaster::canvas() const {
    Canvas* c = gameObject().GetComponentInParent<Canvas>(true);
    return c ? c->rootCanvas() : nullptr;
}

namespace {

// Walks from the object itself up to the top of the hierarchy. One enabled mask that misses the
// point is enough to reject it, so nested masks act as their overlap.
bool InsideMasks(const GameObject& go, Vector2 point) {
    for (const GameObject* at = &go; at; at = at->Parent()) {
        const RectMask* mask = at->GetComponent<RectMask>();
        if (!mask || !mask->enabled()) continue;
        const RectTransform* rt = at->GetComponent<RectTransform>();
        if (rt && !rt->ContainsScreenPoint(point)) return false;
    }
    return true;
}

} // namespace

void GraphicRaycaster::Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) {
    Canvas* c = canvas();
    if (!c || !c->isActiveAndEnabled()) return;
    const std::vector<Graphic*>& graphics = UiSystem::Of(World::Current()).AllGraphicsOf(*c);
    for (size_t i = 0; i < graphics.size(); ++i) {
        Graphic* g = graphics[i];
        if (!g->raycastTarget || !g->isActiveAndEnabled() || !g->HitTest(data.position)) continue;
        GameObject& go = g->gameObject();
        if (!CanvasGroup::For(go).blocksRaycasts || !InsideMasks(go, data.position)) continue;
        RaycastResult r;
        r.gameObject = &go;
        r.module = this;
        r.sortingOrder = c->sortingOrder;
        // The list index serves as depth, so a graphic later in the list gets the higher number.
        r.depth = static_cast<int>(i);
        r.screenPosition = data.position;
        results.push_back(r);
    }
}

NH_REGISTER(GraphicRaycaster, "GraphicRaycaster");

} // namespace nh
