/*
 * Mirrors the game's colliders, bodies and joints into Bullet, steps them and writes the results
 * back. Additions and structural changes are queued; UpdateStructure rebuilds shapes and
 * compounds, and SyncPoses copies transforms whose version has changed. Simulate runs both, then
 * joints, drag and the Bullet step, writes the poses back and collects the contact pairs, while
 * callbacks are delivered in a frame phase of their own. Moving objects live in the dynamics world
 * and still ones in a second world on the same broadphase, so queries find both.
 */
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/object/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/ContactListener.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/Backend2D.h"
#include "engine/physics/internal/BulletWorld.h"
#include "engine/time/Time.h"

namespace nh {

// The hooks capture `this`, so the world must not run them after this object is destroyed.
PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<detail::BulletWorld>(world)) {
    world.AddHook(FramePhase::PhysicsSimulate, [this] { Simulate(Time::fixedDeltaTime()); });
    world.AddHook(FramePhase::PhysicsCallbacks, [this] { DeliverCallbacks(); });
}
// Defined here because destroying the unique_ptr needs the full BulletWorld type.
PhysicsWorld::~PhysicsWorld() = default;
const PhysicsSettings& PhysicsWorld::settings() const { return impl_->settings; }
void PhysicsWorld::ApplySettings(const PhysicsSettings& settings) { impl_->ApplySettings(settings); }
void PhysicsWorld::Simulate(float deltaSeconds) { impl_->Simulate(deltaSeconds); }
void PhysicsWorld::DeliverCallbacks() { impl_->Deliver(); }
void PhysicsWorld::SyncTransforms() { impl_->SyncTransforms(); }

namespace detail {

namespace {

// Decides which pairs enter Bullet's pair cache. Bullet asks when two boxes begin to overlap, so a
// later change to the layers or the matrix takes effect only once the objects are added again.
struct PairFilter : btOverlapFilterCallback {
    const PhysicsSettings* settings;
    const BulletWorld* world;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const ObjectTag* a = TagOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const ObjectTag* b = TagOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return false;
        // Group 0 means no owner, so objects without one are not treated as belonging together.
        if (a->group && a->group == b->group) return false;
        if (world->ObjectsIgnored(*a, *b)) return false;
        // A trigger pair is kept for the trigger pass (the near callback leaves it to that pass) when
        // either side moves; contacts need a simulated body on one side.
        if (a->trigger || b->trigger) return (a->moving || b->moving) && settings->LayersCollide(a->layer, b->layer);
        // Only a body's own object has `tag.body` set. A standalone collider attached to a body
        // therefore counts as not dynamic here.
        const bool aDynamic = a->body && !a->body->rigidbody->isKinematic();
        const bool bDynamic = b->body && !b->body->rigidbody->isKinematic();
        if (!aDynamic && !bDynamic) return false;
        return settings->LayersCollide(a->layer, b->layer);
    }
};

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const ObjectTag* a = TagOf(static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject));
    const ObjectTag* b = TagOf(static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject));
    // No contact points are made for trigger pairs, so triggers never push anything.
    if ((a && a->trigger) || (b && b->trigger)) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

} // namespace

