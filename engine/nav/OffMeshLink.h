#pragma once

#include "engine/object/Component.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"

namespace nh {

namespace detail {
struct NavImpl;
}

// A hand-made connection between two mesh points (a gap, a vent, a lift). Agents whose path uses it
// stop on it and report it; its object carries the tag and components the game looks for.
// Changing a field takes effect once the link is disabled and enabled again, except `activated`
// through SetActivated, which blocks or opens the link at once (a lift's landing with the car away).
class OffMeshLink : public Component {
public:
    Ref<Transform> startTransform; // the own transform when empty
    Ref<Transform> endTransform;   // the own transform when empty
    bool biDirectional = true;
    int area = 2;        // "Jump"
    float radius = 0.3f; // how far from the end points the link is entered
    bool activated = true;

    // A blocked link stays in the scene but no path uses it; an agent already on it stays there until
    // it completes the link.
    void SetActivated(bool open);

    Vector3 startPosition() const;
    Vector3 endPosition() const;
    uint32_t linkId() const { return linkId_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationSystem;
    friend struct detail::NavImpl;
    uint32_t linkId_ = 0;
};

} // namespace nh
