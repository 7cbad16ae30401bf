/*
 * Answers questions about the current world's navigation mesh and lets a finished path be read by
 * distance. The mesh queries reach the world through Nav, snap their points to the nearest polygon
 * that the area mask allows, and return false when there is no world or mesh. CalculatePath fills
 * a NavMeshPath with corners and the area of each stretch between them; PointAt and AreaAt then
 * look up a distance through Locate.
 */
#include "engine/nav/NavMesh.h"

#include <cfloat>

#include "engine/base/Log.h"
#include "engine/base/Mathf.h"
#include "engine/nav/internal/NavImpl.h"

namespace nh {

using namespace detail;

float NavMeshPath::Length() const {
    float length = 0;
    for (size_t i = 1; i < corners_.size(); ++i) length += Vector3::Distance(corners_[i - 1], corners_[i]);
    return length;
}

namespace {
// The stretch holding the point `distance` along the corners, and how far into it.
bool Locate(const std::vector<Vector3>& corners, float distance, size_t& stretch, float& t) {
    if (corners.empty()) return false;
    // A negative distance counts as the start of the path.
    float left = std::max(0.0f, distance);
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        const float len = Vector3::Distance(corners[i], corners[i + 1]);
        // With corners at 0, 3 and 7 on a line, distance 5 leaves 2 after the first stretch,
        // giving stretch 1 and t = 2 / 4 = 0.5. A distance exactly at a corner belongs to the
        // stretch before it.
        if (left <= len) {
            stretch = i;
            // Two corners in the same place would otherwise divide zero by zero.
            t = len > 0 ? left / len : 0;
            return true;
        }
        left -= len;
    }
    // Past the end the index is that of the last corner, where no stretch begins; both callers
    // test for this before using i + 1.
    stretch = corners.size() - 1;
    t = 0;
    return true;
}
} // namespace

Vector3 NavMeshPath::PointAt(float distance) const {
    size_t i = 0;
    float t = 0;
    if (!Locate(corners_, distance, i, t)) return {};
    if (i + 1 >= corners_.size()) return corners_.back();
    return Vector3::Lerp(corners_[i], corners_[i + 1], t);
}

int NavMeshPath::AreaAt(float distance) const {
    size_t i = 0;
    float t = 0;
    if (!Locate(corners_, distance, i, t) || stretchAreas_.empty()) return -1;
    if (i + 1 >= corners_.size() && i > 0) --i; // the end lies on the last stretch
    // The clamp keeps the lookup in range if there are fewer areas than stretches.
    return stretchAreas_[std::min(i, stretchAreas_.size() - 1)];
}

// Resets the status along with the lists, so a path that fails to compute reads as invalid instead
// of showing its previous result.
void NavMeshPath::ClearCorners() {
    corners_.clear();
    stretchAreas_.clear();
    polygons_.clear();
    status_ = NavMeshPathStatus::PathInvalid;
}

static NavImpl* Nav() {
    World* world = World::CurrentOrNull();
    return world ? &NavImpl::Of(*world) : nullptr;
}

bool NavMesh::SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance, int areaMask) {
    hit = {};
    hit.position = source;
    hit.distance = Mathf::Infinity;
    NavImpl* m = Nav();
    // Written as a negation so that NaN is refused too.
    if (!m || !m->query || !(maxDistance > 0) || !std::isfinite(maxDistance)) return false;
    Vector3 onMesh;
    const dtPolyRef ref =
        m->Nearest(source, Vector3{maxDistance, maxDistance, maxDistance}, m->Filter(areaMask), onMesh);
    if (!ref) return false;
    const float distance = Vector3::Distance(source, onMesh);
    // The search covers a box, whose corners reach beyond maxDistance: with a limit of 1, a point
    // 0.9 away on both x and z is 1.27 off and is turned down.
    if (distance > maxDistance) return false;
    hit.position = onMesh;
    hit.normal = Vector3::up();
    hit.distance = distance;
    hit.mask = AreaMask(m->AreaOf(ref));
    hit.hit = true;
    return true;
}