// A mirrored object has a negative scale, which would give shapes negative sizes: a scale of
// (-2,1,1) is read as (2,1,1).
Vector3 AbsScale(const Transform& t) {
    Vector3 s = t.lossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// Mesh vertices are already relative to the transform, so a mesh has no offset of its own.
Vector3 CenterOf(const Collider& c) {
    switch (c.shape()) {
    case ColliderShape::Box: return static_cast<const BoxCollider&>(c).center();
    case ColliderShape::Sphere: return static_cast<const SphereCollider&>(c).center();
    case ColliderShape::Capsule: return static_cast<const CapsuleCollider&>(c).center();
    case ColliderShape::Mesh: return Vector3::zero();
    }
    return Vector3::zero();
}

BulletWorld::BulletWorld(World& world) : world_(world) {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ =
        std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    auto filter = std::make_unique<PairFilter>();
    filter->settings = &settings;
    filter->world = this;
    filter_ = std::move(filter);
    // Installed before any object is added, so no pair gets past the filter.
    dynamics_->getPairCache()->setOverlapFilterCallback(filter_.get());
    dispatcher_->setNearCallback(NearCallback);
    // Shares the dispatcher and the broadphase with the dynamics world; only the list of objects
    // is separate. An object must be removed from the same world it was added to.
    stillWorld_ = std::make_unique<btCollisionWorld>(dispatcher_.get(), broadphase_.get(), config_.get());
    // Still objects sleep and keep their bounds until they are placed again.
    dynamics_->setForceUpdateAllAabbs(false);
    ApplySettings(settings);
}

// Joints go first because they refer to bodies, then bodies because their compounds point at
// collider shapes. Components may outlive this world, so their proxy pointers are cleared.
BulletWorld::~BulletWorld() {
    for (auto& [joint, jp] : joints_) {
        DestroyJoint(*jp);
        joint->proxy_ = nullptr;
    }
    for (auto& [rb, bp] : bodies_) {
        RemoveBodyFromWorld(*bp);
        rb->proxy_ = nullptr;
    }
    for (auto& [c, p] : colliders_) {
        DetachCollider(*p);
        c->proxy_ = nullptr;
    }
    backend2D_.reset();
}

BulletWorld& BulletWorld::Of(World& world) { return *PhysicsWorld::Of(world).impl_; }

void BulletWorld::ApplySettings(const PhysicsSettings& s) {
    settings = s;
    if (settings.solverIterations < 1) settings.solverIterations = 1;
    dynamics_->setGravity(ToBt(settings.gravity));
    dynamics_->getSolverInfo().m_numIterations = settings.solverIterations;
    // Running the flags again hands the new gravity to the bodies already in the world. Bodies
    // outside it are queued and get their flags later.
    for (auto [rb, bp] : BodiesInOrder())
        if (bp->inWorld) ApplyBodyFlags(*bp);
    // An empty list keeps the names that are already set.
    if (!settings.layerNames.empty()) LayerMask::SetNames(settings.layerNames);
    structureDirty_ = true; // the layer matrix decides which pairs exist
}

// Calling this again for the same collider reuses its proxy. No shape or Bullet object is made
// here; that waits for Restructure.
void BulletWorld::AddCollider(Collider& c) {
    auto& slot = colliders_[&c];
    if (!slot) {
        slot = std::make_unique<ColliderProxy>();
        slot->collider = &c;
        slot->transform = &c.transform();
        slot->owner = this;
        slot->tag.collider = slot.get();
    }
    c.proxy_ = slot.get();
    QueueCollider(*slot);
    // A character body makes the colliders under it move with it.
    if (ComponentAs<CharacterController>(&c)) QueueHierarchy(c.gameObject());
}

// The order matters: pairs end while the proxy still exists, and the queue, the placed lists and
// the body drop their raw pointers before the proxy is freed.
void BulletWorld::RemoveCollider(Collider& c) {
    ExitPairsOf(c);
    ForgetIgnoredPairs(c);
    auto found = colliders_.find(&c);
    if (found == colliders_.end()) return;
    ColliderProxy& p = *found->second;
    Unqueue(p);
    Unplace(p);
    LeaveBody(p);
    colliders_.erase(found);
    c.proxy_ = nullptr;
    // A real cast: the collider's destructor calls this, when it is no longer a character.
    if (dynamic_cast<CharacterController*>(&c)) {
        std::erase_if(characters_, [&](const Ref<CharacterController>& r) { return !r.Get() || r.Get() == &c; });
        QueueHierarchy(c.gameObject());
    }
}

void BulletWorld::AddBody(Rigidbody& rb) {
    auto& slot = bodies_[&rb];
    if (!slot) {
        slot = std::make_unique<BodyProxy>();
        // A running number gives bodies a stable order, which the map they are stored in does not.
        slot->made = ++proxiesMade_;
        bodyOrder_.emplace_back(&rb, slot.get());
        slot->rigidbody = &rb;
        slot->owner = this;
        slot->tag.body = slot.get();
        slot->compound = std::make_unique<btCompoundShape>();
        // The body starts with an empty compound and no motion state; its children, inertia and
        // flags follow when the queue is worked off.
        btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, slot->compound.get());
        slot->body = std::make_unique<btRigidBody>(info);
        slot->body->setUserPointer(&slot->tag);
        // These are velocities kept while the body had no proxy, for example those RemoveBody
        // saved.
        slot->body->setLinearVelocity(ToBt(rb.pendingVelocity_));
        slot->body->setAngularVelocity(ToBt(rb.pendingAngularVelocity_));
        Transform& t = rb.transform();
        slot->body->setWorldTransform(btTransform(ToBt(t.rotation()), ToBt(t.position())));
        slot->body->setInterpolationWorldTransform(slot->body->getWorldTransform());
        // Marks the pose as known, so the next sync does not take it for a teleport.
        slot->seenPose = t.poseVersion();
    }
    rb.proxy_ = slot.get();
    QueueBody(*slot);
    QueueHierarchy(rb.gameObject()); // its colliders join it
}

void BulletWorld::RemoveBody(Rigidbody& rb) {
    auto found = bodies_.find(&rb);
    if (found == bodies_.end()) return;
    BodyProxy& bp = *found->second;
    // Saved so that a body added again carries on at the same speed.
    rb.pendingVelocity_ = FromBt(bp.body->getLinearVelocity());
    rb.pendingAngularVelocity_ = FromBt(bp.body->getAngularVelocity());
    // A constraint must not be left holding a body that is about to be freed.
    for (auto& [joint, jp] : joints_)
        if (jp->a == &bp || jp->b == &bp) DestroyJoint(*jp);
    RemoveBodyFromWorld(bp);
    // Colliders outlive their body. Both lists are released and queued so that each collider finds
    // its new place.
    for (auto* list : {&bp.children, &bp.attached})
        for (ColliderProxy* child : *list) {
            child->body = nullptr;
            child->child = -1;
            QueueCollider(*child); // standalone now, or part of a body further up
        }
    bp.children.clear();
    bp.attached.clear();
    // The queue holds raw pointers, so the body has to leave it before it is erased.
    if (bp.queued) std::erase(queuedBodies_, &bp);
    std::erase_if(bodyOrder_, [&](const auto& entry) { return entry.second == &bp; });
    bodies_.erase(found);
    rb.proxy_ = nullptr;
}

