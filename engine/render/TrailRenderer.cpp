/*
 * Each LateUpdate drops the points that have outlived `time`, records the object's position if it
 * has moved far enough, and rebuilds one mesh from what remains. Awake makes that mesh and hands
 * it to the base renderer, so a rebuild has no effect before it has run. Points are kept in world
 * space and converted to local space at every rebuild, so the ribbon stays where it was laid while
 * the object moves on.
 */
#include "engine/render/TrailRenderer.h"

#include <algorithm>

#include "engine/base/Mathf.h"
#include "engine/object/Transform.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"

namespace nh {

NH_REGISTER(TrailRenderer, "TrailRenderer")
    .Base<MeshRenderer>()
    .Field("time", &TrailRenderer::time)
    .Field("startWidth", &TrailRenderer::startWidth)
    .Field("endWidth", &TrailRenderer::endWidth)
    .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
    .Field("emitting", &TrailRenderer::emitting)
    .Op("Clear", &TrailRenderer::Clear);

TrailRenderer::TrailRenderer() {
    primitive = PrimitiveType::None;
    shadowCastingMode = ShadowCastingMode::Off;
    receiveShadows = false;
}

void TrailRenderer::Awake() {
    strip_ = std::make_shared<Mesh>();
    strip_->name = "Trail";
    SetMesh(strip_);
}

void TrailRenderer::Clear() {
    points_.clear();
    Rebuild();
}

void TrailRenderer::LateUpdate() {
    const float now = Time::time();
    // Points are oldest first, so the first one still young enough ends the expired run. With
    // `time` 0.5 and now 10, a point born at 9.4 goes and one born at 9.6 stays; if none is young
    // enough the whole list goes.
    const auto expired =
        std::find_if(points_.begin(), points_.end(), [&](const Point& p) { return now - p.born <= time; });
    points_.erase(points_.begin(), expired);
    const Vector3 here = transform().position();
    if (emitting && (points_.empty() || Vector3::Distance(points_.back().position, here) >= minVertexDistance))
        points_.push_back({here, now});
    Rebuild();
}

void TrailRenderer::Rebuild() {
    // Clear can be called before Awake has made the mesh.
    if (!strip_) return;
    strip_->vertices.clear();
    strip_->normals.clear();
    strip_->uv.clear();
    strip_->triangles.clear();
    // The newest end follows the object itself, between recorded points.
    std::vector<Vector3>& path = path_;
    path.clear();
    for (const Point& p : points_) path.push_back(p.position);
    const Vector3 here = transform().position();
    // A second copy of the same position would add a segment of no length.
    if (path.empty() || path.back() != here) path.push_back(here);
    if (path.size() >= 2) {
        const Camera* viewer = Camera::main();
        const Matrix4x4 toLocal = transform().worldToLocalMatrix();
        const size_t n = path.size();
        for (size_t i = 0; i < n; ++i) {
            // Inner points take their direction from both neighbours, which evens out corners; the
            // two ends have only one neighbour to use.
            const Vector3 along = (path[std::min(i + 1, n - 1)] - path[i > 0 ? i - 1 : 0]).normalized();
            const Vector3 toEye = viewer ? (viewer->transform().position() - path[i]).normalized() : Vector3::up();
            Vector3 side = Vector3::Cross(along, toEye);
            // Seen end-on, the cross product is almost zero and gives no usable direction, so
            // another axis stands in for the eye.
            if (side.sqrMagnitude() < 1e-10f) side = Vector3::Cross(along, Vector3::right());
            const float t = static_cast<float>(i) / static_cast<float>(n - 1); // 0 oldest, 1 newest
            const Vector3 half = side.normalized() * (Mathf::Lerp(endWidth, startWidth, t) * 0.5f);
            strip_->vertices.push_back(toLocal.MultiplyPoint3x4(path[i] - half));
            strip_->vertices.push_back(toLocal.MultiplyPoint3x4(path[i] + half));
            const Vector3 normal = toLocal.MultiplyVector(toEye).normalized();
            strip_->normals.push_back(normal);
            strip_->normals.push_back(normal);
            strip_->uv.push_back({t, 0});
            strip_->uv.push_back({t, 1});
            if (i == 0) continue;
            // Vertices come in pairs, and each point after the first joins its pair to the one
            // before: for i = 1, a is 0 and the triangles are 0,1,2 and 1,3,2.
            const auto a = static_cast<uint32_t>(2 * i - 2);
            strip_->triangles.insert(strip_->triangles.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
        }
    }
    // Reached with fewer than two path points as well, so that an emptied mesh replaces the old
    // ribbon.
    strip_->RecalculateBounds();
    strip_->MarkChanged();
}

} // namespace nh
