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

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<detail::BulletWorld>(world)) {
    world.AddHook(FramePhase::PhysicsSimulate, [this] { Simulate(Time::fixedDeltaTime()); });
    world.AddHook(FramePhase::PhysicsCallbacks, [this] { DeliverCallbacks(); });
}
PhysicsWorld::~PhysicsWorld() = default;
const PhysicsSettings& PhysicsWorld::settings() const { return impl_->settings; }
void PhysicsWorld::ApplySettings(const PhysicsSettings& settings) { impl_->ApplySettings(settings); }
void PhysicsWorld::Simulate(float deltaSeconds) { impl_->Simulate(deltaSeconds); }
void PhysicsWorld::DeliverCallbacks() { impl_->Deliver(); }
void PhysicsWorld::SyncTransforms() { impl_->SyncTransforms(); }

namespace detail {

namespace {

// The pair filter replaces Bullet's group and mask test, so the proxy's group and mask carry what
// queries need without a trip to the tag: group = layer bit (all bits for bodies), mask = the kind.
// Bodies keep all bits so the continuous-detection sweep still meets solid and static objects.
constexpr int ProxyTrigger = 1;
constexpr int ProxySolid = 4;
constexpr int ProxyBody = -1;

ObjectTag* TagOf(const btCollisionObject* o) { return o ? static_cast<ObjectTag*>(o->getUserPointer()) : nullptr; }

struct PairFilter : btOverlapFilterCallback {
    const PhysicsSettings* settings;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const ObjectTag* a = TagOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const ObjectTag* b = TagOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return false;
        // Triggers are found by their own overlap pass; contacts need a simulated body on one side.
        if (a->trigger || b->trigger) return false;
        const bool aDynamic = a->body && !a->body->rigidbody->isKinematic();
        const bool bDynamic = b->body && !b->body->rigidbody->isKinematic();
        if (!aDynamic && !bDynamic) return false;
        if (a->group && a->group == b->group) return false;
        return settings->LayersCollide(a->layer, b->layer);
    }
};

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vector3 AbsScale(const Transform& t) {
    Vector3 s = t.lossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

Vector3 CenterOf(const Collider& c) {
    switch (c.shape()) {
    case ColliderShape::Box: return static_cast<const BoxCollider&>(c).center();
    case ColliderShape::Sphere: return static_cast<const SphereCollider&>(c).center();
    case ColliderShape::Capsule: return static_cast<const CapsuleCollider&>(c).center();
    case ColliderShape::Mesh: return Vector3::zero();
    }
    return Vector3::zero();
}

std::vector<Component*> ListenersOf(Collider& c) {
    std::vector<Component*> out;
    auto collect = [&](GameObject& go) {
        if (!go.alive() || !go.activeInHierarchy()) return;
        for (const auto& comp : go.components())
            if (comp->alive() && dynamic_cast<ContactListener*>(comp.get())) out.push_back(comp.get());
    };
    collect(c.gameObject());
    if (Rigidbody* rb = c.attachedRigidbody(); rb && &rb->gameObject() != &c.gameObject()) collect(rb->gameObject());
    return out;
}

} // namespace

BulletWorld::BulletWorld(World& world) : world_(world) {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ =
        std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    auto filter = std::make_unique<PairFilter>();
    filter->settings = &settings;
    filter_ = std::move(filter);
    dynamics_->getPairCache()->setOverlapFilterCallback(filter_.get());
    ApplySettings(settings);
}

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

BulletWorld& BulletWorld::Of(World& world) { return PhysicsWorld::Of(world).backend(); }

void BulletWorld::ApplySettings(const PhysicsSettings& s) {
    settings = s;
    if (settings.solverIterations < 1) settings.solverIterations = 1;
    dynamics_->setGravity(ToBt(settings.gravity));
    dynamics_->getSolverInfo().m_numIterations = settings.solverIterations;
    for (auto& [rb, bp] : bodies_)
        if (bp->inWorld) ApplyBodyFlags(*bp);
    if (!settings.layerNames.empty()) LayerMask::SetNames(settings.layerNames);
    structureDirty_ = true; // the layer matrix decides which pairs exist
}

// Registration ----------------------------------------------------------------------------------

void BulletWorld::AddCollider(Collider& c) {
    auto& slot = colliders_[&c];
    if (!slot) {
        slot = std::make_unique<ColliderProxy>();
        slot->collider = &c;
        slot->owner = this;
        slot->tag.collider = slot.get();
    }
    c.proxy_ = slot.get();
    structureDirty_ = true;
}

void BulletWorld::RemoveCollider(Collider& c) {
    ExitPairsOf(c);
    auto found = colliders_.find(&c);
    if (found == colliders_.end()) return;
    ColliderProxy& p = *found->second;
    DetachCollider(p);
    if (p.body) {
        auto& kids = p.body->children;
        kids.erase(std::remove(kids.begin(), kids.end(), &p), kids.end());
    }
    orderedColliders_.erase(std::remove(orderedColliders_.begin(), orderedColliders_.end(), &p),
                            orderedColliders_.end());
    colliders_.erase(found);
    c.proxy_ = nullptr;
    structureDirty_ = true;
}

void BulletWorld::AddBody(Rigidbody& rb) {
    auto& slot = bodies_[&rb];
    if (!slot) {
        slot = std::make_unique<BodyProxy>();
        slot->rigidbody = &rb;
        slot->owner = this;
        slot->tag.body = slot.get();
        slot->compound = std::make_unique<btCompoundShape>();
        btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, slot->compound.get());
        slot->body = std::make_unique<btRigidBody>(info);
        slot->body->setUserPointer(&slot->tag);
        slot->body->setLinearVelocity(ToBt(rb.pendingVelocity_));
        slot->body->setAngularVelocity(ToBt(rb.pendingAngularVelocity_));
        Transform& t = rb.transform();
        slot->body->setWorldTransform(btTransform(ToBt(t.rotation()), ToBt(t.position())));
        slot->body->setInterpolationWorldTransform(slot->body->getWorldTransform());
        slot->seenPose = t.poseVersion();
    }
    rb.proxy_ = slot.get();
    structureDirty_ = true;
}