// Only records the joint; Simulate calls BuildJoints before the step.
void BulletWorld::AddJoint(Joint& j) {
    auto& slot = joints_[&j];
    if (!slot) {
        slot = std::make_unique<JointProxy>();
        slot->made = ++proxiesMade_;
        jointOrder_.emplace_back(&j, slot.get());
        slot->joint = &j;
        slot->owner = this;
    }
    j.proxy_ = slot.get();
}

void BulletWorld::RemoveJoint(Joint& j) {
    auto found = joints_.find(&j);
    if (found == joints_.end()) return;
    DestroyJoint(*found->second);
    std::erase_if(jointOrder_, [&](const auto& entry) { return entry.first == &j; });
    joints_.erase(found);
    j.proxy_ = nullptr;
}

// A body outside the world needs nothing here, since it is already queued and UpdateStructure will
// apply its flags.
void BulletWorld::BodyFlagsChanged(Rigidbody& rb) {
    auto found = bodies_.find(&rb);
    if (found == bodies_.end()) return;
    if (found->second->inWorld) ApplyBodyFlags(*found->second);
}

// A collider counts as moving when it belongs to any body, kinematic ones included, or sits under
// a character.
bool BulletWorld::IsMoving(const Collider& c) const {
    if (c.attachedRigidbody()) return true;
    return c.GetComponentInParent<CharacterController>() != nullptr;
}

// Colliders with the same group never pair up. A body takes precedence over a character, and 0
// means there is no owner.
uint64_t BulletWorld::GroupOf(const Collider& c) const {
    if (Rigidbody* rb = c.attachedRigidbody()) return rb->instanceId();
    if (auto* cc = c.GetComponentInParent<CharacterController>()) return cc->instanceId();
    return 0;
}

// Makes the Bullet shape at the collider's present scale. The old shape is freed at the end, so
// whatever used it must be out of the world first, as Restructure ensures with Unplace and
// LeaveBody.
void BulletWorld::BuildShape(ColliderProxy& p) {
    Collider& c = *p.collider;
    const Vector3 s = AbsScale(c.transform());
    std::unique_ptr<btCollisionShape> shape;
    switch (c.shape()) {
    case ColliderShape::Box: {
        // Bullet takes half sizes: a size of 2 at scale 3 gives 3.
        Vector3 half = Vector3::Scale(static_cast<BoxCollider&>(c).size(), s) * 0.5f;
        shape = std::make_unique<btBoxShape>(ToBt(half));
        break;
    }
    case ColliderShape::Sphere: {
        // A sphere cannot stretch, so the largest axis counts: radius 0.5 at scale (1,2,3) becomes
        // 1.5.
        float r = static_cast<SphereCollider&>(c).radius() * std::max({s.x, s.y, s.z});
        shape = std::make_unique<btSphereShape>(r);
        break;
    }
    case ColliderShape::Capsule: {
        auto& cap = static_cast<CapsuleCollider&>(c);
        float r = cap.radius() * std::max(s.x, s.z);
        float h = cap.height() * s.y;
        // Radius 0.5 and height 2 with only y scaled by 2 give h = 4 and a middle part of 4 - 1 =
        // 3.
        shape = std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2 * r));
        break;
    }
    case ColliderShape::Mesh: {
        auto& mesh = static_cast<MeshCollider&>(c);
        // A mesh without a full triangle gets an empty shape, so the collider still has a valid
        // object that nothing can hit.
        if (mesh.triangles().size() < 3 || mesh.vertices().empty()) {
            shape = std::make_unique<btEmptyShape>();
            p.meshArrays.reset();
            break;
        }
        btIndexedMesh part;
        part.m_numTriangles = int(mesh.triangles().size() / 3);
        // Bullet reads the collider's own arrays and makes no copy. They must stay in place, and a
        // change to them needs a new shape version so that this shape is rebuilt.
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh.triangles().data());
        part.m_triangleIndexStride = 3 * sizeof(int);
        part.m_numVertices = int(mesh.vertices().size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh.vertices().data());
        part.m_vertexStride = sizeof(Vector3);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        p.meshArrays = std::make_unique<btTriangleIndexVertexArray>();
        p.meshArrays->addIndexedMesh(part, PHY_INTEGER);
        auto tri = std::make_unique<btBvhTriangleMeshShape>(p.meshArrays.get(), true);
        tri->setLocalScaling(ToBt(s));
        shape = std::move(tri);
        break;
    }
    }
    p.shape = std::move(shape);
    // The version and the scale are remembered so that Restructure can keep the shape when neither
    // has changed.
    p.seenShape = c.shapeVersion();
    p.seenScale = s;
}

// The centre is scaled with its sign and then rotated. At position (10,0,0) with scale 2, no
// rotation and centre (0,1,0), the shape sits at (10,2,0).
btTransform BulletWorld::ColliderWorldPose(const Collider& c) const {
    const Transform& t = c.transform();
    const Quaternion rot = t.rotation();
    const Vector3 offset = rot * Vector3::Scale(CenterOf(c), t.lossyScale());
    return btTransform(ToBt(rot), ToBt(t.position() + offset));
}

