#pragma once

#include <vector>

#include "engine/object/Component.h"
#include "engine/ui/EventData.h"

namespace nh {

class Canvas;

// Finds what a pointer is over. The event system asks every enabled ray caster and keeps the top
// hit; a ray caster that knows better (an in-world screen that maps the pointer onto its own canvas)
// overrides Raycast.
class Raycaster : public Component {
public:
    virtual void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) = 0;

protected:
    void OnEnable() override;
};

// Hits the graphics of its canvas that are ray-cast targets, under canvas groups that block ray
// casts and inside their masks; later-drawn graphics are on top.
class GraphicRaycaster : public Raycaster {
public:
    void Raycast(const PointerEventData& data, std::vector<RaycastResult>& results) override;
    Canvas* canvas() const;
};

} // namespace nh