void BulletWorld::RemoveBody(Rigidbody& rb) {
    auto found = bodies_.find(&rb);
    if (found == bodies_.end()) return;
    BodyProxy& bp = *found->second;
    rb.pendingVelocity_ = FromBt(bp.body->getLinearVelocity());
    rb.pendingAngularVelocity_ = FromBt(bp.body->getAngularVelocity());
    for (auto& [joint, jp] : joints_)
        if (jp->a == &bp || jp->b == &bp) DestroyJoint(*jp);
    RemoveBodyFromWorld(bp);
    for (ColliderProxy* child : bp.children) {
        child->body = nullptr;
        child->child = -1;
    }
    for (auto& [c, p] : colliders_)
        if (p->body == &bp) p->body = nullptr;
    bodies_.erase(found);
    rb.proxy_ = nullptr;
    structureDirty_ = true;
}

void BulletWorld::AddJoint(Joint& j) {
    auto& slot = joints_[&j];
    if (!slot) {
        slot = std::make_unique<JointProxy>();
        slot->joint = &j;
        slot->owner = this;
    }
    j.proxy_ = slot.get();
}

void BulletWorld::RemoveJoint(Joint& j) {
    auto found = joints_.find(&j);
    if (found == joints_.end()) return;
    DestroyJoint(*found->second);
    joints_.erase(found);
    j.proxy_ = nullptr;
}

void BulletWorld::BodyFlagsChanged(Rigidbody& rb) {
    auto found = bodies_.find(&rb);
    if (found == bodies_.end()) return;
    if (found->second->inWorld) ApplyBodyFlags(*found->second);
}

// Structure -------------------------------------------------------------------------------------

bool BulletWorld::IsMoving(const Collider& c) const {
    if (c.attachedRigidbody()) return true;
    return c.GetComponentInParent<CharacterController>() != nullptr;
}

uint64_t BulletWorld::GroupOf(const Collider& c) const {
    if (Rigidbody* rb = c.attachedRigidbody()) return rb->instanceId();
    if (auto* cc = c.GetComponentInParent<CharacterController>()) return cc->instanceId();
    return 0;
}

void BulletWorld::BuildShape(ColliderProxy& p) {
    Collider& c = *p.collider;
    const Vector3 s = AbsScale(c.transform());
    std::unique_ptr<btCollisionShape> shape;
    switch (c.shape()) {
    case ColliderShape::Box: {
        Vector3 half = Vector3::Scale(static_cast<BoxCollider&>(c).size(), s) * 0.5f;
        shape = std::make_unique<btBoxShape>(ToBt(half));
        break;
    }
    case ColliderShape::Sphere: {
        float r = static_cast<SphereCollider&>(c).radius() * std::max({s.x, s.y, s.z});
        shape = std::make_unique<btSphereShape>(r);
        break;
    }
    case ColliderShape::Capsule: {
        auto& cap = static_cast<CapsuleCollider&>(c);
        float r = cap.radius() * std::max(s.x, s.z);
        float h = cap.height() * s.y;
        shape = std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2 * r));
        break;
    }
    case ColliderShape::Mesh: {
        auto& mesh = static_cast<MeshCollider&>(c);
        if (mesh.triangles().size() < 3 || mesh.vertices().empty()) {
            shape = std::make_unique<btEmptyShape>();
            p.meshArrays.reset();
            break;
        }
        btIndexedMesh part;
        part.m_numTriangles = int(mesh.triangles().size() / 3);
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
    p.seenShape = c.shapeVersion();
    p.seenScale = s;
}

btTransform BulletWorld::ColliderWorldPose(const Collider& c) const {
    const Transform& t = c.transform();
    const Quaternion rot = t.rotation();
    const Vector3 offset = rot * Vector3::Scale(CenterOf(c), t.lossyScale());
    return btTransform(ToBt(rot), ToBt(t.position() + offset));
}

void BulletWorld::PlaceStandalone(ColliderProxy& p) {
    p.object->setWorldTransform(ColliderWorldPose(*p.collider));
    p.object->setInterpolationWorldTransform(p.object->getWorldTransform());
    p.seenPose = p.collider->transform().poseVersion();
    if (p.inWorld) dynamics_->updateSingleAabb(p.object.get());
}

void BulletWorld::DetachCollider(ColliderProxy& p) {
    if (p.object && p.inWorld) dynamics_->removeCollisionObject(p.object.get());
    p.inWorld = false;
}

void BulletWorld::RemoveBodyFromWorld(BodyProxy& b) {
    if (b.inWorld) dynamics_->removeRigidBody(b.body.get());
    b.inWorld = false;
}

void BulletWorld::AddBodyToWorld(BodyProxy& b) {
    if (b.inWorld) return;
    dynamics_->addRigidBody(b.body.get(), -1, ProxyBody);
    b.inWorld = true;
}

void BulletWorld::RebuildCompound(BodyProxy& b) {
    auto fresh = std::make_unique<btCompoundShape>();
    const Transform& t = b.rigidbody->transform();
    btTransform bodyPose(ToBt(t.rotation()), ToBt(t.position()));
    btTransform inv = bodyPose.inverse();
    for (ColliderProxy* child : b.children) {
        fresh->addChildShape(inv * ColliderWorldPose(*child->collider), child->shape.get());
        child->seenPose = child->collider->transform().poseVersion();
    }
    b.body->setCollisionShape(fresh.get());
    b.compound = std::move(fresh);
}

void BulletWorld::ApplyBodyFlags(BodyProxy& b) {
    Rigidbody& rb = *b.rigidbody;
    btRigidBody& body = *b.body;
    const bool wasIn = b.inWorld;
    RemoveBodyFromWorld(b);
    int flags =
        body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (rb.isKinematic()) {
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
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
        if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
    body.updateInertiaTensor();
    body.setDamping(0, 0); // drag is applied the way game code expects, in Simulate
    const float speed = std::sqrt(2 * std::max(0.0f, rb.sleepThreshold()));
    body.setSleepingThresholds(speed, speed);
    btVector3 angular(1, 1, 1), linear(1, 1, 1);
    auto c = rb.constraints();
    if (Has(c, RigidbodyConstraints::FreezeRotationX)) angular.setX(0);
    if (Has(c, RigidbodyConstraints::FreezeRotationY)) angular.setY(0);
    if (Has(c, RigidbodyConstraints::FreezeRotationZ)) angular.setZ(0);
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
        body.setCcdMotionThreshold(radius * 0.5f);
        body.setCcdSweptSphereRadius(radius * 0.4f);
    } else {
        body.setCcdMotionThreshold(0);
    }
    b.tag.layer = rb.gameObject().layer();
    b.tag.group = rb.instanceId();
    b.tag.moving = true;
    if (wasIn || true) AddBodyToWorld(b);
    if (rb.useGravity()) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(dynamics_->getGravity());
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
}