void BulletWorld::PlaceStandalone(ColliderProxy& p) {
    p.object->setWorldTransform(ColliderWorldPose(*p.collider));
    // Setting both poses makes this a jump, with no motion left between them for Bullet to read as
    // speed.
    p.object->setInterpolationWorldTransform(p.object->getWorldTransform());
    p.seenPose = p.transform->poseVersion();
    // An object outside the world has no box to update; it gets one when it is added.
    if (p.inWorld) dynamics_->updateSingleAabb(p.object.get());
    Touch(p.tag);
}

// `placedMoving` records which world holds the object, so this must run before that flag changes.
// The Bullet object is kept for reuse.
void BulletWorld::DetachCollider(ColliderProxy& p) {
    if (p.object && p.inWorld) {
        if (p.placedMoving)
            dynamics_->removeCollisionObject(p.object.get());
        else
            stillWorld_->removeCollisionObject(p.object.get());
    }
    p.inWorld = false;
}

void BulletWorld::RemoveBodyFromWorld(BodyProxy& b) {
    if (b.inWorld) dynamics_->removeRigidBody(b.body.get());
    b.inWorld = false;
}

void BulletWorld::AddBodyToWorld(BodyProxy& b) {
    if (b.inWorld) return;
    // The group -1 sets all layer bits and the mask marks the proxy as a body, so queries let it
    // through and check its children instead.
    dynamics_->addRigidBody(b.body.get(), -1, ProxyBody);
    b.inWorld = true;
}

// Builds the compound anew with each child's pose relative to the body: a body at (5,0,0) with a
// child at (5,1,0), both unrotated, gives (0,1,0). The body must be out of the world while its
// shape is exchanged.
void BulletWorld::RebuildCompound(BodyProxy& b) {
    auto fresh = std::make_unique<btCompoundShape>();
    const Transform& t = b.rigidbody->transform();
    btTransform bodyPose(ToBt(t.rotation()), ToBt(t.position()));
    btTransform inv = bodyPose.inverse();
    for (ColliderProxy* child : b.children) {
        // The index matches the place in `children`, which is how ColliderOf finds the collider
        // again.
        child->child = fresh->getNumChildShapes();
        fresh->addChildShape(inv * ColliderWorldPose(*child->collider), child->shape.get());
        child->seenPose = child->collider->transform().poseVersion();
    }
    // The body is switched to the new compound before the assignment below frees the old one.
    b.body->setCollisionShape(fresh.get());
    b.compound = std::move(fresh);
}

