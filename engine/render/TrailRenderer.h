#pragma once

#include <memory>
#include <vector>

#include "engine/render/Renderer.h"

namespace nh {

// A ribbon left behind a moving object: the world positions it passed through in the last `time`
// seconds (scaled), drawn as a strip facing the main camera that narrows from `startWidth` at the
// object to `endWidth` at the oldest point. It is a mesh renderer whose mesh it rebuilds after the
// frame's movement, so every back end draws it as it draws any mesh.
class TrailRenderer : public MeshRenderer {
public:
    float time = 0.5f;
    float startWidth = 0.05f;
    float endWidth = 0.0f;
    float minVertexDistance = 0.02f; // a new point only once the object has moved this far
    bool emitting = true;

    TrailRenderer();
    // Forgets every point: the trail starts again from where the object is.
    void Clear();
    int positionCount() const { return static_cast<int>(points_.size()); }
    Vector3 GetPosition(int index) const { return points_[static_cast<size_t>(index)].position; }

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    struct Point {
        Vector3 position;
        float born = 0;
    };
    void Rebuild();
    std::vector<Point> points_; // oldest first
    std::shared_ptr<Mesh> strip_;
    std::vector<Vector3> path_; // kept between frames: a rebuild allocates only while the trail grows
};

} // namespace nh