void BulletWorld::RebuildStructure() {
    structureDirty_ = false;
    for (auto& [rb, bp] : bodies_) {
        RemoveBodyFromWorld(*bp);
        bp->children.clear();
    }
    orderedColliders_.clear();
    for (auto& [c, p] : colliders_) {
        DetachCollider(*p);
        orderedColliders_.push_back(p.get());
    }
    std::sort(orderedColliders_.begin(), orderedColliders_.end(), [](const ColliderProxy* a, const ColliderProxy* b) {
        return a->collider->serial() < b->collider->serial();
    });
    characters_.clear();
    for (ColliderProxy* p : orderedColliders_) {
        Collider& c = *p->collider;
        if (auto* cc = dynamic_cast<CharacterController*>(&c)) characters_.push_back(cc);
        if (!p->shape || p->seenShape != c.shapeVersion() || !(p->seenScale == AbsScale(c.transform()))) BuildShape(*p);
        Rigidbody* rb = c.attachedRigidbody();
        auto found = rb ? bodies_.find(rb) : bodies_.end();
        BodyProxy* bp = found != bodies_.end() ? found->second.get() : nullptr;
        const bool isCharacter = dynamic_cast<CharacterController*>(&c) != nullptr;
        p->tag.layer = c.gameObject().layer();
        p->tag.trigger = c.isTrigger();
        p->tag.moving = IsMoving(c);
        p->tag.group = GroupOf(c);
        p->body = bp;
        p->child = -1;
        if (bp && !c.isTrigger() && c.shape() != ColliderShape::Mesh && !isCharacter) {
            p->child = int(bp->children.size());
            bp->children.push_back(p);
            continue;
        }
        if (!p->object) {
            p->object = std::make_unique<btCollisionObject>();
            p->object->setUserPointer(&p->tag);
        }
        p->object->setCollisionShape(p->shape.get());
        int flags = 0;
        if (c.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        flags |= p->tag.moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        p->object->setCollisionFlags(flags);
        if (p->tag.moving) p->object->forceActivationState(DISABLE_DEACTIVATION);
        PlaceStandalone(*p);
        dynamics_->addCollisionObject(p->object.get(), int(LayerMask::Bit(p->tag.layer)),
                                      c.isTrigger() ? ProxyTrigger : ProxySolid);
        p->inWorld = true;
    }
    for (auto& [rb, bp] : bodies_) {
        RebuildCompound(*bp);
        ApplyBodyFlags(*bp);
    }
}

// Poses -----------------------------------------------------------------------------------------

void BulletWorld::SyncPoses(float dt) {
    for (auto& [rb, bp] : bodies_) {
        BodyProxy& b = *bp;
        Transform& t = rb->transform();
        for (ColliderProxy* child : b.children) {
            Collider& c = *child->collider;
            if (child->seenShape != c.shapeVersion() || !(child->seenScale == AbsScale(c.transform())) ||
                child->tag.layer != c.gameObject().layer())
                structureDirty_ = true;
        }
        if (t.poseVersion() != b.seenPose) {
            const Vector3 pos = t.position();
            const Quaternion rot = t.rotation();
            b.seenPose = t.poseVersion();
            btTransform pose(ToBt(rot), ToBt(pos));
            if (!Finite(pos)) {
                Log::Warning("Physics: ", rb->gameObject().name(),
                             " was moved to a position that is not a number; its body stays where it was");
                continue;
            }
            b.body->setWorldTransform(pose);
            if (!rb->isKinematic()) {
                // Game code moved the body: a teleport, not a sweep.
                b.body->setInterpolationWorldTransform(pose);
                b.body->activate(true);
            }
            if (b.inWorld) dynamics_->updateSingleAabb(b.body.get());
        }
        // Children moved relative to the body (animated parts, a changed centre).
        bool rebuilt = false;
        for (ColliderProxy* child : b.children) {
            if (child->collider->transform().poseVersion() == child->seenPose) continue;
            if (&child->collider->transform() == &t) {
                child->seenPose = t.poseVersion();
                continue;
            }
            if (!rebuilt) {
                btTransform inv = b.body->getWorldTransform().inverse();
                for (int i = 0; i < int(b.children.size()) && i < b.compound->getNumChildShapes(); ++i)
                    b.compound->updateChildTransform(i, inv * ColliderWorldPose(*b.children[size_t(i)]->collider),
                                                     false);
                b.compound->recalculateLocalAabb();
                for (ColliderProxy* k : b.children) k->seenPose = k->collider->transform().poseVersion();
                rebuilt = true;
            }
        }
    }
    for (ColliderProxy* p : orderedColliders_) {
        if (!p->object || !p->inWorld) continue;
        Collider& c = *p->collider;
        if (p->seenShape != c.shapeVersion() || !(p->seenScale == AbsScale(c.transform())) ||
            p->tag.layer != c.gameObject().layer() || p->tag.trigger != c.isTrigger()) {
            structureDirty_ = true;
            continue;
        }
        if (c.transform().poseVersion() != p->seenPose) {
            const Vector3 pos = c.transform().position();
            if (!Finite(pos)) {
                p->seenPose = c.transform().poseVersion();
                Log::Warning("Physics: ", c.gameObject().name(),
                             " was moved to a position that is not a number; its collider stays where it was");
                continue;
            }
            PlaceStandalone(*p);
        }
    }
    (void)dt;
}

void BulletWorld::SyncTransforms() {
    if (structureDirty_) RebuildStructure();
    SyncPoses(0);
    if (structureDirty_) {
        RebuildStructure();
        SyncPoses(0);
    }
    const Clocks& c = world_.clocks();
    syncStamp_ = (c.frameCount << 20) ^ c.fixedStepCount;
}

void BulletWorld::SyncIfStale() {
    const Clocks& c = world_.clocks();
    const uint64_t stamp = (c.frameCount << 20) ^ c.fixedStepCount;
    if (structureDirty_ || stamp != syncStamp_) SyncTransforms();
}

void BulletWorld::WriteBack() {
    for (auto& [rb, bp] : bodies_) {
        BodyProxy& b = *bp;
        if (!b.inWorld || rb->isKinematic()) continue;
        btRigidBody& body = *b.body;
        if (body.getActivationState() == ISLAND_SLEEPING) {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        }
        const btTransform& x = body.getWorldTransform();
        Transform& t = rb->transform();
        const Vector3 pos = FromBt(x.getOrigin());
        const Quaternion rot = FromBt(x.getRotation()).normalized();
        if (!(t.position().Equals(pos)) || !(t.rotation().Equals(rot))) t.SetPositionAndRotation(pos, rot);
        (void)t.position();
        b.seenPose = t.poseVersion();
    }
}

// Simulation ------------------------------------------------------------------------------------

void BulletWorld::Simulate(float dt) {
    if (dt <= 0) return;
    for (const Ref<CharacterController>& cc : characters_)
        if (CharacterController* alive = cc.Get()) alive->FollowGround();
    if (structureDirty_) RebuildStructure();
    SyncPoses(dt);
    if (structureDirty_) {
        RebuildStructure();
        SyncPoses(dt);
    }
    BuildJoints();
    for (auto& [rb, bp] : bodies_) {
        if (!bp->inWorld || rb->isKinematic()) continue;
        btRigidBody& body = *bp->body;
        if (!body.isActive()) continue;
        body.setLinearVelocity(body.getLinearVelocity() * (1.0f / (1.0f + dt * rb->drag())));
        body.setAngularVelocity(body.getAngularVelocity() * (1.0f / (1.0f + dt * rb->angularDrag())));
    }
    ApplyJointForces(dt);
    std::unordered_map<const btRigidBody*, btVector3> before;
    for (auto& [rb, bp] : bodies_) before[bp->body.get()] = bp->body->getLinearVelocity();
    dynamics_->stepSimulation(dt, 0, dt);
    WriteBack();
    SyncPoses(dt);
    // Game code moves things after the step (the per-frame callbacks): the next query syncs again.
    syncStamp_ = ~0ull;

    std::vector<ContactPair> triggers, collisions;
    FindTriggerPairs(triggers);
    FindCollisionPairs(collisions);
    for (ContactPair& pair : collisions) {
        // Impact speed is what callers care about, so take the velocities from before the solve.
        auto velocityOf = [&](Collider* col) {
            Rigidbody* rb = col ? col->attachedRigidbody() : nullptr;
            if (!rb || !rb->proxy_) return Vector3::zero();
            auto found = before.find(rb->proxy_->body.get());
            return found != before.end() ? FromBt(found->second) : Vector3::zero();
        };
        const Vector3 rel = velocityOf(pair.a.Get()) - velocityOf(pair.b.Get());
        pair.forA.relativeVelocity = rel;
        pair.forB.relativeVelocity = -rel;
    }
    Diff(triggerPairs_, triggers, true);
    Diff(collisionPairs_, collisions, false);
    if (backend2D_) backend2D_->Step(dt);
}

void BulletWorld::Diff(std::vector<ContactPair>& previous, std::vector<ContactPair>& current, bool trigger) {
    std::sort(current.begin(), current.end(), [](const ContactPair& x, const ContactPair& y) { return x.key < y.key; });
    const EventKind enter = trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter;
    const EventKind stay = trigger ? EventKind::TriggerStay : EventKind::CollisionStay;
    const EventKind exit = trigger ? EventKind::TriggerExit : EventKind::CollisionExit;
    std::vector<ContactEvent> exits, rest;
    size_t i = 0, j = 0;
    while (i < previous.size() || j < current.size()) {
        if (j == current.size() || (i < previous.size() && previous[i].key < current[j].key)) {
            const ContactPair& p = previous[i++];
            exits.push_back({exit, p.key, p.a, p.b, p.forA, p.forB});
        } else if (i == previous.size() || current[j].key < previous[i].key) {
            const ContactPair& p = current[j++];
            rest.push_back({enter, p.key, p.a, p.b, p.forA, p.forB});
        } else {
            const ContactPair& p = current[j++];
            ++i;
            rest.push_back({stay, p.key, p.a, p.b, p.forA, p.forB});
        }
    }
    previous = std::move(current);
    for (auto& e : exits) pending_.push_back(std::move(e));
    for (auto& e : rest) pending_.push_back(std::move(e));
}

namespace {

struct PairTestCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    std::vector<int> otherIndices;
    bool needsCollision(btBroadphaseProxy*) const override { return true; }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0.0f) return 0;
        otherIndices.push_back(w0->getCollisionObject() == self ? index1 : index0);
        return 0;
    }
};