// Brings mass, damping, constraints and gravity in line with the component. The body leaves the
// world first, because Bullet sorts bodies by kind when they are added.
void BulletWorld::ApplyBodyFlags(BodyProxy& b) {
    Rigidbody& rb = *b.rigidbody;
    btRigidBody& body = *b.body;
    const bool wasIn = b.inWorld;
    RemoveBodyFromWorld(b);
    int flags =
        body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (rb.isKinematic()) {
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet expects a kinematic body to have no mass; it also gives up its velocity and never
        // falls asleep.
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.setCollisionFlags(flags);
        btVector3 inertia(0, 0, 0);
        if (b.compound->getNumChildShapes() > 0)
            b.compound->calculateLocalInertia(rb.mass(), inertia);
        else
            inertia = btVector3(0.1f, 0.1f, 0.1f) * rb.mass();
        body.setMassProps(rb.mass(), inertia);
        // This state is left over from being kinematic, and activate() alone would not clear it.
        if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
    body.updateInertiaTensor();
    body.setDamping(0, 0); // drag is applied the way game code expects, in Simulate
    // The threshold is an energy per unit of mass, so the speed is the root of twice its value:
    // 0.005 gives 0.1.
    const float speed = std::sqrt(2 * std::max(0.0f, rb.sleepThreshold()));
    body.setSleepingThresholds(speed, speed);
    btVector3 angular(1, 1, 1), linear(1, 1, 1);
    auto c = rb.constraints();
    if (Has(c, RigidbodyConstraints::FreezeRotationX)) angular.setX(0);
    if (Has(c, RigidbodyConstraints::FreezeRotationY)) angular.setY(0);
    if (Has(c, RigidbodyConstraints::FreezeRotationZ)) angular.setZ(0);
    // Zero inertia blocks rotation on all axes, whatever the constraints say.
    if (rb.zeroInertia_) angular = btVector3(0, 0, 0);
    if (Has(c, RigidbodyConstraints::FreezePositionX)) linear.setX(0);
    if (Has(c, RigidbodyConstraints::FreezePositionY)) linear.setY(0);
    if (Has(c, RigidbodyConstraints::FreezePositionZ)) linear.setZ(0);
    body.setAngularFactor(angular);
    body.setLinearFactor(linear);
    if (rb.zeroInertia_) body.setAngularVelocity(btVector3(0, 0, 0));
    if (rb.collisionDetectionMode() == CollisionDetectionMode::Continuous && b.compound->getNumChildShapes() > 0) {
        btVector3 center;
        btScalar radius;
        b.compound->getBoundingSphere(center, radius);
        // Continuous detection starts once a step moves the body more than half its bounding
        // radius, and it sweeps a smaller sphere: radius 1 gives 0.5 and 0.4.
        body.setCcdMotionThreshold(radius * 0.5f);
        body.setCcdSweptSphereRadius(radius * 0.4f);
    } else {
        // A threshold of zero turns continuous detection off.
        body.setCcdMotionThreshold(0);
    }
    // The tag is filled in before the body is added, since the pair filter reads it as soon as
    // pairs are looked for.
    b.tag.layer = rb.gameObject().layer();
    b.tag.group = rb.instanceId();
    b.tag.moving = true;
    if (wasIn || true) AddBodyToWorld(b);
    // Gravity is set after the body is added, because addRigidBody can itself give the body the
    // world's gravity.
    if (rb.useGravity()) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(dynamics_->getGravity());
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
}

// `queued` is the collider's index in the queue, or -1, so a collider is never queued twice.
void BulletWorld::QueueCollider(ColliderProxy& p) {
    if (p.queued >= 0) return;
    p.queued = int(queuedColliders_.size());
    queuedColliders_.push_back(&p);
}

// Removes in constant time by moving the last entry into the gap. The order is lost, but
// UpdateStructure sorts anyway. Setting -1 last also covers the case where `p` is the last entry.
void BulletWorld::Unqueue(ColliderProxy& p) {
    if (p.queued < 0) return;
    ColliderProxy* last = queuedColliders_.back();
    queuedColliders_[size_t(p.queued)] = last;
    last->queued = p.queued;
    queuedColliders_.pop_back();
    p.queued = -1;
}

void BulletWorld::QueueBody(BodyProxy& b) {
    if (b.queued) return;
    b.queued = true;
    queuedBodies_.push_back(&b);
}

// Queues the colliders below `root` that have a proxy in this world; others are left alone.
void BulletWorld::QueueHierarchy(const GameObject& root) {
    root.VisitHierarchy(false, [&](const GameObject& go) {
        for (const auto& comp : go.components())
            if (auto* c = ComponentAs<Collider>(comp.get()); c && c->proxy_ && c->proxy_->owner == this)
                QueueCollider(*c->proxy_);
        return true;
    });
}

// The list keeps the transform and the seen version side by side, so SyncPoses can scan for
// changes without visiting each proxy. `seenPose` must be current when this is called.
void BulletWorld::Place(ColliderProxy& p, bool moving) {
    auto& list = moving ? moving_ : still_;
    p.placed = int(list.size());
    p.placedMoving = moving;
    list.push_back({p.transform, p.seenPose, &p});
}

// The detach comes first because it needs the old `placedMoving`. The last entry then fills the
// gap and is told its new index.
void BulletWorld::Unplace(ColliderProxy& p) {
    DetachCollider(p);
    if (p.placed < 0) return;
    auto& list = p.placedMoving ? moving_ : still_;
    list[size_t(p.placed)] = list.back();
    list[size_t(p.placed)].proxy->placed = p.placed;
    list.pop_back();
    p.placed = -1;
}

// A child index of zero or more means the collider is part of the compound; -1 means it is only
// attached and has its own object.
void BulletWorld::LeaveBody(ColliderProxy& p) {
    if (!p.body) return;
    BodyProxy& b = *p.body;
    if (p.child >= 0) {
        // The compound still points at this collider's shape: the body stays out until it is rebuilt.
        RemoveBodyFromWorld(b);
        std::erase(b.children, &p);
        QueueBody(b);
    } else {
        std::erase(b.attached, &p);
    }
    p.body = nullptr;
    p.child = -1;
}

// Takes the collider out of its old place and sorts it in again from its present state: either as
// a child of a body's compound or as an object of its own in the moving or the still world.
void BulletWorld::Restructure(ColliderProxy& p) {
    Collider& c = *p.collider;
    Unplace(p);
    LeaveBody(p);
    const bool isCharacter = ComponentAs<CharacterController>(&c) != nullptr;
    if (isCharacter) {
        auto at = std::find_if(characters_.begin(), characters_.end(), [&](const Ref<CharacterController>& r) {
            return !r.Get() || r->serial() >= c.serial();
        });
        if (at == characters_.end() || at->Get() != &c)
            characters_.insert(at, Ref<CharacterController>(static_cast<CharacterController*>(&c)));
    }
    if (!p.shape || p.seenShape != c.shapeVersion() || !(p.seenScale == AbsScale(c.transform()))) BuildShape(p);
    // The collider may join its body before that body is registered. It then stands alone, and
    // AddBody queues it again.
    Rigidbody* rb = c.attachedRigidbody();
    auto found = rb ? bodies_.find(rb) : bodies_.end();
    BodyProxy* bp = found != bodies_.end() ? found->second.get() : nullptr;
    p.tag.layer = c.gameObject().layer();
    p.tag.trigger = c.isTrigger();
    p.tag.moving = IsMoving(c);
    p.tag.group = GroupOf(c);
    p.body = bp;
    p.child = -1;
    // Triggers, meshes and characters stay objects of their own even under a body, and follow it
    // through the pose sync.
    if (bp && !c.isTrigger() && c.shape() != ColliderShape::Mesh && !isCharacter) {
        // Compound children stay in serial order, so a child's index does not depend on arrival.
        auto at =
            std::lower_bound(bp->children.begin(), bp->children.end(), c.serial(),
                             [](const ColliderProxy* k, uint64_t serial) { return k->collider->serial() < serial; });
        bp->children.insert(at, &p);
        p.child = 0; // numbered when the compound is rebuilt
        RemoveBodyFromWorld(*bp);
        QueueBody(*bp);
        return;
    }
    if (bp) bp->attached.push_back(&p);
    if (!p.object) {
        p.object = std::make_unique<btCollisionObject>();
        p.object->setUserPointer(&p.tag);
    }
    p.object->setCollisionShape(p.shape.get());
    int flags = 0;
    if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= p.tag.moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    p.object->setCollisionFlags(flags);
    // A still object sleeps, so Bullet leaves its bounds alone each step; placing it updates them.
    p.object->forceActivationState(p.tag.moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    // Placed before it is added, so the broadphase starts with the right box; this also sets the
    // `seenPose` that Place copies.
    PlaceStandalone(p);
    (p.tag.moving ? static_cast<btCollisionWorld&>(*dynamics_) : *stillWorld_)
        .addCollisionObject(p.object.get(), int(LayerMask::Bit(p.tag.layer)),
                            c.isTrigger() ? ProxyTrigger : ProxySolid);
    p.inWorld = true;
    Place(p, p.tag.moving);
}

// Works off the queues, colliders first, because restructuring a collider can queue its body for a
// new compound.
void BulletWorld::UpdateStructure() {
    if (structureDirty_) {
        structureDirty_ = false;
        for (auto& [c, p] : colliders_) QueueCollider(*p);
        for (auto [rb, bp] : BodiesInOrder()) QueueBody(*bp);
    }
    if (!queuedColliders_.empty()) {
        std::vector<ColliderProxy*> work;
        // The work is swapped out so that anything queued during the loop lands in a fresh list.
        work.swap(queuedColliders_);
        std::sort(work.begin(), work.end(), [](const ColliderProxy* a, const ColliderProxy* b) {
            return a->collider->serial() < b->collider->serial();
        });
        // All marks are cleared before the first restructure, since the stored indices refer to
        // the list that was swapped away.
        for (ColliderProxy* p : work) p->queued = -1;
        for (ColliderProxy* p : work) Restructure(*p);
        work.clear();
        if (queuedColliders_.empty()) queuedColliders_.swap(work); // keeps the capacity
    }
    // Bodies go back into the solver in the order they were made, not by the order the map handed them out.
    std::sort(queuedBodies_.begin(), queuedBodies_.end(),
              [](const BodyProxy* a, const BodyProxy* b) { return a->made > b->made; });
    // The list is sorted from newest to oldest and taken from the back: numbers 3, 2, 1 are
    // handled as 1, 2, 3.
    while (!queuedBodies_.empty()) {
        BodyProxy& b = *queuedBodies_.back();
        queuedBodies_.pop_back();
        b.queued = false;
        // The old compound may only be replaced while the body is out; ApplyBodyFlags puts it back
        // in.
        RemoveBodyFromWorld(b);
        RebuildCompound(b);
        ApplyBodyFlags(b);
        Touch(b.tag);
    }
}

// Returns true when the change needs a restructure, false when the pose was handled or had not
// changed.
bool BulletWorld::SyncPose(ColliderProxy& p) {
    Transform& t = *p.transform;
    if (t.poseVersion() == p.seenPose) return false;
    // A new scale needs a new shape, which cannot be exchanged while the lists are being walked,
    // so the collider is only queued.
    if (!(p.seenScale == AbsScale(t))) {
        QueueCollider(p);
        return true;
    }
    const Vector3 pos = t.position();
    if (!Finite(pos)) {
        // The version is marked as seen, so the warning comes once per move and not at every sync.
        p.seenPose = t.poseVersion();
        Log::Warning("Physics: ", p.collider->gameObject().name(),
                     " was moved to a position that is not a number; its collider stays where it was");
        return false;
    }
    PlaceStandalone(p);
    return false;
}

// Copies changed transforms to Bullet and queues what needs restructuring. Callers must therefore
// check for pending structure afterwards. `movingOnly` skips the still colliders.
void BulletWorld::SyncPoses(bool movingOnly) {
    // One global counter shows whether any layer changed, which saves the walk over all colliders
    // when none did.
    if (GameObject::layerChangeCount() != seenLayerChanges_) {
        seenLayerChanges_ = GameObject::layerChangeCount();
        for (auto& [c, p] : colliders_)
            if (p->tag.layer != c->gameObject().layer()) QueueCollider(*p);
        for (auto [rb, bp] : BodiesInOrder())
            if (bp->tag.layer != rb->gameObject().layer()) QueueBody(*bp);
    }
    if (Transform::parentChangeCount() != seenParentChanges_) {
        // Something was re-parented: a collider may have joined or left a body or a character body.
        seenParentChanges_ = Transform::parentChangeCount();
        for (auto& [c, p] : colliders_) {
            Rigidbody* rb = c->attachedRigidbody();
            BodyProxy* owner = p->body;
            if ((owner ? owner->rigidbody : nullptr) != rb || p->tag.moving != IsMoving(*c) ||
                p->tag.group != GroupOf(*c))
                QueueCollider(*p);
        }
    }
    for (auto [rb, bp] : BodiesInOrder()) {
        BodyProxy& b = *bp;
        Transform& t = rb->transform();
        if (t.poseVersion() != b.seenPose) {
            const Vector3 pos = t.position();
            const Quaternion rot = t.rotation();
            // Stored before the check below, so a bad position is reported only once.
            b.seenPose = t.poseVersion();
            btTransform pose(ToBt(rot), ToBt(pos));
            if (!Finite(pos)) {
                Log::Warning("Physics: ", rb->gameObject().name(),
                             " was moved to a position that is not a number; its body stays where it was");
                continue;
            }
            b.body->setWorldTransform(pose);
            // A kinematic body keeps its old interpolation pose, because Bullet works out its
            // velocity from the difference.
            if (!rb->isKinematic()) {
                // Game code moved the body: a teleport, not a sweep.
                b.body->setInterpolationWorldTransform(pose);
                b.body->activate(true);
            }
            if (b.inWorld) dynamics_->updateSingleAabb(b.body.get());
            Touch(b.tag);
        }
        // Children moved relative to the body (animated parts, a changed centre) or were scaled.
        bool rebuilt = false;
        for (ColliderProxy* child : b.children) {
            const Transform& ct = *child->transform;
            if (ct.poseVersion() == child->seenPose) continue;
            if (!(child->seenScale == AbsScale(ct))) {
                QueueCollider(*child);
                continue;
            }
            // A collider on the body's own object moved along with it, so its place in the
            // compound is unchanged.
            if (&ct == &t) {
                child->seenPose = t.poseVersion();
                continue;
            }
            // One moved child updates all of them, so this runs at most once per body and sync.
            if (!rebuilt) {
                btTransform inv = b.body->getWorldTransform().inverse();
                // The second limit covers a compound that is waiting to be rebuilt and has fewer
                // shapes than the list has children.
                for (int i = 0; i < int(b.children.size()) && i < b.compound->getNumChildShapes(); ++i)
                    b.compound->updateChildTransform(i, inv * ColliderWorldPose(*b.children[size_t(i)]->collider),
                                                     false);
                // The updates above put off the box calculation, so it is done once for all
                // children.
                b.compound->recalculateLocalAabb();
                for (ColliderProxy* k : b.children) k->seenPose = k->transform->poseVersion();
                rebuilt = true;
                Touch(b.tag);
            }
        }
    }
    // By index: a changed scale queues the collider, and its restructuring waits for the next update.
    for (size_t i = 0; i < moving_.size(); ++i)
        if (moving_[i].transform->poseVersion() != moving_[i].seenPose) {
            SyncPose(*moving_[i].proxy);
            moving_[i].seenPose = moving_[i].proxy->seenPose;
        }
    // After a step the still colliders are not scanned.
    if (movingOnly) return;
    for (size_t i = 0; i < still_.size(); ++i)
        if (still_[i].transform->poseVersion() != still_[i].seenPose) {
            SyncPose(*still_[i].proxy);
            still_[i].seenPose = still_[i].proxy->seenPose;
        }
}

// Syncing can queue new work, such as a changed scale or parent, so structure and poses may each
// need a second pass.
void BulletWorld::SyncTransforms() {
    if (StructurePending()) UpdateStructure();
    SyncPoses(false);
    if (StructurePending()) {
        UpdateStructure();
        SyncPoses(false);
    }
    const Clocks& c = world_.clocks();
    // The stamp joins frame and step numbers: frame 3 and step 5 give 3 * 1048576 + 5 = 3145733.
    syncStamp_ = (c.frameCount << 20) ^ c.fixedStepCount;
}

// Syncs when structure is pending or the stamp is new. A transform changed after the first query
// of the same frame and step is not seen by later queries unless SyncTransforms is called.
void BulletWorld::SyncIfStale() {
    const Clocks& c = world_.clocks();
    const uint64_t stamp = (c.frameCount << 20) ^ c.fixedStepCount;
    if (StructurePending() || stamp != syncStamp_) SyncTransforms();
}

void BulletWorld::WriteBack() {
    // A body under another body's object (the bones of a ragdoll) is written after it: writing the
    // parent's pose moves its children with it, so children that come first would be thrown off.
    std::vector<std::pair<int, BodyProxy*>>& order = writeOrder_;
    order.clear();
    for (auto [rb, bp] : BodiesInOrder()) {
        if (!bp->inWorld || rb->isKinematic()) continue;
        // Counts the ancestors: a root has depth 0, its child 1, a grandchild 2.
        int depth = 0;
        for (const Transform* t = rb->transform().parent(); t; t = t->parent()) ++depth;
        order.emplace_back(depth, bp);
    }
    // Siblings never move each other: only the depth orders the writes.
    std::stable_sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& [depth, bp] : order) {
        BodyProxy& b = *bp;
        btRigidBody& body = *b.body;
        // A sleeping body keeps no leftover speed, so code that reads its velocity sees zero.
        if (body.getActivationState() == ISLAND_SLEEPING) {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        }
        const btTransform& x = body.getWorldTransform();
        Transform& t = b.rigidbody->transform();
        const Vector3 pos = FromBt(x.getOrigin());
        const Quaternion rot = FromBt(x.getRotation()).normalized();
        // Unchanged poses are not written, so their version stays the same and nothing below them
        // is synced for no reason.
        if (!(t.position().Equals(pos)) || !(t.rotation().Equals(rot))) {
            t.SetPositionAndRotation(pos, rot);
            Touch(b.tag);
        }
        (void)t.position();
        // Our own write raised the version; recording it keeps the next sync from treating it as a
        // teleport by game code.
        b.seenPose = t.poseVersion();
    }
}

// Runs one fixed step in a strict order: characters, structure and poses, joints, drag, the Bullet
// step, write-back, and then the pair comparison. A step of zero or less does nothing.
void BulletWorld::Simulate(float dt) {
    if (dt <= 0) return;
    // Characters follow their ground before the sync, so the step sees where they ended up.
    for (const Ref<CharacterController>& cc : characters_)
        if (CharacterController* alive = cc.Get()) alive->FollowGround();
    if (StructurePending()) UpdateStructure();
    SyncPoses(false);
    if (StructurePending()) {
        UpdateStructure();
        SyncPoses(false);
    }
    BuildJoints();
    for (auto [rb, bp] : BodiesInOrder()) {
        if (!bp->inWorld || rb->isKinematic()) continue;
        btRigidBody& body = *bp->body;
        // Sleeping bodies are left alone.
        if (!body.isActive()) continue;
        // Dividing by 1 + dt * drag cannot reverse the motion, however large the drag: speed 10
        // with drag 1 and dt 0.02 becomes about 9.8.
        body.setLinearVelocity(body.getLinearVelocity() * (1.0f / (1.0f + dt * rb->drag())));
        body.setAngularVelocity(body.getAngularVelocity() * (1.0f / (1.0f + dt * rb->angularDrag())));
    }
    ApplyJointForces(dt);
    for (auto [rb, bp] : BodiesInOrder()) bp->velocityBeforeStep = bp->body->getLinearVelocity();
    // With 0 substeps Bullet advances by exactly dt in one step and carries no time over.
    dynamics_->stepSimulation(dt, 0, dt);
    WriteBack();
    // Only bodies and what rides on them moved in the step.
    SyncPoses(true);
    // Game code moves things after the step (the per-frame callbacks): the next query syncs again.
    syncStamp_ = ~0ull;

    std::vector<ContactPair>& triggers = triggerScratch_;
    std::vector<ContactPair>& collisions = collisionScratch_;
    triggers.clear();
    collisions.clear();
    FindTriggerPairs(triggers);
    FindCollisionPairs(collisions);
    for (ContactPair& pair : collisions) {
        // Impact speed is what callers care about, so take the velocities from before the solve.
        auto velocityOf = [&](Collider* col) {
            Rigidbody* rb = col ? col->attachedRigidbody() : nullptr;
            return rb && rb->proxy_ ? FromBt(rb->proxy_->velocityBeforeStep) : Vector3::zero();
        };
        // If a moves at 5 and b at -2 along the same axis, a's side gets 7 and b's side -7.
        const Vector3 rel = velocityOf(pair.a.Get()) - velocityOf(pair.b.Get());
        pair.forA.relativeVelocity = rel;
        pair.forB.relativeVelocity = -rel;
    }
    Diff(triggerPairs_, triggers, true);
    Diff(collisionPairs_, collisions, false);
    if (backend2D_) backend2D_->Step(dt);
}

// Leads from a Bullet object back to a collider. A standalone object ignores the index, which may
// be a triangle. A body uses it as the child's place and falls back to its first child when the
// index is out of range; without children the result is null.
Collider* BulletWorld::ColliderOf(const btCollisionObject* object, int childIndex) const {
    const ObjectTag* t = TagOf(object);
    if (!t) return nullptr;
    if (t->collider) return t->collider->collider;
    if (!t->body || t->body->children.empty()) return nullptr;
    if (childIndex < 0 || childIndex >= int(t->body->children.size())) return t->body->children.front()->collider;
    return t->body->children[size_t(childIndex)]->collider;
}

btRigidBody* BulletWorld::BodyOf(const Rigidbody& rb) const { return rb.proxy_ ? rb.proxy_->body.get() : nullptr; }

// Updates the Bullet object at once, so that later queries and sweeps meet the character at its
// new position without waiting for a sync.
void BulletWorld::CharacterMoved(CharacterController& cc) {
    if (!cc.proxy_ || !cc.proxy_->object || !cc.proxy_->inWorld) return;
    PlaceStandalone(*cc.proxy_);
}

// Adds the spin's share to the linear velocity. Velocity (1,0,0), spin (0,2,0) and a point (0,0,1)
// from the centre of mass give (3,0,0). Colliders without a body count as still.
Vector3 BulletWorld::BodyVelocityAt(const Collider* c, Vector3 point) const {
    Rigidbody* rb = c ? c->attachedRigidbody() : nullptr;
    if (!rb || !rb->proxy_) return Vector3::zero();
    btRigidBody& body = *rb->proxy_->body;
    return FromBt(body.getVelocityInLocalPoint(ToBt(point) - body.getCenterOfMassPosition()));
}

} // namespace detail
} // namespace nh
