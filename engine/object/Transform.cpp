/*
 * Keeps an object's local position, rotation and scale and derives its world pose through the
 * parent chain. Setters store local values and mark the subtree dirty; the world matrix is rebuilt
 * on the next read, parents first. World-space setters convert into the parent's space and then
 * use the local ones. Reparenting goes through the World, and so does reordering of roots, whose
 * list belongs to the scene.
 */
#include "engine/object/Transform.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/object/World.h"

namespace nh {

namespace {
uint64_t parentChanges = 0;
}

uint64_t Transform::parentChangeCount() { return parentChanges; }
void Transform::NoteParentChange() { ++parentChanges; }

void Transform::MarkDirty() {
    // Raised before the early return, so repeated moves with no matrix read between them each
    // count here, while descendants count only the first.
    ++poseVersion_;
    // A dirty transform's descendants are always dirty too (a clean child forces its parent clean),
    // so the walk can stop at the first dirty one.
    if (dirty_) return;
    dirty_ = true;
    for (Transform* child : children_) child->MarkDirty();
}

void Transform::SetLocalPosition(Vector3 position) {
    localPosition_ = position;
    MarkDirty();
}

void Transform::SetLocalRotation(Quaternion rotation) {
    localRotation_ = Quaternion::Normalize(rotation);
    MarkDirty();
}

void Transform::SetLocalScale(Vector3 scale) {
    localScale_ = scale;
    MarkDirty();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        // Asking the parent cleans it before this one is marked clean, which keeps the rule that
        // the early stop in MarkDirty depends on.
        localToWorld_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        dirty_ = false;
    }
    return localToWorld_;
}

Vector3 Transform::position() const {
    const Matrix4x4& m = localToWorldMatrix();
    return {m(0, 3), m(1, 3), m(2, 3)};
}

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

// Multiplies per axis up the chain: a parent of (2, 1, 1) and a local (3, 1, 1) give (6, 1, 1).
// Rotations between the levels are not taken into account.
Vector3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    return Vector3::Scale(parent_->lossyScale(), localScale_);
}

void Transform::SetPosition(Vector3 position) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(position) : position);
}

void Transform::SetRotation(Quaternion rotation) {
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * rotation : rotation);
}

void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vector3 Transform::InverseTransformPoint(Vector3 point) const {
    return localToWorldMatrix().inverse().MultiplyPoint3x4(point);
}

Vector3 Transform::InverseTransformDirection(Vector3 direction) const {
    return Quaternion::Inverse(rotation()) * direction;
}

Vector3 Transform::InverseTransformVector(Vector3 vector) const {
    return localToWorldMatrix().inverse().MultiplyVector(vector);
}

void Transform::Translate(Vector3 offset, bool worldSpace) {
    SetPosition(position() + (worldSpace ? offset : TransformDirection(offset)));
}

void Transform::Rotate(Vector3 eulerDegrees, bool worldSpace) {
    const Quaternion delta = Quaternion::Euler(eulerDegrees);
    if (worldSpace)
        SetRotation(delta * rotation());
    else
        SetLocalRotation(localRotation_ * delta);
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
    const Quaternion delta = Quaternion::AngleAxis(degrees, axis);
    // Half a turn about y around the origin takes (1, 0, 0) to (-1, 0, 0); the same turn is then
    // added to the rotation.
    SetPosition(point + delta * (position() - point));
    SetRotation(delta * rotation());
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    const Vector3 forward = target - position();
    // Within about 1e-6 units of the target there is no usable direction, so the rotation stays as
    // it is.
    if (forward.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(forward, worldUp));
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // IsChildOf counts a transform as its own child, so this also refuses parenting to itself. A
    // cycle would make the walks up the parent chain endless.
    if (parent && parent->IsChildOf(*this)) {
        Log::Error("Cannot parent '" + name() + "' under its own descendant '" + parent->name() + "'");
        return;
    }
    // Read before the World changes the link, as afterwards these would give the pose under the
    // new parent.
    const Vector3 worldPosition = position();
    const Quaternion worldRotation = rotation();
    const Vector3 worldScale = lossyScale();
    World::Current().SetParent(gameObject(), parent ? &parent->gameObject() : nullptr);
    if (worldPositionStays) {
        localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPosition) : worldPosition;
        localRotation_ = parent_ ? Quaternion::Inverse(parent_->rotation()) * worldRotation : worldRotation;
        if (parent_) {
            const Vector3 parentScale = parent_->lossyScale();
            // A world scale of 6 under a parent scale of 2 is stored as 3. A zero parent axis
            // can't be divided out, so the world value is kept there.
            auto divide = [](float a, float b) { return b != 0 ? a / b : a; };
            localScale_ = {divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                           divide(worldScale.z, parentScale.z)};
        } else {
            localScale_ = worldScale;
        }
    }
    dirty_ = false; // force the walk below to reach every descendant
    MarkDirty();
}

void Transform::RemoveChild(Transform* child) { std::erase(children_, child); }

int Transform::GetSiblingIndex() const {
    if (parent_) {
        auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
        return static_cast<int>(it - parent_->children_.begin());
    }
    if (Scene* scene = gameObject().scene()) {
        auto& roots = scene->roots();
        auto it = std::find(roots.begin(), roots.end(), &gameObject());
        return static_cast<int>(it - roots.begin());
    }
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto move = [index](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) return;
        list.erase(it);
        // Clamped after the erase, so `index` is the final place: moving A in [A, B, C] to 2
        // leaves [B, C], then inserts at 2 for [B, C, A]. Negative values go first and too large
        // ones last, which SetAsLastSibling relies on.
        const size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), item);
    };
    GameObject::NoteHierarchyChange();
    if (parent_)
        move(parent_->children_, this);
    else if (Scene* scene = gameObject().scene())
        move(World::Current().RootsOf(*scene), &gameObject());
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Follows child names down from this transform: "Arm/Hand" takes the first child called Arm, then
// its first child called Hand, without going back to try a second Arm. An empty path returns this
// transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : at->children_)
            if (child->name() == part) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

// Relies on SetParent taking the child out of children_, or the loop would not end. The last child
// leaves first, and each keeps its world position.
void Transform::DetachChildren() {
    while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

} // namespace nh