struct AabbCollect : btBroadphaseAabbCallback {
    std::vector<btCollisionObject*> found;
    bool process(const btBroadphaseProxy* proxy) override {
        found.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

PairKey KeyOf(const Collider& a, const Collider& b) {
    return a.serial() < b.serial() ? PairKey{a.serial(), b.serial()} : PairKey{b.serial(), a.serial()};
}

} // namespace

void BulletWorld::FindTriggerPairs(std::vector<ContactPair>& pairs) {
    std::vector<PairKey> seen;
    for (ColliderProxy* p : orderedColliders_) {
        if (!p->object || !p->inWorld || !p->tag.trigger) continue;
        btVector3 lo, hi;
        p->object->getCollisionShape()->getAabb(p->object->getWorldTransform(), lo, hi);
        AabbCollect candidates;
        broadphase_->aabbTest(lo, hi, candidates);
        for (btCollisionObject* other : candidates.found) {
            if (other == p->object.get()) continue;
            const ObjectTag* t = TagOf(other);
            if (!t) continue;
            if (!p->tag.moving && !t->moving) continue;
            if (p->tag.group && p->tag.group == t->group) continue;
            if (!settings.LayersCollide(p->tag.layer, t->layer)) continue;
            PairTestCallback test;
            test.self = p->object.get();
            dynamics_->contactPairTest(p->object.get(), other, test);
            std::sort(test.otherIndices.begin(), test.otherIndices.end());
            test.otherIndices.erase(std::unique(test.otherIndices.begin(), test.otherIndices.end()),
                                    test.otherIndices.end());
            for (int index : test.otherIndices) {
                Collider* c = ColliderOf(other, index);
                if (!c || c == p->collider) continue;
                if (t->body && !settings.LayersCollide(p->tag.layer, c->gameObject().layer())) continue;
                const PairKey key = KeyOf(*p->collider, *c);
                if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
                seen.push_back(key);
                ContactPair pair;
                pair.key = key;
                pair.a = p->collider;
                pair.b = c;
                pairs.push_back(std::move(pair));
            }
        }
    }
}

void BulletWorld::FindCollisionPairs(std::vector<ContactPair>& pairs) {
    std::map<PairKey, size_t> index;
    const int manifolds = dispatcher_->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(m);
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        for (int k = 0; k < manifold->getNumContacts(); ++k) {
            const btManifoldPoint& pt = manifold->getContactPoint(k);
            if (pt.getDistance() > 0.01f) continue;
            Collider* c0 = ColliderOf(o0, pt.m_index0);
            Collider* c1 = ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const PairKey key = KeyOf(*c0, *c1);
            auto [it, added] = index.try_emplace(key, pairs.size());
            if (added) {
                ContactPair pair;
                pair.key = key;
                const bool firstIs0 = c0->serial() < c1->serial();
                pair.a = firstIs0 ? c0 : c1;
                pair.b = firstIs0 ? c1 : c0;
                pair.forA.collider = pair.b.Get();
                pair.forA.rigidbody = pair.b->attachedRigidbody();
                pair.forB.collider = pair.a.Get();
                pair.forB.rigidbody = pair.a->attachedRigidbody();
                pairs.push_back(std::move(pair));
            }
            ContactPair& pair = pairs[it->second];
            const bool aIs0 = pair.a.Get() == c0;
            // normalWorldOnB points from body 1 towards body 0.
            const Vector3 n0 = FromBt(pt.m_normalWorldOnB);
            const Vector3 nA = aIs0 ? n0 : -n0;
            const Vector3 pointA = FromBt(aIs0 ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB());
            const Vector3 pointB = FromBt(aIs0 ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA());
            pair.forA.contacts.push_back({pointA, nA, pt.getDistance(), pair.a.Get(), pair.b.Get()});
            pair.forB.contacts.push_back({pointB, -nA, pt.getDistance(), pair.b.Get(), pair.a.Get()});
            pair.forA.impulse += nA * pt.getAppliedImpulse();
            pair.forB.impulse -= nA * pt.getAppliedImpulse();
        }
    }
}