// Returns true for a partial path as well; the caller tells the two apart by the status.
bool NavMesh::CalculatePath(Vector3 source, Vector3 target, int areaMask, NavMeshPath& path) {
    path.ClearCorners();
    NavImpl* m = Nav();
    if (!m || !m->query) return false;
    path.meshVersion_ = m->version;
    const dtQueryFilter filter = m->Filter(areaMask);
    Vector3 start, end;
    const dtPolyRef startRef = m->Nearest(source, m->PathEndExtents(), filter, start);
    const dtPolyRef endRef = m->Nearest(target, m->PathEndExtents(), filter, end);
    if (!startRef || !endRef) return false;
    constexpr int MaxPolys = 1024;
    std::vector<dtPolyRef> polys(MaxPolys);
    int count = 0;
    const dtStatus status =
        m->query->findPath(startRef, endRef, F(start), F(end), &filter, polys.data(), &count, MaxPolys);
    if (dtStatusFailed(status) || count == 0) return false;
    // A search can succeed and still stop short of the target, so the last polygon is compared
    // too.
    const bool partial = (status & DT_PARTIAL_RESULT) || polys[size_t(count) - 1] != endRef;
    if (partial) {
        float closest[3];
        // The unreached target is replaced by the closest point on the last polygon, since the
        // corners have to end inside the corridor that was found.
        m->query->closestPointOnPoly(polys[size_t(count) - 1], F(end), closest, nullptr);
        end = V(closest);
    }
    if (!m->StraightPath(start, end, polys.data(), count, path.corners_, &path.stretchAreas_)) return false;
    path.polygons_.assign(polys.begin(), polys.begin() + count);
    path.end_ = end;
    path.status_ = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

// True means the way is blocked; false means the target was reached, or that no ray could be cast.
bool NavMesh::Raycast(Vector3 source, Vector3 target, NavMeshHit& hit, int areaMask) {
    hit = {};
    hit.position = source;
    NavImpl* m = Nav();
    if (!m || !m->query) return false;
    const dtQueryFilter filter = m->Filter(areaMask);
    Vector3 start;
    const dtPolyRef startRef = m->Nearest(source, m->PathEndExtents(), filter, start);
    if (!startRef) {
        hit.hit = true; // a ray that cannot start is stopped where it stands
        return true;
    }
    float t = 0, normal[3] = {0, 0, 0};
    constexpr int MaxPolys = 256;
    dtPolyRef polys[MaxPolys];
    int count = 0;
    if (dtStatusFailed(m->query->raycast(startRef, F(start), F(target), &filter, &t, normal, polys, &count, MaxPolys)))
        return false;
    const int area = count > 0 ? m->AreaOf(polys[count - 1]) : m->AreaOf(startRef);
    hit.mask = AreaMask(std::max(0, area));
    // Detour sets t to this value when the ray meets no wall.
    if (t == FLT_MAX) {
        hit.position = target;
        hit.distance = Vector3::Distance(start, target);
        return false;
    }
    // t is a fraction of the way: 0.25 between 0 and 8 stops at 2.
    hit.position = Vector3::Lerp(start, target, t);
    float y = hit.position.y;
    // The ray runs in the floor plane, so the height is taken from the polygon's surface; if that
    // fails, the interpolated height stays.
    if (count > 0 && dtStatusSucceed(m->query->getPolyHeight(polys[count - 1], F(hit.position), &y)))
        hit.position.y = y;
    hit.normal = V(normal);
    hit.distance = Vector3::Distance(start, hit.position);
    hit.hit = true;
    return true;
}

int NavMesh::GetAreaFromName(std::string_view name) {
    World* world = World::CurrentOrNull();
    // Works without a world by falling back to the default settings, unlike the two cost functions
    // below, which go through World::Current.
    return world ? NavigationSystem::Of(*world).settings().AreaIndex(name)
                 : NavigationSettings::Defaults().AreaIndex(name);
}

float NavMesh::GetAreaCost(int areaIndex) {
    const auto& areas = NavigationSystem::Of(World::Current()).settings().areas;
    // An index outside the list costs 1, which neither favours nor penalises the area.
    return areaIndex >= 0 && areaIndex < int(areas.size()) ? areas[size_t(areaIndex)].cost : 1.0f;
}

void NavMesh::SetAreaCost(int areaIndex, float cost) {
    NavigationSystem::Of(World::Current()).SetAreaCost(areaIndex, cost);
}

} // namespace nh