void BulletWorld::ExitPairsOf(Collider& c) {
    auto take = [&](std::vector<ContactPair>& list, EventKind kind) {
        std::vector<ContactEvent> out;
        for (size_t i = 0; i < list.size();) {
            if (list[i].key.a == c.serial() || list[i].key.b == c.serial()) {
                ContactPair& p = list[i];
                out.push_back({kind, p.key, p.a, p.b, p.forA, p.forB});
                list.erase(list.begin() + std::ptrdiff_t(i));
            } else {
                ++i;
            }
        }
        return out;
    };
    auto exits = take(triggerPairs_, EventKind::TriggerExit);
    auto collisionExits = take(collisionPairs_, EventKind::CollisionExit);
    exits.insert(exits.end(), collisionExits.begin(), collisionExits.end());
    // The leaving collider is still in memory now but may not be by the next step, so its partners hear
    // of it at once. Its Ref may already read empty (destroy), so pass the pointer we know.
    for (ContactEvent& e : exits) {
        Collider* a = e.key.a == c.serial() ? &c : e.a.Get();
        Collider* b = e.key.b == c.serial() ? &c : e.b.Get();
        if (!a || !b) continue;
        const bool trigger = e.kind == EventKind::TriggerExit;
        for (Component* l : ListenersOf(*a)) {
            auto* listener = dynamic_cast<ContactListener*>(l);
            if (trigger)
                listener->OnTriggerExit(*b);
            else
                listener->OnCollisionExit(e.forA);
        }
        for (Component* l : ListenersOf(*b)) {
            auto* listener = dynamic_cast<ContactListener*>(l);
            if (trigger)
                listener->OnTriggerExit(*a);
            else
                listener->OnCollisionExit(e.forB);
        }
    }
}

void BulletWorld::Deliver() {
    std::vector<ContactEvent> events = std::move(pending_);
    pending_.clear();
    auto current = [&](const ContactEvent& e) {
        const auto& list =
            (e.kind == EventKind::TriggerEnter || e.kind == EventKind::TriggerStay) ? triggerPairs_ : collisionPairs_;
        auto it = std::lower_bound(list.begin(), list.end(), e.key,
                                   [](const ContactPair& p, PairKey k) { return p.key < k; });
        return it != list.end() && it->key == e.key;
    };
    for (const ContactEvent& e : events) {
        const bool exit = e.kind == EventKind::TriggerExit || e.kind == EventKind::CollisionExit;
        if (!exit && !current(e)) continue; // ended by an earlier callback
        DeliverEvent(e);
    }
    if (backend2D_) backend2D_->Deliver();
}

void BulletWorld::DeliverEvent(const ContactEvent& e) {
    Collider* a = e.a.Get();
    Collider* b = e.b.Get();
    if (!a || !b) return;
    auto send = [&](Collider& self, Collider& other, const Collision& col) {
        for (Component* l : ListenersOf(self)) {
            if (!l->alive() || !other.alive()) continue;
            auto* listener = dynamic_cast<ContactListener*>(l);
            switch (e.kind) {
            case EventKind::TriggerEnter: listener->OnTriggerEnter(other); break;
            case EventKind::TriggerStay: listener->OnTriggerStay(other); break;
            case EventKind::TriggerExit: listener->OnTriggerExit(other); break;
            case EventKind::CollisionEnter: listener->OnCollisionEnter(col); break;
            case EventKind::CollisionStay: listener->OnCollisionStay(col); break;
            case EventKind::CollisionExit: listener->OnCollisionExit(col); break;
            }
        }
    };
    send(*a, *b, e.forA);
    if (e.b.Get() && e.a.Get()) send(*b, *a, e.forB);
}

// Lookups ---------------------------------------------------------------------------------------

Collider* BulletWorld::ColliderOf(const btCollisionObject* object, int childIndex) const {
    const ObjectTag* t = TagOf(object);
    if (!t) return nullptr;
    if (t->collider) return t->collider->collider;
    if (!t->body || t->body->children.empty()) return nullptr;
    if (childIndex < 0 || childIndex >= int(t->body->children.size())) return t->body->children.front()->collider;
    return t->body->children[size_t(childIndex)]->collider;
}

btRigidBody* BulletWorld::BodyOf(const Rigidbody& rb) const { return rb.proxy_ ? rb.proxy_->body.get() : nullptr; }

// Joints ----------------------------------------------------------------------------------------

void BulletWorld::DestroyJoint(JointProxy& jp) {
    if (jp.constraint) dynamics_->removeConstraint(jp.constraint.get());
    jp.constraint.reset();
    jp.built = false;
    jp.a = jp.b = nullptr;
}

void BulletWorld::BuildJoints() {
    for (auto& [joint, jp] : joints_) {
        if (jp->built) continue;
        Rigidbody* own = joint->GetComponent<Rigidbody>();
        if (!own || !own->proxy_ || !own->proxy_->inWorld) continue;
        Rigidbody* other = joint->connectedBody();
        if (other && (!other->proxy_ || !other->proxy_->inWorld)) continue;
        jp->a = own->proxy_;
        jp->b = other ? other->proxy_ : nullptr;
        if (joint->autoConfigureConnectedAnchor) {
            const Vector3 worldAnchor = own->transform().TransformPoint(joint->anchor());
            joint->connectedAnchor_ = other ? other->transform().InverseTransformPoint(worldAnchor) : worldAnchor;
        }
        btRigidBody& bodyA = *jp->a->body;
        btRigidBody& bodyB = jp->b ? *jp->b->body : btTypedConstraint::getFixedBody();
        const btTransform poseA = bodyA.getWorldTransform();
        const btTransform poseB = jp->b ? bodyB.getWorldTransform() : btTransform::getIdentity();
        if (auto* hinge = dynamic_cast<HingeJoint*>(joint)) {
            const btVector3 pivotA = ToBt(joint->anchor());
            const btVector3 axisA = ToBt(hinge->axis().normalized());
            const btVector3 worldPivot = poseA * pivotA;
            const btVector3 worldAxis = poseA.getBasis() * axisA;
            const btVector3 pivotB = poseB.inverse() * worldPivot;
            const btVector3 axisB = poseB.getBasis().transpose() * worldAxis;
            auto c = std::make_unique<btHingeConstraint>(bodyA, bodyB, pivotA, pivotB, axisA, axisB);
            jp->constraint = std::move(c);
        } else if (dynamic_cast<FixedJoint*>(joint)) {
            btTransform frameA = btTransform::getIdentity();
            btTransform frameB = poseB.inverse() * poseA;
            jp->constraint = std::make_unique<btFixedConstraint>(bodyA, bodyB, frameA, frameB);
        }
        if (jp->constraint) dynamics_->addConstraint(jp->constraint.get(), true);
        jp->built = true;
    }
}

void BulletWorld::ApplyJointForces(float dt) {
    for (auto& [joint, jp] : joints_) {
        if (!jp->built || !jp->a) continue;
        Rigidbody* own = jp->a->rigidbody;
        Rigidbody* other = jp->b ? jp->b->rigidbody : nullptr;
        if (auto* spring = dynamic_cast<SpringJoint*>(joint)) {
            const Vector3 pa = own->transform().TransformPoint(joint->anchor());
            const Vector3 pb =
                other ? other->transform().TransformPoint(joint->connectedAnchor()) : joint->connectedAnchor();
            const Vector3 d = pb - pa;
            const float len = d.magnitude();
            if (len < 1e-6f) continue;
            const Vector3 dir = d / len;
            float stretch = 0;
            if (len > spring->maxDistance)
                stretch = len - spring->maxDistance;
            else if (len < spring->minDistance)
                stretch = len - spring->minDistance;
            auto pointVelocity = [](btRigidBody& body, Vector3 p) {
                return FromBt(body.getVelocityInLocalPoint(ToBt(p) - body.getCenterOfMassPosition()));
            };
            const Vector3 va = pointVelocity(*jp->a->body, pa);
            const Vector3 vb = jp->b ? pointVelocity(*jp->b->body, pb) : Vector3::zero();
            const float magnitude = spring->spring * stretch + spring->damper * Vector3::Dot(vb - va, dir);
            const Vector3 force = dir * magnitude;
            if (!Finite(force)) continue;
            if (!own->isKinematic()) {
                jp->a->body->activate(true);
                jp->a->body->applyForce(ToBt(force), ToBt(pa) - jp->a->body->getCenterOfMassPosition());
            }
            if (jp->b && !other->isKinematic()) {
                jp->b->body->activate(true);
                jp->b->body->applyForce(ToBt(-force), ToBt(pb) - jp->b->body->getCenterOfMassPosition());
            }
        } else if (auto* hinge = dynamic_cast<HingeJoint*>(joint)) {
            auto* c = static_cast<btHingeConstraint*>(jp->constraint.get());
            if (!c) continue;
            if (hinge->useLimits)
                c->setLimit(hinge->limits.min * Mathf::Deg2Rad, hinge->limits.max * Mathf::Deg2Rad);
            else
                c->setLimit(1, -1);
            c->enableAngularMotor(hinge->useMotor, hinge->motor.targetVelocity * Mathf::Deg2Rad,
                                  hinge->motor.force * dt);
            if (hinge->useSpring) {
                const btVector3 axis = jp->a->body->getWorldTransform().getBasis() * ToBt(hinge->axis().normalized());
                const float angle = c->getHingeAngle();
                btVector3 relative = jp->a->body->getAngularVelocity();
                if (jp->b) relative -= jp->b->body->getAngularVelocity();
                const float torque = hinge->spring.spring * (hinge->spring.targetPosition * Mathf::Deg2Rad - angle) -
                                     hinge->spring.damper * relative.dot(axis);
                if (!own->isKinematic()) jp->a->body->applyTorque(axis * torque);
                if (jp->b && !other->isKinematic()) jp->b->body->applyTorque(axis * -torque);
                jp->a->body->activate(true);
            }
            if (hinge->useMotor) jp->a->body->activate(true);
        }
    }
}

// Queries ---------------------------------------------------------------------------------------

BulletWorld::QueryFilter BulletWorld::Filter(uint32_t mask, QueryTriggerInteraction q) const {
    QueryFilter f;
    f.mask = mask;
    f.hitTriggers =
        q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
    return f;
}

namespace {

bool Passes(const BulletWorld::QueryFilter& f, const Collider& c) {
    if (!(LayerMask::Bit(c.gameObject().layer()) & f.mask)) return false;
    if (c.isTrigger() && !f.hitTriggers) return false;
    return true;
}

bool ProxyPasses(const BulletWorld::QueryFilter& f, const btBroadphaseProxy* proxy) {
    const int kind = proxy->m_collisionFilterMask;
    if (kind == ProxyBody) return true; // children are checked one by one
    if (!(uint32_t(proxy->m_collisionFilterGroup) & f.mask)) return false;
    return !(kind & ProxyTrigger) || f.hitTriggers;
}

Vector2 MeshUv(const MeshCollider& mesh, int triangle, Vector3 worldPoint) {
    const auto& tris = mesh.triangles();
    const auto& uvs = mesh.uvs();
    if (triangle < 0 || size_t(triangle) * 3 + 2 >= tris.size() + 0 || uvs.size() != mesh.vertices().size())
        return Vector2::zero();
    const int i0 = tris[size_t(triangle) * 3], i1 = tris[size_t(triangle) * 3 + 1], i2 = tris[size_t(triangle) * 3 + 2];
    const Transform& t = mesh.transform();
    const Vector3 p = t.InverseTransformPoint(worldPoint);
    const Vector3 a = mesh.vertices()[size_t(i0)], b = mesh.vertices()[size_t(i1)], c = mesh.vertices()[size_t(i2)];
    const Vector3 v0 = b - a, v1 = c - a, v2 = p - a;
    const float d00 = Vector3::Dot(v0, v0), d01 = Vector3::Dot(v0, v1), d11 = Vector3::Dot(v1, v1);
    const float d20 = Vector3::Dot(v2, v0), d21 = Vector3::Dot(v2, v1);
    const float denom = d00 * d11 - d01 * d01;
    if (std::fabs(denom) < 1e-12f) return uvs[size_t(i0)];
    const float v = (d11 * d20 - d01 * d21) / denom;
    const float w = (d00 * d21 - d01 * d20) / denom;
    const float u = 1 - v - w;
    return uvs[size_t(i0)] * u + uvs[size_t(i1)] * v + uvs[size_t(i2)] * w;
}

struct RayCallback : btCollisionWorld::RayResultCallback {
    const BulletWorld* world;
    BulletWorld::QueryFilter filter;
    Vector3 from, dir;
    float length = 0;
    bool all = false;
    std::vector<RaycastHit> hits;
    RaycastHit best;
    bool hasBest = false;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyPasses(filter, proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = world->ColliderOf(r.m_collisionObject, index);
        if (!c || !Passes(filter, *c)) return m_closestHitFraction;
        // The exact inside test only where the origin is within the object's box.
        const btBroadphaseProxy* proxy = r.m_collisionObject->getBroadphaseHandle();
        const bool nearOrigin = !proxy || (from.x >= proxy->m_aabbMin.x() && from.x <= proxy->m_aabbMax.x() &&
                                           from.y >= proxy->m_aabbMin.y() && from.y <= proxy->m_aabbMax.y() &&
                                           from.z >= proxy->m_aabbMin.z() && from.z <= proxy->m_aabbMax.z());
        if (nearOrigin && c->Contains(from)) return m_closestHitFraction;
        RaycastHit hit;
        hit.collider = c;
        hit.distance = r.m_hitFraction * length;
        hit.point = from + dir * hit.distance;
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hit.normal = FromBt(n).normalized();
        if (c->shape() == ColliderShape::Mesh) {
            hit.triangleIndex = index;
            hit.textureCoord = MeshUv(static_cast<MeshCollider&>(*c), index, hit.point);
        }
        if (all) {
            auto same = std::find_if(hits.begin(), hits.end(), [&](const RaycastHit& h) { return h.collider == c; });
            if (same == hits.end())
                hits.push_back(hit);
            else if (hit.distance < same->distance)
                *same = hit;
            m_collisionObject = r.m_collisionObject;
            return m_closestHitFraction;
        }
        if (r.m_hitFraction <= m_closestHitFraction) {
            best = hit;
            hasBest = true;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
        }
        return r.m_hitFraction;
    }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    const BulletWorld* world;
    std::function<bool(const btBroadphaseProxy*)> accept;
    std::function<bool(Collider&, Vector3 normal, float fraction)> acceptHit;
    btVector3 from, to;
    Collider* collider = nullptr;
    Vector3 normal, point;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return accept(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = world->ColliderOf(r.m_hitCollisionObject, index);
        if (!c) return m_closestHitFraction;
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        const Vector3 nn = FromBt(n).normalized();
        if (!acceptHit(*c, nn, r.m_hitFraction)) return m_closestHitFraction;
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        collider = c;
        normal = nn;
        point = FromBt(r.m_hitPointLocal);
        return r.m_hitFraction;
    }
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const BulletWorld* world;
    const btCollisionObject* self;
    BulletWorld::QueryFilter filter;
    std::vector<Collider*> found;
    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyPasses(filter, proxy); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0.0f) return 0;
        const bool selfIs0 = w0->getCollisionObject() == self;
        Collider* c =
            world->ColliderOf(selfIs0 ? w1->getCollisionObject() : w0->getCollisionObject(), selfIs0 ? index1 : index0);
        if (c && Passes(filter, *c)) found.push_back(c);
        return 0;
    }
};

constexpr float MaxQueryDistance = 1e6f;

} // namespace

namespace {
// Shared checks of the ray queries: refuses non-numbers and zero-length directions with a warning,
// and gives the unit direction and the length to cast.
bool PrepareRay(Vector3 from, Vector3 dir, float maxDistance, Vector3& unitDir, float& length) {
    if (!Finite(from) || !Finite(dir) || std::isnan(maxDistance)) {
        Log::Warning("Physics: a ray cast with a position or direction that is not a number was refused");
        return false;
    }
    if (dir.sqrMagnitude() < 1e-12f) {
        Log::Warning("Physics: a ray cast with a zero-length direction was refused");
        return false;
    }
    if (maxDistance <= 0) return false;
    unitDir = dir.normalized();
    length = std::min(maxDistance, MaxQueryDistance);
    return true;
}
} // namespace

bool BulletWorld::CastRay(Vector3 from, Vector3 dir, float maxDistance, QueryFilter f, bool all, RaycastHit* first,
                          std::vector<RaycastHit>* every) {
    Vector3 d;
    float length = 0;
    if (!PrepareRay(from, dir, maxDistance, d, length)) return false;
    SyncIfStale();
    RayCallback cb;
    cb.world = this;
    cb.filter = f;
    cb.from = from;
    cb.dir = d;
    cb.length = length;
    cb.all = all;
    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    dynamics_->rayTest(ToBt(from), ToBt(from + d * length), cb);
    if (!all) {
        if (cb.hasBest && first) *first = cb.best;
        return cb.hasBest;
    }
    *every = std::move(cb.hits);
    std::stable_sort(every->begin(), every->end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.collider->serial() < b.collider->serial();
    });
    return !every->empty();
}

bool BulletWorld::RayCastAll(Vector3 from, Vector3 dir, float maxDistance, QueryFilter f,
                             std::vector<RaycastHit>& out) {
    out.clear();
    return CastRay(from, dir, maxDistance, f, true, nullptr, &out);
}

bool BulletWorld::RayCastFirst(Vector3 from, Vector3 dir, float maxDistance, QueryFilter f, RaycastHit& hit) {
    return CastRay(from, dir, maxDistance, f, false, &hit, nullptr);
}

bool BulletWorld::SphereCast(Vector3 from, float radius, Vector3 dir, float maxDistance, QueryFilter f,
                             RaycastHit& hit) {
    if (!Finite(from) || !Finite(dir) || std::isnan(maxDistance) || !std::isfinite(radius)) {
        Log::Warning("Physics: a sphere cast with a value that is not a number was refused");
        return false;
    }
    if (dir.sqrMagnitude() < 1e-12f || radius <= 0) {
        Log::Warning("Physics: a sphere cast with a zero-length direction or a radius of zero or less was refused");
        return false;
    }
    if (maxDistance <= 0) return false;
    SyncIfStale();
    const Vector3 d = dir.normalized();
    const float length = std::min(maxDistance, MaxQueryDistance);
    btSphereShape sphere(radius);
    SweepCallback cb;
    cb.world = this;
    cb.accept = [&](const btBroadphaseProxy* proxy) { return ProxyPasses(f, proxy); };
    cb.acceptHit = [&](Collider& c, Vector3, float) {
        if (!Passes(f, c)) return false;
        // Colliders the sphere already overlaps at the start are not reported.
        return (c.ClosestPoint(from) - from).sqrMagnitude() > radius * radius;
    };
    const btTransform start(btQuaternion::getIdentity(), ToBt(from));
    const btTransform end(btQuaternion::getIdentity(), ToBt(from + d * length));
    dynamics_->convexSweepTest(&sphere, start, end, cb, 0);
    if (!cb.collider) return false;
    hit = RaycastHit{};
    hit.collider = cb.collider;
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = cb.point;
    hit.normal = cb.normal;
    return true;
}

void BulletWorld::OverlapSphere(Vector3 center, float radius, QueryFilter f, std::vector<Collider*>& out) {
    out.clear();
    if (!Finite(center) || !std::isfinite(radius) || radius < 0) {
        Log::Warning("Physics: an overlap test with a value that is not a number or a negative radius was refused");
        return;
    }
    SyncIfStale();
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCallback cb;
    cb.world = this;
    cb.self = &probe;
    cb.filter = f;
    dynamics_->contactTest(&probe, cb);
    out = std::move(cb.found);
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->serial() < b->serial(); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

bool BulletWorld::SweepCapsule(const CharacterController& cc, Vector3 position, Vector3 dir, float distance,
                               CapsuleSweepHit& hit) {
    if (distance <= 0) return false;
    const Transform& t = cc.transform();
    const Vector3 s = AbsScale(t);
    const float r = cc.radius() * std::max(s.x, s.z);
    const float h = cc.height() * s.y;
    btCapsuleShape capsule(r, std::max(0.0f, h - 2 * r));
    const Vector3 center = position + t.rotation() * Vector3::Scale(cc.center(), t.lossyScale());
    const uint64_t group = cc.instanceId();
    const int layer = cc.gameObject().layer();
    SweepCallback cb;
    cb.world = this;
    cb.accept = [&](const btBroadphaseProxy* proxy) {
        const ObjectTag* tag = TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!tag || tag->trigger) return false;
        if (tag->group == group) return false;
        return settings.LayersCollide(layer, tag->layer);
    };
    cb.acceptHit = [&](Collider& c, Vector3 normal, float) {
        if (c.isTrigger() || &c == &cc) return false;
        return Vector3::Dot(normal, dir) < -1e-4f;
    };
    const btTransform start(btQuaternion::getIdentity(), ToBt(center));
    const btTransform end(btQuaternion::getIdentity(), ToBt(center + dir * distance));
    dynamics_->convexSweepTest(&capsule, start, end, cb, 0);
    if (!cb.collider) return false;
    hit.distance = cb.m_closestHitFraction * distance;
    hit.point = cb.point;
    hit.normal = cb.normal;
    hit.collider = cb.collider;
    return true;
}

void BulletWorld::CharacterMoved(CharacterController& cc) {
    if (!cc.proxy_ || !cc.proxy_->object || !cc.proxy_->inWorld) return;
    PlaceStandalone(*cc.proxy_);
}

Vector3 BulletWorld::BodyVelocityAt(const Collider* c, Vector3 point) const {
    Rigidbody* rb = c ? c->attachedRigidbody() : nullptr;
    if (!rb || !rb->proxy_) return Vector3::zero();
    btRigidBody& body = *rb->proxy_->body;
    return FromBt(body.getVelocityInLocalPoint(ToBt(point) - body.getCenterOfMassPosition()));
}

} // namespace detail
} // namespace nh
